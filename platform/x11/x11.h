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

/// Records the errors of requests on this connection instead of letting Xlib end the process, and gives the code of
/// the last one that the calling thread saw since the previous call (0 for none).
void CatchErrors(Display* display);
int TakeError(Display* display);

}  // namespace halvo::platform::x11
