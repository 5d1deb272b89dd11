// Reading the presented frame back, whatever pack and framebuffer state the renderer left behind.
#include <algorithm>
#include <cstdint>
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

/// Whether each piece of the read state exists in the current interface and version. A query or a setting of a
/// piece that does not exist would leave a GL error behind for the renderer.
struct ReadStateKinds {
  bool row_and_skip;      ///< GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS and GL_PACK_SKIP_ROWS
  bool pack_buffer;       ///< GL_PIXEL_PACK_BUFFER
  bool read_framebuffer;  ///< GL_READ_FRAMEBUFFER apart from the draw framebuffer
  bool read_buffer;       ///< glReadBuffer

  static ReadStateKinds Current() {
    if (CurrentInterface == GLInterface::GL) {
      return {true, SupportPBO() && BindBuffer, BlitFramebuffer != nullptr, ReadBuffer != nullptr};
    }
    // A renderer reaches whatever the driver's version offers, also through a table loaded for an older one.
    const bool es3 = DriverESVersion() >= kES3;
    return {es3, es3 && BindBuffer, es3 || BlitFramebuffer != nullptr, ReadBuffer != nullptr};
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

/// The pack state and read source of the current context: saved and set up for a tightly packed read of the window's
/// back buffer while the scope lasts, and put back when it ends.
class ReadStateScope {
 public:
  ReadStateScope() : kinds_(ReadStateKinds::Current()) {
    alignment_ = Query(GL_PACK_ALIGNMENT);
    if (kinds_.row_and_skip) {
      row_length_ = Query(GL_PACK_ROW_LENGTH);
      skip_pixels_ = Query(GL_PACK_SKIP_PIXELS);
      skip_rows_ = Query(GL_PACK_SKIP_ROWS);
    }
    if (kinds_.pack_buffer) pack_buffer_ = Query(GL_PIXEL_PACK_BUFFER_BINDING);
    if (BindFramebuffer) {
      framebuffer_ = Query(kinds_.read_framebuffer ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING);
    }
    SetForWindowRead();
  }

  ReadStateScope(const ReadStateScope&) = delete;
  ReadStateScope& operator=(const ReadStateScope&) = delete;

  ~ReadStateScope() {
    if (kinds_.read_buffer) ReadBuffer(static_cast<GLenum>(window_read_buffer_));
    if (BindFramebuffer && framebuffer_) BindFramebuffer(FramebufferTarget(), static_cast<GLuint>(framebuffer_));
    if (kinds_.pack_buffer && pack_buffer_) BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer_));
    if (kinds_.row_and_skip) {
      PixelStorei(GL_PACK_ROW_LENGTH, row_length_);
      PixelStorei(GL_PACK_SKIP_PIXELS, skip_pixels_);
      PixelStorei(GL_PACK_SKIP_ROWS, skip_rows_);
    }
    PixelStorei(GL_PACK_ALIGNMENT, alignment_);
  }

 private:
  void SetForWindowRead() {
    PixelStorei(GL_PACK_ALIGNMENT, kPackAlignment);
    if (kinds_.row_and_skip) {
      for (const GLenum name : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS}) PixelStorei(name, 0);
    }
    // A bound pack buffer would turn the destination pointer into an offset into it.
    if (kinds_.pack_buffer && pack_buffer_) BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (BindFramebuffer && framebuffer_) BindFramebuffer(FramebufferTarget(), 0);
    // The read buffer belongs to the framebuffer: the window's own may have been pointed elsewhere as well.
    if (kinds_.read_buffer) {
      window_read_buffer_ = Query(GL_READ_BUFFER);
      ReadBuffer(BackBuffer());
    }
  }

  GLenum FramebufferTarget() const { return kinds_.read_framebuffer ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER; }

  /// The frame that the coming swap presents; a single-buffered desktop window shows its front buffer.
  static GLenum BackBuffer() {
    if (CurrentInterface != GLInterface::GL || !GetBooleanv) return GL_BACK;
    GLboolean double_buffered = 1;
    GetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    return double_buffered ? GL_BACK : GL_FRONT;
  }

  const ReadStateKinds kinds_;
  GLint alignment_ = kPackAlignment, row_length_ = 0, skip_pixels_ = 0, skip_rows_ = 0;
  GLint pack_buffer_ = 0, framebuffer_ = 0, window_read_buffer_ = 0;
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
