#include <memory>
#include <mutex>

#include "window_system.h"

// After our headers, and with its own idea of BOOL and BYTE out of the way.
#define BOOL X11_BOOL
#define BYTE X11_BYTE
#include <X11/Xlibint.h>
#undef BOOL
#undef BYTE

namespace halvo::platform {
namespace {

struct XDeleter {
  void operator()(void* data) const { XFree(data); }
};

HWND ToHandle(Window window) { return reinterpret_cast<HWND>(window); }
Window ToWindow(HWND handle) { return reinterpret_cast<Window>(handle); }

class X11WindowSystem final : public WindowSystem {
 public:
  explicit X11WindowSystem(Display* display) : display_(display) {
    // Any window of another process may vanish between two requests, and Xlib's answer to an error is exit().
    // Unlike XSetErrorHandler, this concerns our connection alone.
    for (const int error : {BadWindow, BadDrawable}) {
      XESetWireToError(display_, error, [](Display*, XErrorEvent*, xError*) { return False; });
    }
  }

  std::vector<HWND> TopLevelWindows() override {
    std::vector<HWND> windows;
    for (const Window child : Children(DefaultRootWindow(display_))) {
      windows.push_back(ToHandle(FindManaged(child).value_or(child)));
    }
    return windows;
  }

  bool Exists(HWND window) override {
    XWindowAttributes ignored;
    return XGetWindowAttributes(display_, ToWindow(window), &ignored) != 0;
  }

  std::optional<std::uint32_t> NumberProperty(HWND window, const char* name) override {
    const Atom property = XInternAtom(display_, name, /*only_if_exists=*/True);
    if (property == None) return std::nullopt;
    Atom type;
    int bits = 0;
    unsigned long count = 0, unread;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, ToWindow(window), property, 0, 1, False, AnyPropertyType, &type, &bits, &count,
                       &unread, &data);
    const std::unique_ptr<unsigned char, XDeleter> owner(data);
    if (!data || bits != 32 || count == 0) return std::nullopt;
    return static_cast<std::uint32_t>(*reinterpret_cast<const long*>(data));  // Xlib widens 32-bit items.
  }

 private:
  std::vector<Window> Children(Window window) {
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return {};
    const std::unique_ptr<Window, XDeleter> owner(children);
    return {children, children + count};
  }

  /// A window manager puts frames around a top-level window, and marks the window itself with WM_STATE.
  std::optional<Window> FindManaged(Window window) {
    if (NumberProperty(ToHandle(window), "WM_STATE")) return window;
    for (const Window child : Children(window)) {
      if (const auto managed = FindManaged(child)) return managed;
    }
    return std::nullopt;
  }

  Display* const display_;
};

}  // namespace
}  // namespace halvo::platform

halvo::platform::WindowSystem* OpenWindowSystem() {
  static std::mutex mutex;
  static halvo::platform::WindowSystem* system = nullptr;

  const std::lock_guard lock(mutex);
  if (system) return system;
  XInitThreads();
  if (Display* display = XOpenDisplay(nullptr)) system = new halvo::platform::X11WindowSystem(display);
  return system;
}
