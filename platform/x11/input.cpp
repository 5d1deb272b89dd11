/*
 * Turns X events into the Windows messages that stand for them, appending to the caller's list.
 * TranslateEvent picks by event type and leaves keys and buttons to helpers, which share the
 * mapping of modifier and button state. An event may yield no message at all: an unknown key, a
 * move without a new size, or a wheel release. Nothing is kept here between events except two
 * atoms; the last seen size belongs to the caller.
 */
#include <X11/keysym.h>

#include <iterator>
#include <utility>

#include "x11.h"

namespace halvo::platform::x11 {
namespace {

// Left and right modifiers share one code, as WM_KEYDOWN reports them on Windows.
constexpr std::pair<KeySym, WPARAM> kVirtualKeys[] = {
    {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB},           {XK_Return, VK_RETURN},     {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},  {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},     {XK_Escape, VK_ESCAPE},     {XK_space, VK_SPACE},       {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},      {XK_End, VK_END},           {XK_Home, VK_HOME},         {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},          {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},         {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
};

/// 0 for a key that Windows has no code for.
WPARAM VirtualKey(KeySym symbol) {
  // Both cases give the capital's code, which is the virtual key of a letter: XK_c gives 'A' + 2 =
  // 'C'.
  if (symbol >= XK_a && symbol <= XK_z) return 'A' + (symbol - XK_a);
  if (symbol >= XK_A && symbol <= XK_Z) return 'A' + (symbol - XK_A);
  if (symbol >= XK_0 && symbol <= XK_9) return '0' + (symbol - XK_0);
  if (symbol >= XK_F1 && symbol <= XK_F24) return VK_F1 + (symbol - XK_F1);
  for (const auto& [key, code] : kVirtualKeys) {
    if (key == symbol) return code;
  }
  return 0;
}

WPARAM MouseKeys(unsigned state) {
  WPARAM keys = 0;
  if (state & Button1Mask) keys |= MK_LBUTTON;
  if (state & Button2Mask) keys |= MK_MBUTTON;
  if (state & Button3Mask) keys |= MK_RBUTTON;
  if (state & ShiftMask) keys |= MK_SHIFT;
  if (state & ControlMask) keys |= MK_CONTROL;
  return keys;
}

// Looks the key up without its modifiers (index 0), so Shift+1 is still the key '1'. A key without
// a code yields no message, not even its character.
void TranslateKey(XKeyEvent& key, std::vector<WindowEvent>& events) {
  const WPARAM code = VirtualKey(XLookupKeysym(&key, 0));
  if (!code) return;
  // A repeat count of 1 and the scan code; a release also marks the key as down before and going up.
  const DWORD scan = (key.keycode - 8) & 0xFF;
  // X keycodes start 8 above the scan codes: keycode 38 gives scan code 30, and a press then has
  // the lParam 1 + 30 * 65536 = 1966081.
  if (key.type == KeyPress) {
    char text[8] = {};
    // Unlike the lookup above, this one applies Shift and Control, so one key code can come with
    // 'a' or 'A'. Keys that give no text leave the character 0.
    const int length = XLookupString(&key, text, sizeof text, nullptr, nullptr);
    const char16_t character = length == 1 ? static_cast<unsigned char>(text[0]) : 0;  // Latin-1 is UTF-16's start.
    events.push_back({ToHandle(key.window), WM_KEYDOWN, code, static_cast<LPARAM>(1 | scan << 16), character});
  } else {
    events.push_back({ToHandle(key.window), WM_KEYUP, code, static_cast<LPARAM>(1 | scan << 16 | 3u << 30), 0});
  }
}

void TranslateButton(XButtonEvent& button, std::vector<WindowEvent>& events) {
  const bool press = button.type == ButtonPress;
  const HWND window = ToHandle(button.window);
  if (button.button == Button4 || button.button == Button5) {
    // X reports a wheel notch as a press and a release of button 4 or 5; counting both would
    // scroll twice.
    if (!press) return;
    const int delta = button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    // The wheel message carries screen coordinates, the other mouse messages client ones.
    events.push_back({window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys(button.state)), delta),
                      MAKELPARAM(button.x_root, button.y_root), 0});
    return;
  }
  static constexpr struct {
    unsigned button;
    UINT down, up;
    WPARAM key;
  } kButtons[] = {{Button1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                  {Button2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                  {Button3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
  for (const auto& entry : kButtons) {
    if (entry.button != button.button) continue;
    // X gives the state before the event, Windows after it.
    const WPARAM keys = press ? MouseKeys(button.state) | entry.key : MouseKeys(button.state) & ~entry.key;
    // With Shift held, a left press gives MK_SHIFT | MK_LBUTTON and its release MK_SHIFT alone.
    events.push_back({window, press ? entry.down : entry.up, keys, MAKELPARAM(button.x, button.y), 0});
  }
}

}  // namespace

// The width and height are read and written: they must be the window's own record, or each
// configure event would count as a resize.
void TranslateEvent(Display* display, XEvent& event, int& width, int& height, std::vector<WindowEvent>& events) {
  const HWND window = ToHandle(event.xany.window);
  switch (event.type) {
    case ClientMessage: {
      // Looked up once per process, which relies on there being a single display connection.
      static const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
      static const Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
      if (event.xclient.message_type == protocols && static_cast<Atom>(event.xclient.data.l[0]) == close) {
        events.push_back({window, WM_CLOSE, 0, 0, 0});
      }
      break;
    }
    case ConfigureNotify:
      // A move also arrives as a configure event, and must not become a WM_SIZE.
      if (event.xconfigure.width == width && event.xconfigure.height == height) break;
      width = event.xconfigure.width;
      height = event.xconfigure.height;
      events.push_back({window, WM_SIZE, 0, MAKELPARAM(width, height), 0});
      break;
    case Expose:
      // The count tells how many expose events still follow, so a batch of them gives one
      // WM_PAINT.
      if (event.xexpose.count == 0) events.push_back({window, WM_PAINT, 0, 0, 0});
      break;
    case KeyPress:
    case KeyRelease: TranslateKey(event.xkey, events); break;
    case ButtonPress:
    case ButtonRelease: TranslateButton(event.xbutton, events); break;
    case MotionNotify:
      events.push_back(
          {window, WM_MOUSEMOVE, MouseKeys(event.xmotion.state), MAKELPARAM(event.xmotion.x, event.xmotion.y), 0});
      break;
    default: break;
  }
}

}  // namespace halvo::platform::x11
