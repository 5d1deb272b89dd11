// A window for the context manager's tests, on the display of the process, and what they draw into it.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "contexts.h"
#include "hvgl/context.h"
#include "hvgl/entry_points.h"
#include "hvimage/surface.h"
#include "platform/window.h"

namespace halvo::gl::testing {

inline constexpr GLenum GL_COLOR_BUFFER_BIT = 0x4000;
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
inline constexpr int kWidth = 64, kHeight = 32;

/// A shown window of the test's own, on the display of the process.
class ManagedWindow {
 public:
  ManagedWindow() {
    StartDisplay();
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"ContextTest";
    RegisterClassExW(&window_class);
    handle_ = CreateWindowExW(0, L"ContextTest", L"GL", 0, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(handle_, SW_SHOW);
  }
  ~ManagedWindow() { DestroyWindow(handle_); }

  HWND Handle() const { return handle_; }

 private:
  HWND handle_ = nullptr;
};

/// Keeps the one frame that it is given.
class Keeper final : public ICapture {
 public:
  void OnCapture(std::shared_ptr<image::Surface> frame) override { frames.push_back(std::move(frame)); }
  std::vector<std::shared_ptr<image::Surface>> frames;
};

struct Kind {
  const char* name;
  GLInterface interface;
  GLProfile profile;
  std::uint32_t version;
};

inline std::ostream& operator<<(std::ostream& out, const Kind& kind) { return out << kind.name; }

inline GLContextConfig ConfigFor(const Kind& kind, HWND window) {
  GLContextConfig config;
  config.interface = kind.interface;
  config.profile = kind.profile;
  config.version = kind.version;
  config.window = window;
  config.color = kind.interface == GLInterface::GL ? 24 : 8;
  config.green_size = config.blue_size = 8;
  config.depth_bits = 24;
  config.stencil_bits = 8;
  return config;
}

/// Red, with a blue block at GL's origin (the bottom left) and a green one at the top right: no flip or mirror of it
/// looks the same.
inline void DrawAsymmetricPicture() {
  ClearColor(1, 0, 0, 1);
  Clear(GL_COLOR_BUFFER_BIT);
  Enable(GL_SCISSOR_TEST);
  const struct {
    GLint x, y;
    GLfloat red, green, blue;
  } blocks[] = {{0, 0, 0, 0, 1}, {kWidth - 16, kHeight - 8, 0, 1, 0}};
  for (const auto& block : blocks) {
    Scissor(block.x, block.y, 16, 8);
    ClearColor(block.red, block.green, block.blue, 1);
    Clear(GL_COLOR_BUFFER_BIT);
  }
  Disable(GL_SCISSOR_TEST);
}

/// B, G, R and A of a pixel of an A8R8G8B8 frame, whose first row is the top one.
inline std::vector<int> Pixel(image::Surface& frame, int x, int y) {
  const auto* const row = reinterpret_cast<const unsigned char*>(frame.Buffer()) + y * frame.BytesPerRow();
  return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
}

}  // namespace halvo::gl::testing
