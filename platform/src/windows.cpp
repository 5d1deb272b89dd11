// Window classes, windows, their device contexts and the threads' message queues. The display library makes the X
// windows and turns their input into messages; everything that Windows keeps per process is kept here.
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "failure.h"
#include "platform/process.h"
#include "platform/window.h"
#include "transcode/transcode.h"
#include "window_registry.h"
#include "window_system.h"

using namespace halvo::platform;

namespace {

constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr ATOM kFirstAtom = 0xC000;  // Where Windows numbers the classes that programs register.

/// Class names are compared as Windows does, without regard to ASCII case.
bool SameName(std::wstring_view a, std::wstring_view b) {
  const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
  // Only A to Z are folded. Both ends are given, so names of different length are unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

std::wstring Text(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }
std::wstring Widen(const char* text) { return text ? halvo::transcode::ToUtf16(text) : std::wstring(); }

// One registration. Its windows remember it by `atom`, and `windows` counts those still alive,
// which holds off UnregisterClass until it is back at 0.
struct WindowClass {
  std::wstring name;
  HINSTANCE instance;
  WNDPROC procedure;
  ATOM atom;
  int windows = 0;
};

// Its address is the HDC. A window owns one for its whole life, so GetDC gives the same handle
// each time and ReleaseDC has nothing to free.
struct DeviceContext {
  HWND window;
  int pixel_format = 0;
};

// `thread` is the one that created the window: its queue gets the input, and it alone may destroy
// the window.
struct WindowRecord {
  WNDPROC procedure;
  HINSTANCE instance;
  ATOM atom;
  DWORD thread;
  std::unique_ptr<DeviceContext> dc;
  bool visible = false;
  // Set once DestroyWindow has begun, so a second call from inside WM_DESTROY fails instead of
  // destroying twice.
  bool destroying = false;
};

struct QueuedMessage {
  MSG message;
  char16_t character;  ///< What a WM_KEYDOWN types.
};

/// One thread's messages. Other threads add the input of its windows.
struct MessageQueue {
  std::mutex mutex;
  // `posted` holds what TranslateMessage adds and `input` what the display delivers. PeekMessageW
  // looks through `posted` first.
  std::deque<QueuedMessage> posted, input;
  std::vector<HWND> destroyed;  ///< Windows that the display destroyed, for their thread to destroy here as well.
  bool quit = false;
  int exit_code = 0;
};

// Window procedures are called without the registry's mutex, because they call back into functions
// that lock it. Where a queue's mutex is needed at the same time, the registry's is taken first;
// the reverse order could deadlock.
class Registry {
 public:
  static Registry& Instance() {
    static Registry* const registry = new Registry;  // Windows may outlive static destruction.
    return *registry;
  }

  std::mutex mutex;
  std::vector<WindowClass> classes;
  std::map<HWND, WindowRecord> windows;
  std::map<DWORD, std::shared_ptr<MessageQueue>> queues;
  DeviceContext screen{nullptr};
  ATOM next_atom = kFirstAtom;

  /// Under the mutex.
  WindowClass* FindClass(std::wstring_view name, HINSTANCE instance) {
    // The pointer is good only until `classes` changes, since the vector may move its elements.
    for (WindowClass& known : classes) {
      if (known.instance == instance && SameName(known.name, name)) return &known;
    }
    return nullptr;
  }

  /// Under the mutex.
  MessageQueue& QueueOf(DWORD thread) {
    // The lookup adds an empty entry for a thread not seen before, which is filled at once. So
    // input can be queued before its thread first peeks.
    std::shared_ptr<MessageQueue>& queue = queues[thread];
    if (!queue) queue = std::make_shared<MessageQueue>();
    return *queue;
  }

  // The shared pointer lets the caller go on with the queue after the registry's mutex is
  // released, and lock the queue alone.
  std::shared_ptr<MessageQueue> OwnQueue() {
    const std::lock_guard lock(mutex);
    QueueOf(GetCurrentThreadId());
    return queues[GetCurrentThreadId()];
  }

  /// Null for a window that is not there.
  WNDPROC ProcedureOf(HWND window) {
    const std::lock_guard lock(mutex);
    const auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second.procedure;
  }

  /// Hands each event to the queue of the thread that owns its window.
  void Deliver(const std::vector<WindowEvent>& events) {
    const std::lock_guard lock(mutex);
    for (const WindowEvent& event : events) {
      const auto found = windows.find(event.window);
      if (found == windows.end()) continue;
      MessageQueue& queue = QueueOf(found->second.thread);
      const std::lock_guard queue_lock(queue.mutex);
      // The owning thread has to run DestroyWindow, which sends WM_DESTROY itself, so the handle
      // is set aside instead of being queued as a message.
      if (event.message == WM_DESTROY) {
        queue.destroyed.push_back(event.window);
        continue;
      }
      queue.input.push_back({{event.window, event.message, event.wparam, event.lparam, 0, {0, 0}}, event.character});
    }
  }
};

// The procedure is looked up under the mutex but called without it, so it may create, show or
// destroy windows itself. For a window that is gone the answer is 0.
LRESULT Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC procedure = Registry::Instance().ProcedureOf(window);
  return procedure ? procedure(window, message, wparam, lparam) : 0;
}

ATOM RegisterClass(std::wstring name, HINSTANCE instance, WNDPROC procedure) {
  if (name.empty() || !procedure) return Fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  Registry& registry = Registry::Instance();
  const std::lock_guard lock(registry.mutex);
  // Another instance may use the same name; within one instance it must be unique.
  if (registry.FindClass(name, instance)) return Fail<ATOM>(ERROR_CLASS_ALREADY_EXISTS, 0);
  const ATOM atom = registry.next_atom++;
  registry.classes.push_back({std::move(name), instance, procedure, atom});
  return atom;
}

BOOL UnregisterClass(std::wstring_view name, HINSTANCE instance) {
  Registry& registry = Registry::Instance();
  const std::lock_guard lock(registry.mutex);
  WindowClass* const found = registry.FindClass(name, instance);
  if (!found) return Fail(ERROR_CLASS_DOES_NOT_EXIST);
  if (found->windows > 0) return Fail(ERROR_CLASS_HAS_WINDOWS);
  registry.classes.erase(registry.classes.begin() + (found - registry.classes.data()));
  return TRUE;
}

// Looks the class up twice, because the display is asked in between without the mutex. The record
// has to be stored before the first message goes out, or Send would find no procedure.
HWND CreateWindow(std::wstring_view class_name, std::wstring_view title, DWORD style, int x, int y, int width,
                  int height, HINSTANCE instance) {
  Registry& registry = Registry::Instance();
  WNDPROC procedure;
  ATOM atom;
  {
    const std::lock_guard lock(registry.mutex);
    const WindowClass* const found = registry.FindClass(class_name, instance);
    if (!found) return Fail<HWND>(ERROR_CANNOT_FIND_WND_CLASS, nullptr);
    procedure = found->procedure, atom = found->atom;
  }
  WindowSystem* const system = Windows();
  if (!system) return Fail<HWND>(ERROR_GEN_FAILURE, nullptr);
  const HWND window = system->CreateWindow(x, y, width, height, halvo::transcode::ToUtf8(title), style & WS_THICKFRAME);
  if (!window) return Fail<HWND>(ERROR_GEN_FAILURE, nullptr);
  {
    const std::lock_guard lock(registry.mutex);
    WindowClass* const found = registry.FindClass(class_name, instance);
    if (!found) {  // Unregistered meanwhile.
      system->DestroyWindow(window);
      return Fail<HWND>(ERROR_CANNOT_FIND_WND_CLASS, nullptr);
    }
    // Counted under the same lock that stores the record, so the class cannot be unregistered in
    // between.
    ++found->windows;
    registry.windows[window] = {procedure, instance, atom, GetCurrentThreadId(), std::make_unique<DeviceContext>()};
    registry.windows[window].dc->window = window;
  }
  // A procedure refuses the window with 0 for WM_NCCREATE, after which WM_CREATE is not sent, or
  // with -1 for WM_CREATE. The record is complete by now, so DestroyWindow can undo everything,
  // and it sends its own two messages as well.
  if (!Send(window, WM_NCCREATE, 0, 0) || Send(window, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(window);
    return Fail<HWND>(ERROR_GEN_FAILURE, nullptr);
  }
  // The width goes in the low word and the height in the high one: 800 by 600 arrives as
  // 0x02580320.
  Send(window, WM_SIZE, 0, MAKELPARAM(width, height));
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

// Taken from the steady clock, so setting the system's time does not disturb it. The 32 bits wrap
// after about 49.7 days.
DWORD Milliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

/// Windows that the display destroyed go as they would on Windows, with WM_DESTROY sent while the thread peeks.
void DestroyVanishedWindows(MessageQueue& queue) {
  std::vector<HWND> destroyed;
  {
    const std::lock_guard lock(queue.mutex);
    // Swapped out so that the queue's mutex is free when DestroyWindow runs, which locks this
    // queue itself and calls the window procedure.
    destroyed.swap(queue.destroyed);
  }
  for (const HWND window : destroyed) DestroyWindow(window);
}

/// What the last WM_KEYDOWN that the thread took types, for TranslateMessage.
constinit thread_local char16_t typed = 0;

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  if (!window_class || window_class->cbSize != sizeof(WNDCLASSEXW)) return Fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  return RegisterClass(Text(window_class->lpszClassName), window_class->hInstance, window_class->lpfnWndProc);
}

// Names are widened first, so both variants share one list and a class registered through one is
// found through the other.
ATOM RegisterClassExA(const WNDCLASSEXA* window_class) {
  if (!window_class || window_class->cbSize != sizeof(WNDCLASSEXA)) return Fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  return RegisterClass(Widen(window_class->lpszClassName), window_class->hInstance, window_class->lpfnWndProc);
}

BOOL UnregisterClassW(const wchar_t* name, HINSTANCE instance) { return UnregisterClass(Text(name), instance); }
BOOL UnregisterClassA(const char* name, HINSTANCE instance) { return UnregisterClass(Widen(name), instance); }

HWND CreateWindowExW(DWORD, const wchar_t* class_name, const wchar_t* title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE instance, void*) {
  return CreateWindow(Text(class_name), Text(title), style, x, y, width, height, instance);
}

HWND CreateWindowExA(DWORD, const char* class_name, const char* title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU, HINSTANCE instance, void*) {
  return CreateWindow(Widen(class_name), Widen(title), style, x, y, width, height, instance);
}

// Works in two locked steps with the messages sent in between. The record stays until both are
// handled, so the procedure can still use the window and its device context.
BOOL DestroyWindow(HWND window) {
  Registry& registry = Registry::Instance();
  {
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.windows.find(window);
    if (found == registry.windows.end() || found->second.destroying) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    if (found->second.thread != GetCurrentThreadId()) return Fail(ERROR_ACCESS_DENIED);
    found->second.destroying = true;
  }
  Send(window, WM_DESTROY, 0, 0);
  Send(window, WM_NCDESTROY, 0, 0);
  if (WindowSystem* const system = Windows()) system->DestroyWindow(window);

  const std::lock_guard lock(registry.mutex);
  // Needs no check for a missing record: `destroying` has turned away any other call that could
  // have erased it.
  const auto found = registry.windows.find(window);
  for (WindowClass& known : registry.classes) {
    if (known.instance == found->second.instance && known.atom == found->second.atom) --known.windows;
  }
  MessageQueue& queue = registry.QueueOf(found->second.thread);
  registry.windows.erase(found);
  const std::lock_guard queue_lock(queue.mutex);
  // What is still queued for the window goes with it, or the thread would later be handed messages
  // with a dead handle.
  for (auto* messages : {&queue.posted, &queue.input}) {
    std::erase_if(*messages, [&](const QueuedMessage& queued) { return queued.message.hwnd == window; });
  }
  return TRUE;
}

// Returns whether the window was visible before, not whether the call worked: showing a new window
// for the first time gives FALSE.
BOOL ShowWindow(HWND window, int command) {
  Registry& registry = Registry::Instance();
  const bool show = command != SW_HIDE;
  bool was_visible;
  {
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.windows.find(window);
    if (found == registry.windows.end()) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    // Exchanged under the mutex, so when two threads ask for the same change only one of them
    // sends the message and reaches the display.
    was_visible = std::exchange(found->second.visible, show);
  }
  if (was_visible != show) {
    Send(window, WM_SHOWWINDOW, show, 0);
    if (WindowSystem* const system = Windows()) system->ShowWindow(window, show);
  }
  return was_visible;
}

BOOL UpdateWindow(HWND window) {
  return Registry::Instance().ProcedureOf(window) ? TRUE : Fail(ERROR_INVALID_WINDOW_HANDLE);
}

// TRUE for WM_NCCREATE is what lets CreateWindow go on, so a procedure that passes its unhandled
// messages here gets its window. WM_CLOSE destroys the window unless the procedure handles it
// itself.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_NCCREATE: return TRUE;
    default: return 0;
  }
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

std::intptr_t GetWindowLongPtrA(HWND window, int index) {
  Registry& registry = Registry::Instance();
  const std::lock_guard lock(registry.mutex);
  const auto found = registry.windows.find(window);
  if (found == registry.windows.end()) return Fail<std::intptr_t>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (index != GWLP_HINSTANCE) return Fail<std::intptr_t>(ERROR_INVALID_PARAMETER, 0);
  return reinterpret_cast<std::intptr_t>(found->second.instance);
}

// The rectangle stays as it is because CreateWindow takes its width and height as the client size,
// so no frame has to be added.
BOOL AdjustWindowRectEx(RECT* rectangle, DWORD, BOOL, DWORD) {
  return rectangle ? TRUE : Fail(ERROR_INVALID_PARAMETER);
}

BOOL GetClientRect(HWND window, RECT* rectangle) {
  WindowSystem* const system = Windows();
  int width = 0, height = 0;
  if (!rectangle || !system || !system->ClientSize(window, &width, &height)) {
    return Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  *rectangle = {0, 0, width, height};
  return TRUE;
}

BOOL OffsetRect(RECT* rectangle, int dx, int dy) {
  if (!rectangle) return FALSE;
  rectangle->left += dx, rectangle->right += dx;
  rectangle->top += dy, rectangle->bottom += dy;
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name) {
  // IDC_ARROW is a resource number in the form of a pointer, so the pointers are compared and
  // `name` is not read as text.
  if (instance || name != IDC_ARROW) return Fail<HCURSOR>(ERROR_FILE_NOT_FOUND, nullptr);
  return reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(name));
}

// Whatever the filter, a peek first collects the input of the whole connection and hands it out by
// owning thread. A thread that peeks thus feeds the other threads' queues too.
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  Registry& registry = Registry::Instance();
  if (WindowSystem* const system = Windows()) {
    std::vector<WindowEvent> events;
    system->TakeEvents(events);
    registry.Deliver(events);
  }
  const std::shared_ptr<MessageQueue> queue = registry.OwnQueue();
  // Has to come before the lock below, since DestroyWindow locks the same queue. If a WM_DESTROY
  // handler calls PostQuitMessage, this same peek can already return WM_QUIT.
  DestroyVanishedWindows(*queue);
  const std::lock_guard lock(queue->mutex);
  const auto wanted = [&](const QueuedMessage& queued) {
    const UINT number = queued.message.message;
    // Two zeros let any number through; otherwise both bounds belong to the range.
    return (!window || queued.message.hwnd == window) &&
           ((first == 0 && last == 0) || (first <= number && number <= last));
  };
  const auto take = [&](std::deque<QueuedMessage>& messages, std::deque<QueuedMessage>::iterator found) {
    *message = found->message;
    message->time = Milliseconds();
    // Without PM_REMOVE the message stays and `typed` is left alone, so only a key that was really
    // taken gets translated. The character is read before the erase, which invalidates `found`.
    if (remove & PM_REMOVE) {
      if (message->message == WM_KEYDOWN) typed = found->character;
      messages.erase(found);
    }
    return TRUE;
  };
  // Posted messages go first. After a key that types "a", TranslateMessage posts WM_CHAR, and the
  // next peek returns it ahead of a key-up already waiting in `input`.
  if (const auto found = std::find_if(queue->posted.begin(), queue->posted.end(), wanted);
      found != queue->posted.end()) {
    return take(queue->posted, found);
  }
  // As on Windows, the quit message passes every filter.
  if (queue->quit) {
    *message = {nullptr, WM_QUIT, static_cast<WPARAM>(queue->exit_code), 0, Milliseconds(), {0, 0}};
    // Cleared when taken, so one PostQuitMessage gives one WM_QUIT. It comes after matching posted
    // messages but ahead of input.
    if (remove & PM_REMOVE) queue->quit = false;
    return TRUE;
  }
  if (const auto found = std::find_if(queue->input.begin(), queue->input.end(), wanted); found != queue->input.end()) {
    return take(queue->input, found);
  }
  return FALSE;
}

// Relies on `typed` from the last WM_KEYDOWN this thread removed, so it has to be called before
// the next one is taken. A key that types nothing left 0 there and gives FALSE.
BOOL TranslateMessage(const MSG* message) {
  if (!message || message->message != WM_KEYDOWN || !typed) return FALSE;
  const std::shared_ptr<MessageQueue> queue = Registry::Instance().OwnQueue();
  const std::lock_guard lock(queue->mutex);
  queue->posted.push_back({{message->hwnd, WM_CHAR, typed, message->lParam, 0, {0, 0}}, 0});
  // Cleared so that translating the same message twice posts only one WM_CHAR.
  typed = 0;
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
  // Messages without a window, such as WM_QUIT, have no procedure to go to.
  if (!message || !message->hwnd) return 0;
  return Send(message->hwnd, message->message, message->wParam, message->lParam);
}

// Sets a flag instead of queueing a message. A second call before WM_QUIT is taken only replaces
// the exit code.
void PostQuitMessage(int exit_code) {
  const std::shared_ptr<MessageQueue> queue = Registry::Instance().OwnQueue();
  const std::lock_guard lock(queue->mutex);
  queue->quit = true;
  queue->exit_code = exit_code;
}

HDC GetDC(HWND window) {
  Registry& registry = Registry::Instance();
  // The screen's context is a member of the registry, which is not freed, so its address can be
  // given out without the mutex.
  if (!window) return Windows() ? reinterpret_cast<HDC>(&registry.screen) : Fail<HDC>(ERROR_GEN_FAILURE, nullptr);
  const std::lock_guard lock(registry.mutex);
  const auto found = registry.windows.find(window);
  if (found == registry.windows.end()) return Fail<HDC>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  return reinterpret_cast<HDC>(found->second.dc.get());
}

int ReleaseDC(HWND, HDC dc) { return DescribeDC(dc) ? 1 : 0; }

HWND WindowFromDC(HDC dc) {
  const auto state = DescribeDC(dc);
  return state ? state->window : nullptr;
}

// The handle is only compared with the addresses on record and not followed, so one whose window
// was destroyed gives nothing instead of a read of freed memory.
std::optional<DeviceContextState> halvo::platform::DescribeDC(HDC dc) {
  Registry& registry = Registry::Instance();
  const auto* const context = reinterpret_cast<const DeviceContext*>(dc);
  if (dc && context == &registry.screen) return DeviceContextState{nullptr, 0};
  const std::lock_guard lock(registry.mutex);
  for (const auto& [window, record] : registry.windows) {
    if (record.dc.get() == context) return DeviceContextState{window, record.dc->pixel_format};
  }
  return std::nullopt;
}

// Searches again under its own lock, because the window may have gone since the caller described
// it; then nothing is written.
bool halvo::platform::RecordPixelFormat(HDC dc, int format) {
  Registry& registry = Registry::Instance();
  const std::lock_guard lock(registry.mutex);
  for (auto& [window, record] : registry.windows) {
    if (record.dc.get() == reinterpret_cast<DeviceContext*>(dc)) {
      record.dc->pixel_format = format;
      return true;
    }
  }
  return false;
}
