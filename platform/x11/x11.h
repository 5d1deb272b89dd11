// What the parts of the display library share: Xlib and GLX, behind our own names for BOOL and BYTE.
#pragma once

#include "window_system.h"

// After our headers, and with their own idea of BOOL and BYTE out of the way.
#define BOOL X11_BOOL
#define BYTE X11_BYTE
#include <GL/glx.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#undef BOOL
#undef BYTE

namespace halvo::platform::x11 {

inline HWND ToHandle(Window window) { return reinterpret_cast<HWND>(window); }
inline Window ToWindow(HWND handle) { return reinterpret_cast<Window>(handle); }

/// Turns the input of one X event into the Windows messages that stand for it. `size` is the window's client size as
/// last seen, which a configure event updates.
void TranslateEvent(Display* display, XEvent& event, int& width, int& height, std::vector<WindowEvent>& events);

/// Records the errors of requests on this connection by their serial numbers, instead of letting Xlib end the process,
/// and has a lost connection said on the standard error before the process ends, as Xlib ends it.
void CatchErrors(Display* display);
/// Where the line about a lost connection goes; null writes it to the standard error.
void SetLostReporter(void (*report)(const char* message));

/// The error of the requests made on the connection from its making to `Take`, and of those alone: an error of an
/// earlier request, or of one that another thread makes later, is not theirs. The connection's requests must not
/// interleave with another thread's meanwhile.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  /// Waits for the server to answer the requests so far, and gives the code of their first error, or 0.
  int Take();

 private:
  Display* const display_;
  const unsigned long first_;
};

}  // namespace halvo::platform::x11
