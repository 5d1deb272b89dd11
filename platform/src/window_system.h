// The contract between the window calls of platform/ and the library that talks to the display (x11/).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"

namespace halvo::platform {

/// Input of a window, already in the form of its Windows message.
struct WindowEvent {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  char16_t character;  ///< What a WM_KEYDOWN types, 0 for none.
};

/// A configuration of the display that GL can draw to a window with.
struct PixelFormat {
  BYTE color_bits, red_bits, green_bits, blue_bits, alpha_bits, depth_bits, stencil_bits, samples;
  bool double_buffer;
};

/// What a new GL context should be. The numbers are those of WGL_ARB_create_context, which GLX shares.
struct ContextRequest {
  int format = 0;               ///< From 1.
  void* share = nullptr;        ///< A context whose objects the new one shares.
  std::vector<int> attributes;  ///< Pairs; empty for a plain context.
};

/// One connection to the display, kept until the process ends. Thread-safe.
class WindowSystem {
 public:
  virtual std::vector<HWND> TopLevelWindows() = 0;
  virtual bool Exists(HWND window) = 0;
  virtual std::optional<std::uint32_t> NumberProperty(HWND window, const char* name) = 0;

  /// A top-level window with the client size given, not yet shown. Null on failure.
  virtual HWND CreateWindow(int x, int y, int width, int height, const std::string& title, bool resizable) = 0;
  virtual void DestroyWindow(HWND window) = 0;
  virtual void ShowWindow(HWND window, bool show) = 0;
  virtual bool ClientSize(HWND window, int* width, int* height) = 0;
  /// Appends the input that has arrived for every window of this connection.
  virtual void TakeEvents(std::vector<WindowEvent>& events) = 0;
  virtual void* NativeDisplay() = 0;

  /// Numbered from 1 by their place.
  virtual const std::vector<PixelFormat>& PixelFormats() = 0;
  /// Gives the window's client area a drawing surface of that format.
  virtual bool SetPixelFormat(HWND window, int format) = 0;
  virtual void* CreateContext(const ContextRequest& request) = 0;
  virtual void DeleteContext(void* context) = 0;
  /// A null window and context release the calling thread's context.
  virtual bool MakeCurrent(HWND window, void* context) = 0;
  virtual bool SwapBuffers(HWND window) = 0;
  virtual void (*ProcAddress(const char* name))() = 0;
  virtual const std::string& GLExtensions() = 0;
  /// False where the display cannot change it.
  virtual bool CanSetSwapInterval() = 0;
  virtual bool SetSwapInterval(HWND window, int interval) = 0;

 protected:
  ~WindowSystem() = default;
};

/// Loads the display library and connects on the first call. Null without a display, or without the X libraries.
WindowSystem* Windows();

}  // namespace halvo::platform

/// The library's one export. Null while no display can be opened. `report_lost` is given the line that says the
/// connection is gone, before the process ends; it is kept from the first call on.
extern "C" __attribute__((visibility("default"))) halvo::platform::WindowSystem* OpenWindowSystem(
    void (*report_lost)(const char* message));
