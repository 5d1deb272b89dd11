// Windows, which are the X server's. The first call loads the X11 code and connects to the display, so a program that
// makes none needs neither. Without a display there are no windows, and creating one fails. Thread-safe.
//
// A window belongs to the thread that created it: only that thread receives its messages and may destroy it. The
// window manager draws the frame outside the X window, so a window's outer rectangle is its client rectangle.
#pragma once

#include "platform/types.h"

using WPARAM = std::uintptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using HCURSOR = struct CursorHandle*;
using HICON = struct IconHandle*;
using HBRUSH = struct BrushHandle*;
using HMENU = struct MenuHandle*;
using HDC = struct DeviceContextHandle*;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// False ends the enumeration.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM parameter);

struct RECT {
  LONG left, top, right, bottom;
};

struct POINT {
  LONG x, y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const wchar_t* lpszMenuName;
  const wchar_t* lpszClassName;
  HICON hIconSm;
};

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
  HICON hIconSm;
};

// Messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;

// The key and button states in a mouse message's WPARAM.
inline constexpr WPARAM MK_LBUTTON = 0x01;
inline constexpr WPARAM MK_RBUTTON = 0x02;
inline constexpr WPARAM MK_SHIFT = 0x04;
inline constexpr WPARAM MK_CONTROL = 0x08;
inline constexpr WPARAM MK_MBUTTON = 0x10;
inline constexpr int WHEEL_DELTA = 120;

// Virtual keys beside '0' to '9' and 'A' to 'Z', which are their characters.
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_F1 = 0x70;

// Styles. A window without WS_THICKFRAME keeps its size.
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

inline constexpr int GWLP_HINSTANCE = -6;

inline const wchar_t* const IDC_ARROW = reinterpret_cast<const wchar_t*>(32512);

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;

constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(
      static_cast<DWORD>(static_cast<WORD>(low) | static_cast<DWORD>(static_cast<WORD>(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high) {
  return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(low, high)));
}

/// A class is known by its name and instance. Gives 0 when that pair is taken.
PLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* window_class);
PLATFORM_API ATOM RegisterClassExA(const WNDCLASSEXA* window_class);
/// Fails while a window of the class exists.
PLATFORM_API BOOL UnregisterClassW(const wchar_t* name, HINSTANCE instance);
PLATFORM_API BOOL UnregisterClassA(const char* name, HINSTANCE instance);

/// Sends WM_NCCREATE, WM_CREATE and WM_SIZE before it returns. Parents, menus and creation data are not supported.
/// Null without a display.
PLATFORM_API HWND CreateWindowExW(DWORD extended_style, const wchar_t* class_name, const wchar_t* title, DWORD style,
                                  int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  void* parameter);
PLATFORM_API HWND CreateWindowExA(DWORD extended_style, const char* class_name, const char* title, DWORD style, int x,
                                  int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  void* parameter);
/// Sends WM_DESTROY and WM_NCDESTROY. Only the window's own thread may destroy it.
PLATFORM_API BOOL DestroyWindow(HWND window);
/// Gives whether the window was visible before.
PLATFORM_API BOOL ShowWindow(HWND window, int command);
PLATFORM_API BOOL UpdateWindow(HWND window);
/// WM_CLOSE destroys the window; WM_NCCREATE gives TRUE; everything else 0.
PLATFORM_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
PLATFORM_API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// Only GWLP_HINSTANCE.
PLATFORM_API std::intptr_t GetWindowLongPtrA(HWND window, int index);

/// The rectangle that a window of that style needs around the client rectangle: the same one, since the frame is
/// outside the X window.
PLATFORM_API BOOL AdjustWindowRectEx(RECT* rectangle, DWORD style, BOOL menu, DWORD extended_style);
PLATFORM_API BOOL GetClientRect(HWND window, RECT* rectangle);
PLATFORM_API BOOL OffsetRect(RECT* rectangle, int dx, int dy);
/// A token for the standard cursors, which X shows by itself.
PLATFORM_API HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name);

/// Takes the calling thread's next message: posted ones first, then the quit message, then the input of its windows
/// (a close request, a size change, keys, the mouse, exposure). `first` and `last` bound the message numbers, 0 and 0
/// taking all. Never waits.
PLATFORM_API BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
/// Posts WM_CHAR after a WM_KEYDOWN that gives a character.
PLATFORM_API BOOL TranslateMessage(const MSG* message);
PLATFORM_API LRESULT DispatchMessageW(const MSG* message);
/// Asks the calling thread's loop to end.
PLATFORM_API void PostQuitMessage(int exit_code);

/// A window's own device context, the same at every call; null for a window that is not there. A null window gives
/// the screen's.
PLATFORM_API HDC GetDC(HWND window);
/// Does nothing: every window keeps its device context. Gives 1 for a device context that exists.
PLATFORM_API int ReleaseDC(HWND window, HDC dc);
PLATFORM_API HWND WindowFromDC(HDC dc);

/// Visits the top-level windows of every process, hidden ones too. False when the callback ended it.
PLATFORM_API BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter);

PLATFORM_API BOOL IsWindow(HWND window);

/// The value of the window's X property of that name if it starts with a 32-bit number; null otherwise.
PLATFORM_API HANDLE GetPropA(HWND window, const char* name);

namespace halvo::platform {

/// The display connection that the system's EGL takes as its native display, for any device context. Null without a
/// display.
PLATFORM_API void* NativeDisplay(HDC dc);

/// Takes the line that says the connection to the display is gone ("Lost the connection to the display :0."), on the
/// thread that found it; the process ends with status 1 when it returns, as it would on Windows' loss of its desktop.
/// Null, the start, writes the line to the standard error. Any thread.
using DisplayLostHandler = void (*)(const char* message);
PLATFORM_API void SetDisplayLostHandler(DisplayLostHandler handler);

}  // namespace halvo::platform
