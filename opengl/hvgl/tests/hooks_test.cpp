/*
 * Tests the hooks that sit in the entry-point table in front of GL's bind, attribute and delete
 * calls and keep a GLStatesCache in step with what is bound. No GL is involved: LoadFakeDriver
 * fills the table with fakes and HookBindAPI swaps hooks in. A call through the table then reaches
 * the hook, which updates the current thread's cache and may pass the call on to the fake, where
 * the global driver notes it. Tests compare those notes with the cache. The table must be filled
 * before the hooks are installed, as an empty one leaves nothing to replace.
 */
#include <gmock/gmock.h>

#include <map>
#include <vector>

#include "hvgl/entry_points.h"
#include "hvgl/hooks.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"
#include "testkit/log_capture.h"

namespace halvo::gl {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr GLenum kArrayBuffer = 0x8892, kCopyReadBuffer = 0x8F36, kElementArrayBuffer = 0x8893;
constexpr GLenum kTexture0 = 0x84C0, kTexture2D = 0x0DE1;
constexpr GLenum kFramebuffer = 0x8D40, kReadFramebuffer = 0x8CA8;

/// What a pointer call gives an attribute.
struct FakeAttribute {
  // The array buffer bound at the time of the pointer call, not the one bound later.
  GLuint buffer;
  GLint size;
  GLenum type;
  GLboolean normalized;
  GLsizei stride;
  const void* pointer;
};

// A driver of our own: it records what reaches it and answers the element-array and attribute queries.
struct FakeDriver {
  // Kept in call order, duplicates included, so a bind that a hook dropped shows as a missing
  // entry.
  std::vector<std::pair<GLenum, GLuint>> buffer_binds;
  std::vector<GLenum> active_textures;
  // Set by the tests alone. FakeBindBuffer leaves it untouched, so a test can make the queried
  // binding differ from the last one bound.
  GLint element_binding = 0;
  GLuint array_buffer = 0;
  std::map<GLuint, FakeAttribute> attributes;
};
// Global because the table holds plain function pointers, which cannot carry an object along.
// SetUp empties it for each test of the fixture.
FakeDriver driver;

void FakeBindBuffer(GLenum target, GLuint buffer) {
  driver.buffer_binds.emplace_back(target, buffer);
  if (target == kArrayBuffer) driver.array_buffer = buffer;
}
void FakeActiveTexture(GLenum texture) { driver.active_textures.push_back(texture); }
// Only the element-array binding has an answer; any other name reads as 0.
void FakeGetIntegerv(GLenum name, GLint* value) { *value = name == 0x8895 ? driver.element_binding : 0; }
void FakeBindVertexArray(GLuint) {}
void FakeBindTexture(GLenum, GLuint) {}
void FakeBindFramebuffer(GLenum, GLuint) {}
void FakeDeleteTextures(GLsizei, const GLuint*) {}
void FakeDeleteBuffers(GLsizei, const GLuint*) {}
void FakeVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                             const void* pointer) {
  // Captures the current array buffer along with the arguments, as glVertexAttribPointer does in
  // GL.
  driver.attributes[index] = {driver.array_buffer, size, type, normalized, stride, pointer};
}
// Once any test has moved an attribute to another binding, the hooks read attributes back rather than record them.
void FakeGetVertexAttribiv(GLuint index, GLenum name, GLint* value) {
  // An index that was never set is created here with zeros, so it reads back as an attribute
  // without buffer or pointer.
  const FakeAttribute attribute = driver.attributes[index];
  switch (name) {
    case 0x889F: *value = static_cast<GLint>(attribute.buffer); break;  // GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING
    case 0x8623: *value = attribute.size; break;                        // GL_VERTEX_ATTRIB_ARRAY_SIZE
    case 0x8624: *value = attribute.stride; break;                      // GL_VERTEX_ATTRIB_ARRAY_STRIDE
    case 0x8625: *value = static_cast<GLint>(attribute.type); break;    // GL_VERTEX_ATTRIB_ARRAY_TYPE
    case 0x886A: *value = attribute.normalized; break;                  // GL_VERTEX_ATTRIB_ARRAY_NORMALIZED
    default: *value = 0;
  }
}
void FakeGetVertexAttribPointerv(GLuint index, GLenum, void** pointer) {
  *pointer = const_cast<void*>(driver.attributes[index].pointer);
}
// Plays the entry of a later load: its address differs from FakeBindBuffer, so a test can tell
// whether the table was overwritten.
void OtherBindBuffer(GLenum, GLuint) {}

// Fills only these entries, and tests rely on the gaps: DeleteProgram must still be null after
// hooks have come and gone, and GetIntegerv is set by the one test that needs its answer.
void LoadFakeDriver() {
  BindBuffer = FakeBindBuffer;
  ActiveTexture = FakeActiveTexture;
  BindVertexArray = FakeBindVertexArray;
  BindTexture = FakeBindTexture;
  BindFramebuffer = FakeBindFramebuffer;
  DeleteTextures = FakeDeleteTextures;
  DeleteBuffers = FakeDeleteBuffers;
  VertexAttribPointer = FakeVertexAttribPointer;
  GetVertexAttribiv = FakeGetVertexAttribiv;
  GetVertexAttribPointerv = FakeGetVertexAttribPointerv;
}

/// Every cache, as the context manager keeps them.
class Directory final : public StatesCacheDirectory {
 public:
  void ForEachStatesCache(Visitor visit, const void* context) override {
    for (GLStatesCache* cache : caches) visit(*cache, context);
  }
  // Borrowed pointers: the tests release the caches themselves.
  std::vector<GLStatesCache*> caches;
};

// The counts must be set before Allocate, which sizes the arrays by them. The struct is returned
// with its array pointers, and the caller has to call Release.
GLStatesCache MakeCache(std::uint32_t units, std::uint32_t attributes) {
  GLStatesCache cache{};
  cache.unit_count = units;
  cache.attribute_count = attributes;
  cache.active_texture = kTexture0;
  cache.Allocate();
  return cache;
}

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_directory_ = SetStatesCacheDirectory(nullptr);  // The context manager's, when a test made it.
    ResetInterfaces();
    driver = {};
    LoadFakeDriver();
    SetCurrentThreadContext(1, &cache_);
    HookBindAPI(true);
  }
  // Takes the hooks out first, then detaches the cache from the thread, and only then frees its
  // arrays, so the thread's context never points at released memory.
  void TearDown() override {
    HookBindAPI(false);
    SetCurrentThreadContext(0, nullptr);
    SetStatesCacheDirectory(previous_directory_);
    cache_.Release();
    ResetInterfaces();
  }

  // Four units and four attributes: kTexture0 + 3 and attribute 3 are the last valid ones, and the
  // tests use 4 as the first beyond.
  GLStatesCache cache_ = MakeCache(4, 4);
  StatesCacheDirectory* previous_directory_ = nullptr;
};

TEST_F(Hooks, DropOnlyBufferBindsThatChangeNothing) {
  BindBuffer(kArrayBuffer, 5);
  BindBuffer(kArrayBuffer, 5);
  BindBuffer(kCopyReadBuffer, 5);  // Not cached, so never dropped.
  BindBuffer(kCopyReadBuffer, 5);
  BindBuffer(kArrayBuffer, 0);
  BindBuffer(kArrayBuffer, 0);  // 0 always reaches GL: another context may have forgotten a name bound here.
  // Six binds go in and five arrive: only the second bind of 5 to the array buffer is dropped.
  EXPECT_THAT(driver.buffer_binds,
              ElementsAre(std::pair(kArrayBuffer, 5u), std::pair(kCopyReadBuffer, 5u), std::pair(kCopyReadBuffer, 5u),
                          std::pair(kArrayBuffer, 0u), std::pair(kArrayBuffer, 0u)));
  EXPECT_EQ(cache_.array_buffer, 0u);
}

TEST_F(Hooks, RefuseTextureUnitsBeyondTheContext) {
  testkit::LogCapture log;
  ActiveTexture(kTexture0 + 2);
  // Unit 4 is one past the end. 0x84C0 is 33984, so the log names 33988, the raw value rather than
  // the unit number, and the active unit stays at 2.
  ActiveTexture(kTexture0 + 4);
  EXPECT_THAT(driver.active_textures, ElementsAre(kTexture0 + 2));
  EXPECT_EQ(cache_.active_texture, kTexture0 + 2);
  EXPECT_THAT(log.Lines(), Contains(HasSubstr("ActiveTexture(33988) exceeds MaxTextureImageUnits 4")));
  // Recorded under the unit that the cache holds as active, hence slot 2.
  BindTexture(kTexture2D, 9);
  EXPECT_EQ(cache_.textures_2d[2], 9u);
}

TEST_F(Hooks, RecordFramebuffersByTarget) {
  // This target sets both the read and the draw binding; the read target used below must leave the
  // draw one at 7.
  BindFramebuffer(kFramebuffer, 7);
  EXPECT_EQ(cache_.read_framebuffer, 7u);
  EXPECT_EQ(cache_.draw_framebuffer, 7u);
  BindFramebuffer(kReadFramebuffer, 3);
  EXPECT_EQ(cache_.read_framebuffer, 3u);
  EXPECT_EQ(cache_.draw_framebuffer, 7u);
}

TEST_F(Hooks, RecordTheArrayBufferWithEachAttributePointer) {
  BindBuffer(kArrayBuffer, 4);
  VertexAttribPointer(1, 3, 0x1406, 1, 12, reinterpret_cast<const void*>(16));
  // Rebinding afterwards must not touch attribute 1, which keeps buffer 4 from the time of its
  // pointer call.
  BindBuffer(kArrayBuffer, 6);
  EXPECT_EQ(cache_.attribute_pointers[1].buffer, 4u);
  EXPECT_EQ(cache_.attribute_pointers[1].size, 3);
  EXPECT_TRUE(cache_.attribute_pointers[1].normalized);
  EXPECT_EQ(cache_.attribute_pointers[1].stride, 12);
  VertexAttribPointer(4, 3, 0x1406, 0, 0, nullptr);  // Beyond the attributes: nothing is written.
}

TEST_F(Hooks, ReadTheElementBindingOfEachVertexArray) {
  BindBuffer(kElementArrayBuffer, 8);
  driver.element_binding = 0;  // The vertex array that is bound next has none.
  GetIntegerv = FakeGetIntegerv;
  BindVertexArray(2);
  EXPECT_EQ(cache_.vertex_array, 2u);
  EXPECT_EQ(cache_.element_array_buffer, 0u);
  // The element binding belongs to the vertex array, so 8 is no longer bound here. Had the cache
  // kept the 8 from before BindVertexArray, this bind would be dropped and the new vertex array
  // left without indices.
  BindBuffer(kElementArrayBuffer, 8);
  EXPECT_THAT(driver.buffer_binds, ElementsAre(std::pair(kElementArrayBuffer, 8u), std::pair(kElementArrayBuffer, 8u)));
}

TEST_F(Hooks, ForgetDeletedTexturesInEveryContext) {
  GLStatesCache other = MakeCache(4, 0);
  Directory directory;
  directory.caches = {&cache_, &other};
  SetStatesCacheDirectory(&directory);
  // Name 11 sits in units 0 and 2 of both caches. Name 12 in unit 1 is the control: deleting 11
  // must leave it alone.
  for (GLStatesCache* cache : directory.caches) cache->textures_2d[0] = cache->textures_2d[2] = 11;
  cache_.textures_2d[1] = 12;
  const GLuint names[] = {11};
  DeleteTextures(1, names);
  for (GLStatesCache* cache : directory.caches) {
    EXPECT_EQ(cache->textures_2d[0], 0u);
    EXPECT_EQ(cache->textures_2d[2], 0u);
  }
  EXPECT_EQ(cache_.textures_2d[1], 12u);
  other.Release();
}

TEST_F(Hooks, InstallOnceAndRestoreWhatTheyReplaced) {
  EXPECT_TRUE(IsHookBindAPIEnable());
  const auto hooked = BindBuffer;
  EXPECT_NE(hooked, FakeBindBuffer);
  // A second install must change nothing. If it saved the hooks as the originals, they would call
  // themselves and could no longer be taken out.
  HookBindAPI(true);
  EXPECT_EQ(BindBuffer, hooked);
  HookBindAPI(false);
  EXPECT_FALSE(IsHookBindAPIEnable());
  EXPECT_EQ(BindBuffer, FakeBindBuffer);
  EXPECT_EQ(ActiveTexture, FakeActiveTexture);
  EXPECT_EQ(DeleteProgram, nullptr);  // Absent entries stay absent.
}

// Before any context the table is empty: asking for the hooks then must not keep a later call from installing them.
TEST(HooksBeforeAnyContext, InstallOnlyOnceThereIsSomethingToHook) {
  ResetInterfaces();
  HookBindAPI(true);
  EXPECT_FALSE(IsHookBindAPIEnable());
  LoadFakeDriver();
  HookBindAPI(true);
  EXPECT_TRUE(IsHookBindAPIEnable());
  EXPECT_NE(BindBuffer, FakeBindBuffer);
  HookBindAPI(false);
  EXPECT_EQ(BindBuffer, FakeBindBuffer);
  ResetInterfaces();
}

TEST_F(Hooks, SurviveAReloadOfTheTable) {
  // Empties the table while the hooks count as installed, as a reload does.
  ResetInterfaces();
  SyncStatesCache();  // What making a context current does while the hooks are installed: nothing to call now.
  BindBuffer = OtherBindBuffer;
  HookBindAPI(false);
  EXPECT_EQ(BindBuffer, OtherBindBuffer);  // The entry held no hook any more, so the stale one stays out.
  // An entry that the reset emptied stays empty too: the saved FakeActiveTexture is not written
  // back.
  EXPECT_EQ(ActiveTexture, nullptr);
}

TEST(StatesCache, AllocatesWhatItsCountsAndEntryPointsCallFor) {
  // Clears VertexAttribDivisor among the rest, which the expectation on the divisors below depends
  // on.
  ResetInterfaces();
  GLStatesCache none = MakeCache(2, 0);
  EXPECT_NE(none.textures_cube_map, nullptr);
  EXPECT_EQ(none.attribute_enabled, nullptr);
  EXPECT_EQ(none.attribute_pointers, nullptr);
  EXPECT_EQ(none.attribute_divisors, nullptr);
  none.Release();
  EXPECT_EQ(none.textures_2d, nullptr);

  GLStatesCache attributes = MakeCache(2, 3);
  EXPECT_NE(attributes.attribute_pointers, nullptr);
  EXPECT_EQ(attributes.attribute_divisors, nullptr);  // No VertexAttribDivisor entry point.
  // A plain copy shares the array pointers. Allocate has to give the copy arrays of its own, so
  // that the two Release calls free different memory.
  GLStatesCache copy = attributes;
  copy.Allocate();
  EXPECT_NE(copy.textures_2d, attributes.textures_2d);
  copy.Release();
  attributes.Release();

  // Release must also accept a zeroed cache that was never allocated.
  GLStatesCache never{};
  never.Release();
  EXPECT_EQ(never.textures_2d, nullptr);
}

}  // namespace
}  // namespace halvo::gl
