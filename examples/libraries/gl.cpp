// Opens a window with an OpenGL ES 3 context, clears it to orange, and captures the frame that it presents. It needs
// a display.
#include <cstdio>
#include <memory>

#include "hvgl/context.h"
#include "hvgl/entry_points.h"
#include "hvimage/surface.h"
#include "platform/window.h"

using namespace halvo::gl;

namespace {

constexpr GLenum GL_COLOR_BUFFER_BIT = 0x4000;  // The library declares the GL calls, but none of GL's constants.

/// Keeps the frame that it is given.
class Keeper final : public ICapture {
 public:
  void OnCapture(std::shared_ptr<halvo::image::Surface> captured) override { frame = std::move(captured); }
  std::shared_ptr<halvo::image::Surface> frame;
};

}  // namespace

int main() {
  // Windows are made the Windows way; here they are X11 windows.
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = L"Example";
  RegisterClassExW(&window_class);
  const HWND window = CreateWindowExW(0, L"Example", L"GL", 0, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);

  // The main context is made current on this thread, and the GL calls are loaded for it.
  GLContextMgr* const contexts = GLContextMgr::Init();
  GLContextConfig config;
  config.interface = GLInterface::GLES;
  config.version = 300;
  config.window = window;
  config.color = config.green_size = config.blue_size = 8;
  if (contexts->Create(&config) == 0) return 1;

  ClearColor(1, 0.5f, 0, 1);
  Clear(GL_COLOR_BUFFER_BIT);
  const auto keeper = std::make_shared<Keeper>();
  contexts->SetCapture(keeper);  // For the next Present only.
  if (!contexts->Present() || !keeper->frame) return 1;

  // A8R8G8B8, the top row first: in memory a pixel is blue, green, red, alpha.
  const halvo::image::Surface& frame = *keeper->frame;
  const auto* pixel = reinterpret_cast<const unsigned char*>(frame.Buffer());
  std::printf("a frame of %d x %d, its first pixel blue %d, green %d, red %d, alpha %d\n", int(frame.Width()),
              int(frame.Height()), pixel[0], pixel[1], pixel[2], pixel[3]);
  contexts->DestroyAll();
  DestroyWindow(window);
}
