// Random hooked binds, deletions and clones on real contexts, after each of which the cache of the calling thread's
// context must say what GL says.
#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "contexts.h"
#include "hvgl/entry_points.h"
#include "hvgl/hooks.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"

namespace halvo::gl {
namespace {

using testing::TestContext;

constexpr GLenum kArrayBuffer = 0x8892, kElementArrayBuffer = 0x8893, kPixelUnpackBuffer = 0x88EC,
                 kUniformBuffer = 0x8A11;
constexpr GLenum kTexture0 = 0x84C0, kTexture2D = 0x0DE1, kRenderbuffer = 0x8D41;
constexpr GLenum kMaxTextureUnits = 0x8872, kMaxVertexAttribs = 0x8869;
constexpr std::uint32_t kUnitsUsed = 3;

/// The caches of the live contexts, as the context manager keeps them.
class Directory final : public StatesCacheDirectory {
 public:
  void ForEachStatesCache(Visitor visit, const void* context) override {
    std::lock_guard lock(mutex_);
    for (GLStatesCache* cache : caches_) visit(*cache, context);
  }
  void Add(GLStatesCache* cache) {
    std::lock_guard lock(mutex_);
    caches_.push_back(cache);
  }
  /// Copies a cache as other threads' deletions leave it: they write it under the same lock.
  GLStatesCache Copy(const GLStatesCache& cache) {
    std::lock_guard lock(mutex_);
    return cache;
  }
  void Remove(GLStatesCache* cache) {
    std::lock_guard lock(mutex_);
    std::erase(caches_, cache);
  }

 private:
  std::mutex mutex_;
  std::vector<GLStatesCache*> caches_;
};

GLint Query(GLenum name) {
  GLint value = 0;
  GetIntegerv(name, &value);
  return value;
}

/// A context with its cache: a fresh one for a main context, a copy of its source's for a clone.
struct CachedContext {
  std::unique_ptr<TestContext> context;
  GLStatesCache cache{};

  /// What the context manager does on making a context current while the hooks are installed.
  void MakeCurrent() {
    ASSERT_TRUE(context->MakeCurrent(true));
    SetCurrentThreadContext(1, &cache);
    SyncStatesCache();
  }
  void Release() {
    SetCurrentThreadContext(0, nullptr);
    context->MakeCurrent(false);
  }
};

std::unique_ptr<CachedContext> Clone(CachedContext& source, Directory& directory) {
  auto clone = std::make_unique<CachedContext>();
  clone->context = source.context->CreateShared();
  if (!clone->context) return nullptr;
  clone->cache = directory.Copy(source.cache);
  clone->cache.Allocate();
  directory.Add(&clone->cache);
  return clone;
}

void Destroy(std::unique_ptr<CachedContext> context, Directory& directory) {
  directory.Remove(&context->cache);
  context->cache.Release();
}

/// Compares every binding that the random steps touch with GL's own answer.
void ExpectCacheMatchesGL(const GLStatesCache& cache, int step) {
  SCOPED_TRACE(step);
  EXPECT_EQ(cache.array_buffer, static_cast<std::uint32_t>(Query(0x8894)));
  EXPECT_EQ(cache.element_array_buffer, static_cast<std::uint32_t>(Query(0x8895)));
  EXPECT_EQ(cache.pixel_unpack_buffer, static_cast<std::uint32_t>(Query(0x88EF)));
  EXPECT_EQ(cache.uniform_buffer, static_cast<std::uint32_t>(Query(0x8A28)));
  EXPECT_EQ(cache.vertex_array, static_cast<std::uint32_t>(Query(0x85B5)));
  EXPECT_EQ(cache.renderbuffer, static_cast<std::uint32_t>(Query(0x8CA7)));
  EXPECT_EQ(cache.active_texture, static_cast<std::uint32_t>(Query(0x84E0)));
  const GLint active = Query(0x84E0);
  for (std::uint32_t unit = 0; unit < kUnitsUsed; ++unit) {
    // The query goes to the driver's own entry point, past the hook's cache.
    ActiveTexture(kTexture0 + unit);
    EXPECT_EQ(cache.textures_2d[unit], static_cast<std::uint32_t>(Query(0x8069))) << "unit " << unit;
  }
  ActiveTexture(static_cast<GLenum>(active));
}

/// Random steps on the calling thread's context. Each thread binds and deletes only the objects it made, so that
/// no deletion clears a binding in another context's cache that GL keeps there.
class Steps {
 public:
  explicit Steps(unsigned seed) : random_(seed) {}

  void Run(GLStatesCache& cache, int step) {
    switch (Pick(8)) {
      case 0: BindBuffer(PickTarget(), PickName(buffers_, GenBuffers)); break;
      case 1: BindBuffer(PickTarget(), 0); break;
      case 2: Delete(buffers_, DeleteBuffers); break;
      case 3: BindVertexArray(PickName(arrays_, GenVertexArrays)); break;
      case 4: Delete(arrays_, DeleteVertexArrays); break;
      case 5:
        ActiveTexture(kTexture0 + Pick(kUnitsUsed));
        BindTexture(kTexture2D, PickName(textures_, GenTextures));
        break;
      case 6: Delete(textures_, DeleteTextures); break;
      case 7: BindRenderbuffer(kRenderbuffer, PickName(renderbuffers_, GenRenderbuffers)); break;
    }
    ExpectCacheMatchesGL(cache, step);
  }

  void DeleteAll() {
    for (auto [names, remove] :
         {std::pair(&buffers_, DeleteBuffers), std::pair(&arrays_, DeleteVertexArrays),
          std::pair(&textures_, DeleteTextures), std::pair(&renderbuffers_, DeleteRenderbuffers)}) {
      if (!names->empty()) remove(static_cast<GLsizei>(names->size()), names->data());
      names->clear();
    }
  }

 private:
  unsigned Pick(unsigned count) { return std::uniform_int_distribution<unsigned>(0, count - 1)(random_); }

  GLenum PickTarget() {
    const GLenum targets[] = {kArrayBuffer, kElementArrayBuffer, kPixelUnpackBuffer, kUniformBuffer};
    return targets[Pick(4)];
  }

  /// One of the names made so far, or a new one.
  GLuint PickName(std::vector<GLuint>& names, PFNGLGENBUFFERSPROC generate) {
    if (names.empty() || Pick(3) == 0) {
      GLuint name = 0;
      generate(1, &name);
      names.push_back(name);
      return name;
    }
    return names[Pick(static_cast<unsigned>(names.size()))];
  }

  void Delete(std::vector<GLuint>& names, PFNGLDELETEBUFFERSPROC remove) {
    if (names.empty()) return;
    const auto victim = names.begin() + Pick(static_cast<unsigned>(names.size()));
    remove(1, &*victim);
    names.erase(victim);
  }

  std::mt19937 random_;
  std::vector<GLuint> buffers_, arrays_, textures_, renderbuffers_;
};

TEST(CacheConsistency, CachesFollowRandomBindsDeletionsAndClones) {
  auto main = std::make_unique<CachedContext>();
  main->context = testing::MakeESContext(3);
  ASSERT_TRUE(main->context && main->context->MakeCurrent(true));
  ClearInterfaceState();  // A load keeps what an earlier interface filled in the table.
  ASSERT_TRUE(InitInterfaces(GLInterface::GLES, 300, main->context->Getter()));
  main->cache.unit_count = static_cast<std::uint32_t>(Query(kMaxTextureUnits));
  main->cache.attribute_count = static_cast<std::uint32_t>(Query(kMaxVertexAttribs));
  main->cache.Allocate();
  Directory directory;
  directory.Add(&main->cache);
  const testing::ScopedDirectory scoped(&directory);
  SetCurrentThreadContext(1, &main->cache);

  // Bindings made before the hooks, which the clone's copied cache also starts with.
  GLuint early[2];
  GenBuffers(2, early);
  BindBuffer(kArrayBuffer, early[0]);
  BindBuffer(kElementArrayBuffer, early[1]);
  HookBindAPI(true);
  ExpectCacheMatchesGL(main->cache, -1);

  std::unique_ptr<CachedContext> worker_context = Clone(*main, directory);
  ASSERT_TRUE(worker_context);
  std::thread worker([&] {
    Steps steps(7);
    worker_context->MakeCurrent();
    for (int step = 0; step < 400; ++step) {
      if (step % 100 == 99) {  // Move on to a clone of the thread's own context.
        steps.DeleteAll();
        auto next = Clone(*worker_context, directory);
        ASSERT_TRUE(next);
        worker_context->Release();
        Destroy(std::move(worker_context), directory);
        worker_context = std::move(next);
        worker_context->MakeCurrent();
        ExpectCacheMatchesGL(worker_context->cache, step);
      }
      steps.Run(worker_context->cache, step);
    }
    steps.DeleteAll();
    worker_context->Release();
  });
  Steps steps(3);
  for (int step = 0; step < 400; ++step) steps.Run(main->cache, step);
  worker.join();

  HookBindAPI(false);
  Destroy(std::move(worker_context), directory);
  main->Release();
  main->cache.Release();
  ClearInterfaceState();
}

// Vertex arrays are not shared: a context that deletes its array leaves another context's array of the same name.
TEST(CacheConsistency, DeletingAVertexArrayLeavesOtherContextsArraysOfThatName) {
  auto first = std::make_unique<CachedContext>();
  first->context = testing::MakeESContext(3);
  ASSERT_TRUE(first->context && first->context->MakeCurrent(true));
  ClearInterfaceState();
  ASSERT_TRUE(InitInterfaces(GLInterface::GLES, 300, first->context->Getter()));
  first->cache.unit_count = static_cast<std::uint32_t>(Query(kMaxTextureUnits));
  first->cache.attribute_count = static_cast<std::uint32_t>(Query(kMaxVertexAttribs));
  first->cache.Allocate();
  Directory directory;
  directory.Add(&first->cache);
  const testing::ScopedDirectory scoped(&directory);
  SetCurrentThreadContext(1, &first->cache);
  HookBindAPI(true);

  GLuint first_array = 0;
  GenVertexArrays(1, &first_array);
  BindVertexArray(first_array);
  std::unique_ptr<CachedContext> second = Clone(*first, directory);
  ASSERT_TRUE(second);
  second->MakeCurrent();
  GLuint second_array = 0;
  GenVertexArrays(1, &second_array);
  ASSERT_EQ(second_array, first_array);  // Each context counts its own names.
  BindVertexArray(second_array);
  DeleteVertexArrays(1, &second_array);
  EXPECT_EQ(second->cache.vertex_array, 0u);
  EXPECT_EQ(first->cache.vertex_array, first_array);  // As if the first context were current on another thread.

  second->Release();
  ASSERT_TRUE(first->context->MakeCurrent(true));  // Without the synchronisation, which would hide a wrong cache.
  SetCurrentThreadContext(1, &first->cache);
  ExpectCacheMatchesGL(first->cache, 0);

  HookBindAPI(false);
  Destroy(std::move(second), directory);
  first->Release();
  first->cache.Release();
  ClearInterfaceState();
}

}  // namespace
}  // namespace halvo::gl
