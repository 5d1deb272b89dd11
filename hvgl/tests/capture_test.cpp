// The captured frame is the presented one, and the renderer's read state is as it was, whatever that state is.
#include <gmock/gmock.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hvgl/context.h"
#include "hvgl/entry_points.h"
#include "hvgl/hooks.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"
#include "managed_window.h"

namespace halvo::gl {
namespace {

using testing::ConfigFor;
using testing::DrawAsymmetricPicture;
using testing::Keeper;
using testing::kHeight;
using testing::Kind;
using testing::kWidth;
using testing::Pixel;

// Creates a context of each kind, leaves its read state in 24 random arrangements, and checks that
// Present hands the capture the drawn picture and leaves that state in place. RandomState chooses
// an arrangement, Apply sends it to GL, and ReadBack asks GL for it once before Present and once
// after. The helpers act on the context current on the calling thread, so one must exist before
// they run. The white framebuffer and the pack buffer are made once per test and serve as wrong
// places to read from or write to.
constexpr GLenum GL_PACK_ROW_LENGTH = 0x0D02, GL_PACK_SKIP_ROWS = 0x0D03, GL_PACK_SKIP_PIXELS = 0x0D04,
                 GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_PIXEL_PACK_BUFFER = 0x88EB, GL_PIXEL_PACK_BUFFER_BINDING = 0x88ED, GL_STREAM_READ = 0x88E1;
constexpr GLenum GL_FRAMEBUFFER = 0x8D40, GL_READ_FRAMEBUFFER = 0x8CA8, GL_READ_FRAMEBUFFER_BINDING = 0x8CAA,
                 GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6, GL_RENDERBUFFER = 0x8D41, GL_RGBA8 = 0x8058,
                 GL_COLOR_ATTACHMENT0 = 0x8CE0, GL_COLOR_ATTACHMENT1 = 0x8CE1;
constexpr GLenum GL_READ_BUFFER = 0x0C02, GL_BACK = 0x0405, GL_NONE = 0;

/// What a renderer may have left: pack settings, a pack buffer, its own framebuffer to read from, and the window's
/// own read buffer pointed away from the back buffer.
struct ReadState {
  GLint alignment, row_length, skip_pixels, skip_rows;
  GLuint pack_buffer, read_framebuffer;
  // GL keeps a read buffer for each framebuffer, hence two values. With read framebuffer 0 both
  // describe the window and must be equal, or the comparison with ReadBack fails.
  GLenum own_read_buffer, window_read_buffer;

  bool operator==(const ReadState&) const = default;
};

// Goes into the failure messages, so that a failing round shows its settings. std::hex sticks to
// the stream; without the closing std::dec, later integers would print in hexadecimal.
std::ostream& operator<<(std::ostream& out, const ReadState& s) {
  return out << "alignment " << s.alignment << ", row length " << s.row_length << ", skip " << s.skip_pixels << ' '
             << s.skip_rows << ", pack buffer " << s.pack_buffer << ", read framebuffer " << s.read_framebuffer
             << ", its read buffer 0x" << std::hex << s.own_read_buffer << ", the window's 0x" << s.window_read_buffer
             << std::dec;
}

GLint Get(GLenum name) {
  // A query that GL rejects writes nothing, so the result is then 0 and the error waits for
  // GetError.
  GLint value = 0;
  GetIntegerv(name, &value);
  return value;
}

/// The context's read state as GL reports it.
ReadState ReadBack() {
  ReadState state{Get(GL_PACK_ALIGNMENT),
                  Get(GL_PACK_ROW_LENGTH),
                  Get(GL_PACK_SKIP_PIXELS),
                  Get(GL_PACK_SKIP_ROWS),
                  static_cast<GLuint>(Get(GL_PIXEL_PACK_BUFFER_BINDING)),
                  static_cast<GLuint>(Get(GL_READ_FRAMEBUFFER_BINDING)),
                  0,
                  0};
  // Asked while the renderer's framebuffer is still bound, because GL_READ_BUFFER answers for the
  // bound one; the window's value needs the detour through framebuffer 0.
  state.own_read_buffer = static_cast<GLenum>(Get(GL_READ_BUFFER));
  const GLint draw = Get(GL_DRAW_FRAMEBUFFER_BINDING);
  BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  state.window_read_buffer = static_cast<GLenum>(Get(GL_READ_BUFFER));
  BindFramebuffer(GL_READ_FRAMEBUFFER, state.read_framebuffer);
  // The detour may touch only the read target; a bind to GL_FRAMEBUFFER would have moved the draw
  // target as well.
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), draw);
  return state;
}

void Apply(const ReadState& state) {
  PixelStorei(GL_PACK_ALIGNMENT, state.alignment);
  PixelStorei(GL_PACK_ROW_LENGTH, state.row_length);
  PixelStorei(GL_PACK_SKIP_PIXELS, state.skip_pixels);
  PixelStorei(GL_PACK_SKIP_ROWS, state.skip_rows);
  BindBuffer(GL_PIXEL_PACK_BUFFER, state.pack_buffer);
  BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Reaches the window because framebuffer 0 was bound just before. Where the entry point is null,
  // read buffers keep their present values.
  if (ReadBuffer) ReadBuffer(state.window_read_buffer);
  BindFramebuffer(GL_READ_FRAMEBUFFER, state.read_framebuffer);
  // Skipped for framebuffer 0, whose read buffer is already set and which accepts no colour
  // attachment.
  if (ReadBuffer && state.read_framebuffer) ReadBuffer(state.own_read_buffer);
}

/// A framebuffer of two white attachments, which a read from the wrong framebuffer would give.
GLuint WhiteFramebuffer() {
  GLuint framebuffer = 0, colours[2] = {};
  GenFramebuffers(1, &framebuffer);
  BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GenRenderbuffers(2, colours);
  for (int i = 0; i < 2; ++i) {
    BindRenderbuffer(GL_RENDERBUFFER, colours[i]);
    RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, colours[i]);
  }
  const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  // A new framebuffer draws to its first attachment alone, so without this the clear would leave
  // the second one undefined.
  if (DrawBuffers) DrawBuffers(2, both);
  ClearColor(1, 1, 1, 1);
  Clear(testing::GL_COLOR_BUFFER_BIT);
  // Both targets return to the window, so the picture is drawn there; Apply later moves just the
  // read target.
  BindFramebuffer(GL_FRAMEBUFFER, 0);
  return framebuffer;
}

/// Every setting drawn at random, from values that a renderer uses and that make a careless read go astray.
ReadState RandomState(std::mt19937& random, GLuint pack_buffer, GLuint framebuffer) {
  const auto pick = [&](std::initializer_list<GLint> values) {
    // The distribution includes both ends, hence the size less one; the list must not be empty.
    return values.begin()[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
  };
  const bool offscreen = pick({0, 1});
  // Without the read-buffer and draw-buffers entry points, the renderer keeps the first attachment and the back buffer.
  const bool read_buffer = ReadBuffer && DrawBuffers;
  const GLenum window_read_buffer = read_buffer ? static_cast<GLenum>(pick({GL_BACK, GL_NONE})) : GL_BACK;
  // A braced list is evaluated left to right, so the picks keep a fixed order. For a read of four
  // bytes a pixel, row length 1024 with 100 skipped rows and 200 skipped pixels shifts the first
  // byte by 100 * 4096 + 800 = 410400.
  return {pick({1, 2, 4, 8}),
          pick({0, 1024, kWidth + 3}),
          pick({0, 3, 200}),
          pick({0, 2, 100}),
          static_cast<GLuint>(pick({0, static_cast<GLint>(pack_buffer)})),
          offscreen ? framebuffer : 0,
          !offscreen    ? window_read_buffer
          : read_buffer ? static_cast<GLenum>(pick({GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}))
                        : GL_COLOR_ATTACHMENT0,
          window_read_buffer};
}

/// The manager lives as long as the process: a test that stopped half-way leaves no context to the next.
class Capture : public ::testing::TestWithParam<Kind> {
 protected:
  void TearDown() override {
    // Runs after the test's own DestroyAll too, so it may find nothing left. The instance is null
    // if Init was not reached.
    if (GLContextMgr* const manager = GLContextMgr::Instance()) manager->DestroyAll();
  }
};

TEST_P(Capture, ReadsThePresentedFrameWhateverReadStateTheRendererLeft) {
  const testing::ManagedWindow window;
  GLContextMgr* const manager = GLContextMgr::Init();
  GLContextConfig config = ConfigFor(GetParam(), window.Handle());
  ASSERT_NE(manager->Create(&config), 0u);
  ASSERT_TRUE(BindBuffer && BufferData && BindFramebuffer && RenderbufferStorage);
  GLuint pack_buffer = 0;
  GenBuffers(1, &pack_buffer);
  BindBuffer(GL_PIXEL_PACK_BUFFER, pack_buffer);
  // While a pack buffer is bound, GL takes the pointer of a pixel read as an offset into it, so a
  // capture that ignored the binding would not fill its own memory.
  BufferData(GL_PIXEL_PACK_BUFFER, 1 << 20, nullptr, GL_STREAM_READ);
  const GLuint framebuffer = WhiteFramebuffer();
  ASSERT_EQ(GetError(), 0u);
  HookBindAPI(true);  // The capture's own binds go through the hooks, and must leave the cache right.
  const GLStatesCache& cache = *manager->CurrentThreadContextStatesCache();

  std::mt19937 random(19);
  for (int round = 0; round < 24; ++round) {
    DrawAsymmetricPicture();
    const ReadState left = RandomState(random, pack_buffer, framebuffer);
    Apply(left);
    // Proves that GL took the settings; otherwise the comparison after Present could pass or fail
    // for the wrong reason.
    ASSERT_EQ(ReadBack(), left);
    ASSERT_EQ(GetError(), 0u) << left;

    // A new keeper each round, so one frame in it means that this Present delivered exactly one.
    const auto keeper = std::make_shared<Keeper>();
    manager->SetCapture(keeper);
    EXPECT_TRUE(manager->Present());
    ASSERT_EQ(keeper->frames.size(), 1u);
    image::Surface& frame = *keeper->frames[0];
    // Bytes in the order blue, green, red, alpha.
    const std::vector<int> red = {0, 0, 255, 255}, green = {0, 255, 0, 255}, blue = {255, 0, 0, 255};
    // The corners differ, so a flip shows: upside down, blue would be at (0, 0), and mirrored,
    // green would be there.
    EXPECT_EQ(Pixel(frame, 0, kHeight - 1), blue) << left;
    EXPECT_EQ(Pixel(frame, 16, kHeight - 1), red) << left;
    EXPECT_EQ(Pixel(frame, 0, 0), red) << left;
    EXPECT_EQ(Pixel(frame, kWidth - 1, 0), green) << left;
    EXPECT_EQ(Pixel(frame, kWidth - 17, 7), red) << left;
    EXPECT_EQ(GetError(), 0u) << left;
    EXPECT_EQ(ReadBack(), left);
    EXPECT_EQ(cache.pixel_pack_buffer, left.pack_buffer);
    EXPECT_EQ(cache.read_framebuffer, left.read_framebuffer);
    // Apply binds only the read target, so the draw target must still be the window.
    EXPECT_EQ(cache.draw_framebuffer, 0u);
  }
  HookBindAPI(false);
  EXPECT_TRUE(manager->DestroyAll());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Capture,
                         ::testing::Values(Kind{"WglCore", GLInterface::GL, GLProfile::Core, 0},
                                           Kind{"WglCompatibility", GLInterface::GL, GLProfile::Compat, 0},
                                           Kind{"Es2", GLInterface::GLES, GLProfile::None, 200},
                                           Kind{"Es3", GLInterface::GLES, GLProfile::None, 300}),
                         [](const auto& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace halvo::gl
