// What the bind hooks cost against the driver's own entry points, on an OpenGL ES 3 context.
#include <cstdlib>

#include "benchkit/bench.h"
#include "contexts.h"
#include "hvgl/entry_points.h"
#include "hvgl/hooks.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"

namespace halvo::gl {
namespace {

// Even, so an alternating loop ends on index 1 and the next run's first bind, of index 0, is a
// change as well.
constexpr int kCalls = 20000;
constexpr GLenum kArrayBuffer = 0x8892, kTexture2D = 0x0DE1;

/// The layer on a context of its own, with the hooks in, and the driver's entry points beside them.
struct HookedContext {
  HookedContext() : context(testing::MakeESContext(3)) {
    // The context must be current before the entry points are loaded through its getter. Any
    // failure aborts, since there would be nothing to measure.
    if (!context || !context->MakeCurrent(true) || !InitInterfaces(GLInterface::GLES, 300, context->Getter())) {
      std::abort();
    }
    // Copied before HookBindAPI puts the hooks in; afterwards these names would lead to the hooks
    // and both sides of each race would time the same code.
    raw_bind_buffer = BindBuffer;
    raw_bind_texture = BindTexture;
    raw_bind_vertex_array = BindVertexArray;
    GetIntegerv(0x8872, reinterpret_cast<GLint*>(&cache.unit_count));
    cache.Allocate();
    // No context manager runs here, so the cache is registered by hand for this thread, before the
    // hooks go in.
    SetCurrentThreadContext(1, &cache);
    HookBindAPI(true);
    GenBuffers(2, buffers);
    GenTextures(2, textures);
    GenVertexArrays(2, arrays);
  }

  std::unique_ptr<testing::TestContext> context;
  GLStatesCache cache{};
  PFNGLBINDBUFFERPROC raw_bind_buffer;
  PFNGLBINDTEXTUREPROC raw_bind_texture;
  PFNGLBINDVERTEXARRAYPROC raw_bind_vertex_array;
  GLuint buffers[2], textures[2], arrays[2];
};

// Built on first use and shared by the benchmarks, so bindings left by one carry over to the next.
// The context is current only on the thread that made the first call.
HookedContext& Context() {
  static HookedContext context;
  return context;
}

HALVO_BENCHMARK(RedundantBufferBind) {
  HookedContext& c = Context();
  const auto [ours, peer] = benchkit::Race(
      [&] {
        // At most the first call changes the binding; the other 19,999 repeat it.
        for (int i = 0; i < kCalls; ++i) BindBuffer(kArrayBuffer, c.buffers[0]);
      },
      [&] {
        // These calls bypass the cache, but bind the same buffer as the hooked loop, so the cache
        // still matches the driver afterwards.
        for (int i = 0; i < kCalls; ++i) c.raw_bind_buffer(kArrayBuffer, c.buffers[0]);
      });
  benchkit::Report("redundant buffer bind, hooked / driver", ours, peer, benchkit::TimesAsFast(1.0));
}

HALVO_BENCHMARK(ChangingBufferBind) {
  HookedContext& c = Context();
  const auto [ours, peer] = benchkit::Race(
      [&] {
        // i & 1 gives 0, 1, 0, 1, so no call repeats the one before it.
        for (int i = 0; i < kCalls; ++i) BindBuffer(kArrayBuffer, c.buffers[i & 1]);
      },
      [&] {
        for (int i = 0; i < kCalls; ++i) c.raw_bind_buffer(kArrayBuffer, c.buffers[i & 1]);
      });
  benchkit::Report("changing buffer bind, hooked / driver", ours, peer, benchkit::AtMost(1.5));
}

HALVO_BENCHMARK(TextureBind) {
  HookedContext& c = Context();
  const auto [ours, peer] = benchkit::Race(
      [&] {
        for (int i = 0; i < kCalls; ++i) BindTexture(kTexture2D, c.textures[i & 1]);
      },
      [&] {
        for (int i = 0; i < kCalls; ++i) c.raw_bind_texture(kTexture2D, c.textures[i & 1]);
      });
  benchkit::Report("texture bind, hooked / driver", ours, peer, benchkit::AtMost(1.5));
}

HALVO_BENCHMARK(VertexArrayBind) {
  HookedContext& c = Context();
  const auto [ours, peer] = benchkit::Race(
      [&] {
        for (int i = 0; i < kCalls; ++i) BindVertexArray(c.arrays[i & 1]);
      },
      [&] {
        for (int i = 0; i < kCalls; ++i) c.raw_bind_vertex_array(c.arrays[i & 1]);
      });
  benchkit::Report("vertex-array bind, hooked / driver", ours, peer, benchkit::AtMost(1.5));
}

}  // namespace
}  // namespace halvo::gl
