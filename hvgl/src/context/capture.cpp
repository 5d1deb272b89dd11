#include <utility>

#include "gl_constants.h"
#include "hvgl/context.h"
#include "hvgl/entry_points.h"
#include "hvimage/format_literal.h"
#include "hvimage/surface.h"

namespace halvo::gl {
namespace {

using namespace glenum;

constexpr unsigned kRowAlignment = 2;  // log2 of GL_PACK_ALIGNMENT's 4

}  // namespace

void GLContextMgr::CaptureFrame(unsigned width, unsigned height) {
  using namespace image::literals;
  const std::shared_ptr<ICapture> capture = std::exchange(capture_, nullptr);
  if (!capture || CurrentInterface == GLInterface::None || !Finish || !PixelStorei || !ReadPixels) return;
  Finish();
  if (!width || !height) return;
  const auto frame = std::make_shared<image::Surface>(width, height, "A8B8G8R8"_format, kRowAlignment);
  PixelStorei(GL_PACK_ALIGNMENT, 4);
  ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
             frame->Buffer());
  frame->FlipVertical();  // GL's rows start at the bottom.
  frame->Convert("A8R8G8B8"_format);
  capture->OnCapture(frame);
}

}  // namespace halvo::gl
