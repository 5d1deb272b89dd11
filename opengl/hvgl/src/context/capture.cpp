// Reading the presented frame back, whatever pack and framebuffer state the renderer left behind.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "gl_constants.h"
#include "hvgl/caps.h"
#include "hvgl/context.h"
#include "hvgl/entry_points.h"
#include "hvgl/interface.h"
#include "hvimage/format_literal.h"
#include "hvimage/surface.h"

namespace halvo::gl {
namespace {

using namespace glenum;

constexpr unsigned kRowAlignment = 2;  // log2 of GL_PACK_ALIGNMENT's 4
constexpr GLint kPackAlignment = 4;

GLint Query(GLenum name) {
  GLint value = 0;
  GetIntegerv(name, &value);
  return value;
}

GLfloat QueryFloat(GLenum name) {
  GLfloat value = 0;
  GetFloatv(name, &value);
  return value;
}

/// Whether the driver names the extension, in either form of the list.
bool HasExtension(const char* wanted) {
  const std::string_view name = wanted;
  if (CurrentInterface == GLInterface::GL && CurrentProfile == GLProfile::Core) {
    const GLint count = GetStringi ? Query(GL_NUM_EXTENSIONS) : 0;
    for (GLint index = 0; index < count; ++index) {
      const auto* text = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(index)));
      if (text && name == text) return true;
    }
    return false;
  }
  const auto* list = GetString ? reinterpret_cast<const char*>(GetString(GL_EXTENSIONS)) : nullptr;
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (rest.substr(0, end) == name) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

/// Whether each piece of the read state exists in the current interface and version. A query or a setting of a
/// piece that does not exist would leave a GL error behind for the renderer.
struct ReadStateKinds {
  bool row_and_skip;      ///< GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS and GL_PACK_SKIP_ROWS
  bool pack_buffer;       ///< GL_PIXEL_PACK_BUFFER
  bool read_framebuffer;  ///< GL_READ_FRAMEBUFFER apart from the draw framebuffer
  bool read_buffer;       ///< glReadBuffer
  bool swap_and_lsb;      ///< GL_PACK_SWAP_BYTES and GL_PACK_LSB_FIRST, desktop GL's
  bool pixel_transfer;    ///< the compatibility profile's scale, bias and colour maps
  bool pack_invert;       ///< GL_PACK_INVERT_MESA

  static ReadStateKinds Current() {
    if (CurrentInterface == GLInterface::GL) {
      const bool compatibility = CurrentProfile != GLProfile::Core && PixelTransferf && PixelTransferi && GetFloatv;
      return {
          true,          SupportPBO() && BindBuffer,         BlitFramebuffer != nullptr, ReadBuffer != nullptr, true,
          compatibility, HasExtension("GL_MESA_pack_invert")};
    }
    // A renderer reaches whatever the driver's version offers, also through a table loaded for an older one.
    const bool es3 = DriverESVersion() >= kES3;
    return {es3,
            es3 && BindBuffer,
            es3 || BlitFramebuffer != nullptr,
            ReadBuffer != nullptr,
            false,
            false,
            HasExtension("GL_MESA_pack_invert")};
  }

 private:
  static constexpr std::uint32_t kES3 = 300;

  /// From "OpenGL ES 3.2 ...", as 320.
  static std::uint32_t DriverESVersion() {
    const auto* text = GetString ? reinterpret_cast<const char*>(GetString(GL_VERSION)) : nullptr;
    if (!text) return CurrentVersion;
    while (*text && (*text < '0' || *text > '9')) ++text;
    return std::max(ParseGLVersion(text), CurrentVersion);
  }
};

/// The compatibility profile's pixel transfer: each colour's scale and bias, and whether the colour maps apply.
/// Every one changes the pixels that a read gives; their defaults leave them as they are.
class PixelTransferScope {
 public:
  PixelTransferScope() {
    for (std::size_t i = 0; i < kScalesAndBiases.size(); ++i) saved_[i] = QueryFloat(kScalesAndBiases[i].name);
    map_colour_ = Query(GL_MAP_COLOR);
    for (const Setting& setting : kScalesAndBiases) PixelTransferf(setting.name, setting.initial);
    PixelTransferi(GL_MAP_COLOR, GL_FALSE);
  }
  PixelTransferScope(const PixelTransferScope&) = delete;
  PixelTransferScope& operator=(const PixelTransferScope&) = delete;
  ~PixelTransferScope() {
    for (std::size_t i = 0; i < kScalesAndBiases.size(); ++i) PixelTransferf(kScalesAndBiases[i].name, saved_[i]);
    PixelTransferi(GL_MAP_COLOR, map_colour_);
  }

 private:
  struct Setting {
    GLenum name;
    GLfloat initial;
  };
  static constexpr std::array<Setting, 8> kScalesAndBiases = {{{GL_RED_SCALE, 1},
                                                               {GL_GREEN_SCALE, 1},
                                                               {GL_BLUE_SCALE, 1},
                                                               {GL_ALPHA_SCALE, 1},
                                                               {GL_RED_BIAS, 0},
                                                               {GL_GREEN_BIAS, 0},
                                                               {GL_BLUE_BIAS, 0},
                                                               {GL_ALPHA_BIAS, 0}}};
  std::array<GLfloat, kScalesAndBiases.size()> saved_ = {};
  GLint map_colour_ = GL_FALSE;
};

/// The pack state and read source of the current context: saved and set up for a tightly packed read of the window's
/// back buffer while the scope lasts, and put back when it ends. Both framebuffer bindings go to the window's for
/// the read: whether the window is double-buffered belongs to the draw framebuffer's state.
class ReadStateScope {
 public:
  ReadStateScope() : kinds_(ReadStateKinds::Current()) {
    alignment_ = Query(GL_PACK_ALIGNMENT);
    if (kinds_.row_and_skip) {
      row_length_ = Query(GL_PACK_ROW_LENGTH);
      skip_pixels_ = Query(GL_PACK_SKIP_PIXELS);
      skip_rows_ = Query(GL_PACK_SKIP_ROWS);
    }
    if (kinds_.swap_and_lsb) {
      swap_bytes_ = Query(GL_PACK_SWAP_BYTES);
      lsb_first_ = Query(GL_PACK_LSB_FIRST);
    }
    if (kinds_.pack_invert) pack_invert_ = Query(GL_PACK_INVERT_MESA);
    if (kinds_.pack_buffer) pack_buffer_ = Query(GL_PIXEL_PACK_BUFFER_BINDING);
    if (BindFramebuffer) {
      draw_framebuffer_ = Query(GL_FRAMEBUFFER_BINDING);  // the draw framebuffer where the two are apart
      if (kinds_.read_framebuffer) read_framebuffer_ = Query(GL_READ_FRAMEBUFFER_BINDING);
    }
    if (kinds_.pixel_transfer) pixel_transfer_.emplace();
    SetForWindowRead();
  }

  ReadStateScope(const ReadStateScope&) = delete;
  ReadStateScope& operator=(const ReadStateScope&) = delete;

  ~ReadStateScope() {
    if (kinds_.read_buffer) ReadBuffer(static_cast<GLenum>(window_read_buffer_));
    if (BindFramebuffer && kinds_.read_framebuffer) {
      if (draw_framebuffer_) BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_framebuffer_));
      if (read_framebuffer_) BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer_));
    } else if (BindFramebuffer && draw_framebuffer_) {
      BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(draw_framebuffer_));
    }
    if (kinds_.pack_buffer && pack_buffer_) BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer_));
    if (kinds_.row_and_skip) {
      PixelStorei(GL_PACK_ROW_LENGTH, row_length_);
      PixelStorei(GL_PACK_SKIP_PIXELS, skip_pixels_);
      PixelStorei(GL_PACK_SKIP_ROWS, skip_rows_);
    }
    if (kinds_.swap_and_lsb) {
      PixelStorei(GL_PACK_SWAP_BYTES, swap_bytes_);
      PixelStorei(GL_PACK_LSB_FIRST, lsb_first_);
    }
    if (kinds_.pack_invert) PixelStorei(GL_PACK_INVERT_MESA, pack_invert_);
    PixelStorei(GL_PACK_ALIGNMENT, alignment_);
  }

 private:
  void SetForWindowRead() {
    PixelStorei(GL_PACK_ALIGNMENT, kPackAlignment);
    if (kinds_.row_and_skip) {
      for (const GLenum name : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS}) PixelStorei(name, 0);
    }
    if (kinds_.swap_and_lsb) {
      PixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
      PixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    }
    if (kinds_.pack_invert) PixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    // A bound pack buffer would turn the destination pointer into an offset into it.
    if (kinds_.pack_buffer && pack_buffer_) BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (BindFramebuffer && (draw_framebuffer_ || read_framebuffer_)) BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The read buffer belongs to the framebuffer: the window's own may have been pointed elsewhere as well.
    if (kinds_.read_buffer) {
      window_read_buffer_ = Query(GL_READ_BUFFER);
      ReadBuffer(BackBuffer());
    }
  }

  /// The frame that the coming swap presents; a single-buffered desktop window shows its front buffer. Asked with the
  /// window's framebuffer bound for drawing, which the answer describes.
  static GLenum BackBuffer() {
    if (CurrentInterface != GLInterface::GL || !GetBooleanv) return GL_BACK;
    GLboolean double_buffered = 1;
    GetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    return double_buffered ? GL_BACK : GL_FRONT;
  }

  const ReadStateKinds kinds_;
  GLint alignment_ = kPackAlignment, row_length_ = 0, skip_pixels_ = 0, skip_rows_ = 0;
  GLint swap_bytes_ = 0, lsb_first_ = 0, pack_invert_ = 0;
  GLint pack_buffer_ = 0, draw_framebuffer_ = 0, read_framebuffer_ = 0, window_read_buffer_ = 0;
  std::optional<PixelTransferScope> pixel_transfer_;
};

}  // namespace

void GLContextMgr::CaptureFrame(unsigned width, unsigned height) {
  using namespace image::literals;
  const std::shared_ptr<ICapture> capture = std::exchange(capture_, nullptr);
  if (!capture || CurrentInterface == GLInterface::None || !Finish || !PixelStorei || !ReadPixels || !GetIntegerv) {
    return;
  }
  Finish();
  if (!width || !height) return;
  const auto frame = std::make_shared<image::Surface>(width, height, "A8B8G8R8"_format, kRowAlignment);
  {
    const ReadStateScope window_read;
    ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
               frame->Buffer());
  }
  frame->FlipVertical();  // GL's rows start at the bottom.
  frame->Convert("A8R8G8B8"_format);
  capture->OnCapture(frame);
}

}  // namespace halvo::gl
