// The captured frame is the presented one, and the renderer's read state is as it was, whatever that state is.
#include <gmock/gmock.h>

#include <array>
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

constexpr GLenum GL_PACK_ROW_LENGTH = 0x0D02, GL_PACK_SKIP_ROWS = 0x0D03, GL_PACK_SKIP_PIXELS = 0x0D04,
                 GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_PIXEL_PACK_BUFFER = 0x88EB, GL_PIXEL_PACK_BUFFER_BINDING = 0x88ED, GL_STREAM_READ = 0x88E1;
constexpr GLenum GL_FRAMEBUFFER = 0x8D40, GL_READ_FRAMEBUFFER = 0x8CA8, GL_READ_FRAMEBUFFER_BINDING = 0x8CAA,
                 GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6, GL_RENDERBUFFER = 0x8D41, GL_RGBA8 = 0x8058,
                 GL_COLOR_ATTACHMENT0 = 0x8CE0, GL_COLOR_ATTACHMENT1 = 0x8CE1;
constexpr GLenum GL_READ_BUFFER = 0x0C02, GL_BACK = 0x0405, GL_NONE = 0;
constexpr GLenum GL_DRAW_FRAMEBUFFER = 0x8CA9;
constexpr GLenum GL_PACK_SWAP_BYTES = 0x0D00, GL_PACK_LSB_FIRST = 0x0D01, GL_PACK_INVERT_MESA = 0x8758;
constexpr GLenum GL_MAP_COLOR = 0x0D10, GL_RED_SCALE = 0x0D14, GL_RED_BIAS = 0x0D15, GL_GREEN_SCALE = 0x0D18,
                 GL_GREEN_BIAS = 0x0D19, GL_BLUE_SCALE = 0x0D1A, GL_BLUE_BIAS = 0x0D1B, GL_ALPHA_SCALE = 0x0D1C,
                 GL_ALPHA_BIAS = 0x0D1D, GL_EXTENSIONS = 0x1F03, GL_NUM_EXTENSIONS = 0x821D;
// The order matters: the four scales sit at indices 0 to 3 and the four biases at 4 to 7. The
// defaults {1, 1, 1, 1, 0, 0, 0, 0} and the two loops in `RandomState` rely on that split, and
// `ReadState::scales_and_biases` is indexed in parallel with this array.
constexpr GLenum kScalesAndBiases[] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE,
                                       GL_RED_BIAS,  GL_GREEN_BIAS,  GL_BLUE_BIAS,  GL_ALPHA_BIAS};

/// What the context offers beyond the pack settings that every interface has.
struct Offers {
  bool swap_and_lsb = false;    ///< desktop GL
  bool pixel_transfer = false;  ///< the compatibility profile
  bool pack_invert = false;     ///< GL_MESA_pack_invert
};

// `count` stays 0 if the query writes nothing, and the loop tests the `GetStringi` pointer before
// calling it, so a context without indexed extension strings answers false.
bool HasExtension(const std::string& name) {
  GLint count = 0;
  GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count && GetStringi; ++i) {
    if (name == reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))) return true;
  }
  return false;
}

/// What a renderer may have left: pack settings, a pack buffer, its own framebuffers to draw into and to read from,
/// the window's own read buffer pointed away from the back buffer, and on a compatibility profile the pixel transfer.
struct ReadState {
  // `ReadBack` and `RandomState` fill this aggregate by position, so reordering or inserting a
  // field means changing both initialisers.
  GLint alignment, row_length, skip_pixels, skip_rows;
  GLuint pack_buffer, draw_framebuffer, read_framebuffer;
  // The first is the read buffer of whichever framebuffer is bound for reading, the second that of
  // framebuffer 0. When `read_framebuffer` is 0 they describe the same setting and must be equal,
  // or the comparison after `Apply` fails.
  GLenum own_read_buffer, window_read_buffer;
  GLint swap_bytes, lsb_first, pack_invert, map_colour;
  std::array<GLfloat, 8> scales_and_biases;

  // Floats are compared exactly. That works because the scales and biases used are 0, 0.25, 0.5
  // and 1, which binary floating point holds without rounding.
  bool operator==(const ReadState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ReadState& s) {
  // `std::hex` is sticky, so `std::dec` has to come back before the remaining integers are
  // printed.
  out << "alignment " << s.alignment << ", row length " << s.row_length << ", skip " << s.skip_pixels << ' '
      << s.skip_rows << ", pack buffer " << s.pack_buffer << ", draw framebuffer " << s.draw_framebuffer
      << ", read framebuffer " << s.read_framebuffer << ", its read buffer 0x" << std::hex << s.own_read_buffer
      << ", the window's 0x" << s.window_read_buffer << std::dec << ", swap bytes " << s.swap_bytes << ", lsb first "
      << s.lsb_first << ", pack invert " << s.pack_invert << ", map colour " << s.map_colour << ", scale and bias";
  for (const GLfloat value : s.scales_and_biases) out << ' ' << value;
  return out;
}

GLint Get(GLenum name) {
  GLint value = 0;
  GetIntegerv(name, &value);
  return value;
}

/// The context's read state as GL reports it.
ReadState ReadBack(const Offers& offers) {
  // A setting that the context does not offer gets the same fixed value here as in `RandomState`,
  // 0 or the identity scale and bias. The two states then compare equal without a query that the
  // context would reject.
  ReadState state{Get(GL_PACK_ALIGNMENT),
                  Get(GL_PACK_ROW_LENGTH),
                  Get(GL_PACK_SKIP_PIXELS),
                  Get(GL_PACK_SKIP_ROWS),
                  static_cast<GLuint>(Get(GL_PIXEL_PACK_BUFFER_BINDING)),
                  static_cast<GLuint>(Get(GL_DRAW_FRAMEBUFFER_BINDING)),
                  static_cast<GLuint>(Get(GL_READ_FRAMEBUFFER_BINDING)),
                  0,
                  0,
                  offers.swap_and_lsb ? Get(GL_PACK_SWAP_BYTES) : 0,
                  offers.swap_and_lsb ? Get(GL_PACK_LSB_FIRST) : 0,
                  offers.pack_invert ? Get(GL_PACK_INVERT_MESA) : 0,
                  offers.pixel_transfer ? Get(GL_MAP_COLOR) : 0,
                  {1, 1, 1, 1, 0, 0, 0, 0}};
  if (offers.pixel_transfer) {
    for (std::size_t i = 0; i < std::size(kScalesAndBiases); ++i)
      GetFloatv(kScalesAndBiases[i], &state.scales_and_biases[i]);
  }
  // GL keeps the read buffer per framebuffer, so this query answers for the framebuffer now bound
  // for reading. The window's own value can only be had by binding 0 for a moment.
  state.own_read_buffer = static_cast<GLenum>(Get(GL_READ_BUFFER));
  BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  state.window_read_buffer = static_cast<GLenum>(Get(GL_READ_BUFFER));
  // The renderer's binding goes back, so that looking at the state does not change it. The check
  // that follows confirms that rebinding the read target left the draw target alone.
  BindFramebuffer(GL_READ_FRAMEBUFFER, state.read_framebuffer);
  EXPECT_EQ(static_cast<GLuint>(Get(GL_DRAW_FRAMEBUFFER_BINDING)), state.draw_framebuffer);
  return state;
}

void Apply(const ReadState& state, const Offers& offers) {
  PixelStorei(GL_PACK_ALIGNMENT, state.alignment);
  PixelStorei(GL_PACK_ROW_LENGTH, state.row_length);
  PixelStorei(GL_PACK_SKIP_PIXELS, state.skip_pixels);
  PixelStorei(GL_PACK_SKIP_ROWS, state.skip_rows);
  if (offers.swap_and_lsb) {
    PixelStorei(GL_PACK_SWAP_BYTES, state.swap_bytes);
    PixelStorei(GL_PACK_LSB_FIRST, state.lsb_first);
  }
  if (offers.pack_invert) PixelStorei(GL_PACK_INVERT_MESA, state.pack_invert);
  if (offers.pixel_transfer) {
    for (std::size_t i = 0; i < std::size(kScalesAndBiases); ++i)
      PixelTransferf(kScalesAndBiases[i], state.scales_and_biases[i]);
    PixelTransferi(GL_MAP_COLOR, state.map_colour);
  }
  BindBuffer(GL_PIXEL_PACK_BUFFER, state.pack_buffer);
  // The window's read buffer is set while 0 is bound, and only then is the state's own read
  // framebuffer bound and given its read buffer. In the other order the last bind would leave the
  // window bound for reading.
  BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (ReadBuffer) ReadBuffer(state.window_read_buffer);
  BindFramebuffer(GL_READ_FRAMEBUFFER, state.read_framebuffer);
  // With `read_framebuffer` 0 the window's read buffer has just been set, and there is no second
  // one to set.
  if (ReadBuffer && state.read_framebuffer) ReadBuffer(state.own_read_buffer);
  BindFramebuffer(GL_DRAW_FRAMEBUFFER, state.draw_framebuffer);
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
  // A new framebuffer draws to its first attachment only, so without this call the clear would
  // leave the second one undefined. White matches none of the colours that `Drawn` returns.
  if (DrawBuffers) DrawBuffers(2, both);
  ClearColor(1, 1, 1, 1);
  Clear(testing::GL_COLOR_BUFFER_BIT);
  BindFramebuffer(GL_FRAMEBUFFER, 0);
  return framebuffer;
}

/// Every setting drawn at random, from values that a renderer uses and that make a careless read go astray.
ReadState RandomState(std::mt19937& random, GLuint pack_buffer, GLuint framebuffer, const Offers& offers) {
  // Repeating a value in the list gives it more weight: {0, 0, 1} yields 1 in about a third of the
  // draws.
  const auto pick = [&](std::initializer_list<GLint> values) {
    return values.begin()[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
  };
  const auto pick_float = [&](std::initializer_list<GLfloat> values) {
    return values.begin()[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
  };
  // Reading and drawing are drawn separately, so all four combinations of window and offscreen can
  // occur, including a draw framebuffer that differs from the read one.
  const bool reads_offscreen = pick({0, 1});
  const bool draws_offscreen = pick({0, 1});
  // Without the read-buffer and draw-buffers entry points, the renderer keeps the first attachment and the back buffer.
  const bool read_buffer = ReadBuffer && DrawBuffers;
  const GLenum window_read_buffer = read_buffer ? static_cast<GLenum>(pick({GL_BACK, GL_NONE})) : GL_BACK;
  // A braced list is evaluated from left to right, so the picks use the generator in a fixed
  // order. Moving one changes every state after it.
  ReadState state{pick({1, 2, 4, 8}),
                  pick({0, 1024, kWidth + 3}),
                  pick({0, 3, 200}),
                  pick({0, 2, 100}),
                  static_cast<GLuint>(pick({0, static_cast<GLint>(pack_buffer)})),
                  draws_offscreen ? framebuffer : 0,
                  reads_offscreen ? framebuffer : 0,
                  !reads_offscreen ? window_read_buffer
                  : read_buffer    ? static_cast<GLenum>(pick({GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}))
                                   : GL_COLOR_ATTACHMENT0,
                  window_read_buffer,
                  offers.swap_and_lsb ? pick({0, 1}) : 0,
                  offers.swap_and_lsb ? pick({0, 1}) : 0,
                  offers.pack_invert ? pick({0, 1}) : 0,
                  offers.pixel_transfer ? pick({0, 0, 1}) : 0,
                  {1, 1, 1, 1, 0, 0, 0, 0}};
  if (offers.pixel_transfer) {
    // These would visibly alter the pixels if they stayed in force: a full channel with scale 0.5
    // and bias 0.25 reads as 0.75, about 191 instead of 255.
    for (std::size_t i = 0; i < 4; ++i) state.scales_and_biases[i] = pick_float({1, 1, 0.5f, 0});
    for (std::size_t i = 4; i < 8; ++i) state.scales_and_biases[i] = pick_float({0, 0, 0.25f, 1});
  }
  return state;
}

/// The colour that `DrawAsymmetricPicture` gives each pixel of a frame whose first row is the top one, as B, G, R, A.
std::vector<int> Drawn(int x, int y) {
  // The two marked corners are 16 by 8 pixels and the rest is red. Pixel (0, kHeight - 1) is blue
  // here but would be red in a frame delivered upside down, and swapping the B and R channels
  // would turn the red ground blue.
  const bool bottom_left = x < 16 && y >= kHeight - 8;
  const bool top_right = x >= kWidth - 16 && y < 8;
  if (bottom_left) return {255, 0, 0, 255};
  if (top_right) return {0, 255, 0, 255};
  return {0, 0, 255, 255};
}

/// The manager lives as long as the process: a test that stopped half-way leaves no context to the next.
class Capture : public ::testing::TestWithParam<Kind> {
 protected:
  // This also runs after a failed `ASSERT_*` has left the test body early, when the `DestroyAll`
  // at its end was not reached.
  void TearDown() override {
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
  BufferData(GL_PIXEL_PACK_BUFFER, 1 << 20, nullptr, GL_STREAM_READ);
  const GLuint framebuffer = WhiteFramebuffer();
  ASSERT_EQ(GetError(), 0u);
  HookBindAPI(true);  // The capture's own binds go through the hooks, and must leave the cache right.
  const GLStatesCache& cache = *manager->CurrentThreadContextStatesCache();

  Offers offers;
  offers.swap_and_lsb = GetParam().interface == GLInterface::GL;
  offers.pixel_transfer = GetParam().profile == GLProfile::Compat;
  offers.pack_invert = HasExtension("GL_MESA_pack_invert");

  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937 random(19);
  for (int round = 0; round < 32; ++round) {
    // The renderer draws the frame into the window, then leaves whatever it likes bound.
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawAsymmetricPicture();
    const ReadState left = RandomState(random, pack_buffer, framebuffer, offers);
    Apply(left, offers);
    // Confirms that GL really took the state; otherwise the same comparison after `Present` would
    // prove nothing.
    ASSERT_EQ(ReadBack(offers), left);
    ASSERT_EQ(GetError(), 0u) << left;

    // A new keeper each round means that exactly one frame must come from this one `Present`.
    const auto keeper = std::make_shared<Keeper>();
    manager->SetCapture(keeper);
    EXPECT_TRUE(manager->Present());
    ASSERT_EQ(keeper->frames.size(), 1u);
    image::Surface& frame = *keeper->frames[0];
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (Pixel(frame, x, y) == Drawn(x, y)) continue;
        // All wrong pixels are counted but only the first is described, so a wholly wrong frame
        // does not flood the log.
        if (++wrong == 1)
          ADD_FAILURE() << "pixel " << x << ", " << y << " is " << ::testing::PrintToString(Pixel(frame, x, y)) << "; "
                        << left;
      }
    }
    EXPECT_EQ(wrong, 0) << left;
    // Asked before `ReadBack` issues its own calls, so that an error seen here comes from
    // presenting or capturing.
    EXPECT_EQ(GetError(), 0u) << left;
    EXPECT_EQ(ReadBack(offers), left);
    // GL's own answers were compared above; these three compare what the cache believes, which
    // must agree with the same bindings.
    EXPECT_EQ(cache.pixel_pack_buffer, left.pack_buffer);
    EXPECT_EQ(cache.read_framebuffer, left.read_framebuffer);
    EXPECT_EQ(cache.draw_framebuffer, left.draw_framebuffer);
  }
  HookBindAPI(false);
  EXPECT_TRUE(manager->DestroyAll());
}

// The kinds cover the combinations of `Offers`: core has swap and LSB order, compatibility adds
// pixel transfer, and the two GLES kinds have neither. The names become test name suffixes, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Kinds, Capture,
                         ::testing::Values(Kind{"WglCore", GLInterface::GL, GLProfile::Core, 0},
                                           Kind{"WglCompatibility", GLInterface::GL, GLProfile::Compat, 0},
                                           Kind{"Es2", GLInterface::GLES, GLProfile::None, 200},
                                           Kind{"Es3", GLInterface::GLES, GLProfile::None, 300}),
                         [](const auto& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace halvo::gl
