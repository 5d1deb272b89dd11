/*
 * Runs the application's window: `Run` creates it, pumps its messages and passes frames, messages
 * and events on to the registered plug-ins. Plug-ins join the table directly, or through a pending
 * list that the next frame merges; queued events wait for a frame as well. The two mutexes guard
 * just those two queues, so the plug-in table is read and changed without a lock and must stay
 * with the thread that runs the loop. The configuration pointer is set while `Run` is active,
 * which is how the window procedure gets at it.
 */
#include "hvwin32/plugin.h"

#include <atomic>

#include "bit_count_routines.h"
#include "hvlogbase/log.h"
#include "hvwin32/log.h"

namespace halvo::win32 {
namespace {

constexpr wchar_t kClassName[] = L"Win32Window";
constexpr wchar_t kDefaultTitle[] = L"Halvo";
constexpr DWORD kStyle = 0x86CA0000;  // Pop-up, clip siblings and children, caption, system menu, minimise box.
constexpr DWORD kResizableStyle = kStyle | WS_THICKFRAME;
constexpr WPARAM kMenuIsShown = 2;  // MSGF_MENU

// Null outside `Run`. It is atomic, so `GetConfig` may be called from another thread, but the
// object it points to belongs to the caller of `Run`.
std::atomic<const Win32Config*> current_config = nullptr;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handled ahead of the plug-ins, so none of them can swallow the message that ends the loop.
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  // One plug-in returning true suppresses the default handling. For WM_CLOSE that default destroys
  // the window, so true keeps the window open.
  if (IPluginMgr::Instance()->OnMessage(GetConfig(), window, message, wparam, lparam)) return 0;
  return DefWindowProcW(window, message, wparam, lparam);
}

WNDCLASSEXW DefaultClass() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  return window_class;
}

/// The loop cannot go on without its display, and the process ends: the log says why.
void LogDisplayLost(const char* message) { log::CLogError(LogChannel, message); }

/// Until the quit message. Frames run whenever no message is waiting.
void Loop(Win32Config* config, HWND window) {
  for (;;) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    } else {
      IPluginMgr::Instance()->OnFrame(config, window);
    }
  }
}

/// The window's destruction posts a quit of its own, also after the loop ended on another one, and that must not end
/// the next `Run` at once.
void DrainQuit() {
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.message == WM_QUIT) {
  }
}

}  // namespace

IPlugin::~IPlugin() = default;

IPlugin& IPlugin::operator=(const IPlugin&) { return *this; }

void IPlugin::OnPreCreateWindow(const Win32Config*, WNDCLASSEXW*, DWORD*, RECT*) {}

IPluginMgr* IPluginMgr::Instance() {
  static IPluginMgr manager;
  return &manager;
}

bool IPluginMgr::DirectRegister(std::shared_ptr<IPlugin> plugin) {
  // The name is copied first because the pointer is moved into the table in the next statement,
  // while the error message still needs the name.
  const std::string name = plugin->GetName();
  if (!plugins_.emplace(name, std::move(plugin)).second) {
    log::LogError(LogChannel, "Failed to register plugin %s directly!", name.c_str());
    return false;
  }
  return true;
}

// False means that the name is already pending. A clash with a plug-in already in the table shows
// up later, in `AddPending`, as a log line.
bool IPluginMgr::IndirectRegister(std::shared_ptr<IPlugin> plugin) {
  std::string name = plugin->GetName();
  const std::lock_guard lock(registration_mutex_);
  return pending_.emplace(std::move(name), std::move(plugin)).second;
}

std::shared_ptr<IPlugin> IPluginMgr::GetPlugin(const char* name) {
  const auto found = plugins_.find(name);
  return found == plugins_.end() ? nullptr : found->second;
}

void IPluginMgr::AddPluginEvent(const char* name, std::uint32_t id, std::shared_ptr<void> data) {
  PluginEvent event{name, id, std::move(data)};
  const std::lock_guard lock(event_mutex_);
  events_.push_back(std::move(event));
}

void IPluginMgr::AddPending() {
  // Swapping keeps the lock short: other threads can register again while this batch is merged. An
  // entry whose name is taken is dropped, and the earlier plug-in stays.
  Plugins pending;
  {
    const std::lock_guard lock(registration_mutex_);
    pending.swap(pending_);
  }
  for (auto& [name, plugin] : pending) {
    if (!plugins_.emplace(name, std::move(plugin)).second) {
      log::LogError(LogChannel, "Failed to indirectly register plugin %s: duplicate.", name.c_str());
    }
  }
}

// The list is the call's own: a plug-in may run a modal loop (a menu, a dialog) while it handles an event, and the
// frames of that loop deliver the events queued since, while this walk is still on its list.
void IPluginMgr::DeliverEvents(const Win32Config* config, HWND window) {
  std::list<PluginEvent> delivering;
  {
    const std::lock_guard lock(event_mutex_);
    delivering.swap(events_);
  }
  // Events form the outer loop: every plug-in sees the first event before any sees the second.
  for (const PluginEvent& event : delivering) {
    for (const auto& [name, plugin] : plugins_) {
      plugin->OnPluginEvent(config, window, event.name.c_str(), event.id, event.data);
    }
  }
}

void IPluginMgr::OnFrame(const Win32Config* config, HWND window) {
  // Merging comes before delivery, so a plug-in registered together with an event, during the
  // previous frame, still receives that event.
  AddPending();
  DeliverEvents(config, window);
  for (const auto& [name, plugin] : plugins_) plugin->OnFrame(config, window);
}

bool IPluginMgr::OnMessage(const Win32Config* config, HWND window, std::uint32_t message, WPARAM wparam,
                           LPARAM lparam) {
  // A menu runs a message loop of its own, during which `Loop` gets no turn. Frames run here
  // instead until a message waits; PM_NOREMOVE leaves it in the queue for the menu's loop to take.
  if (message == WM_ENTERIDLE && wparam == kMenuIsShown) {
    MSG waiting;
    while (!PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) OnFrame(config, window);
    return false;
  }
  bool handled = false;
  // `|=` does not short-circuit: all plug-ins see the message, even after one has handled it.
  for (const auto& [name, plugin] : plugins_) handled |= plugin->OnMessage(config, window, message, wparam, lparam);
  return handled;
}

void IPluginMgr::OnPreCreateWindow(const Win32Config* config, WNDCLASSEXW* window_class, DWORD* style,
                                   RECT* rectangle) {
  for (const auto& [name, plugin] : plugins_) plugin->OnPreCreateWindow(config, window_class, style, rectangle);
}

void IPluginMgr::OnQuit(const Win32Config* config, HWND window) {
  for (const auto& [name, plugin] : plugins_) plugin->OnQuit(config, window);
}

int Run(Win32Config* config) {
  log::SetThreadType(log::ThreadType_Main);
  ChooseBitCountRoutines();
  platform::SetDisplayLostHandler(LogDisplayLost);
  current_config = config;

  WNDCLASSEXW window_class = DefaultClass();
  DWORD style = config->resizable ? kResizableStyle : kStyle;
  // This is the client area as edges, not sizes: x 10, y 20, width 200 and height 100 give 10, 20,
  // 210, 120.
  RECT rectangle{config->x, config->y, config->x + config->width, config->y + config->height};
  IPluginMgr* const manager = IPluginMgr::Instance();
  // Plug-ins may change the class, style and rectangle here. One that is still pending misses this
  // call, since pending plug-ins are merged at the first frame.
  manager->OnPreCreateWindow(config, &window_class, &style, &rectangle);

  // Set after the plug-ins' turn, so these three fields hold whatever a plug-in wrote: the later
  // calls rely on this class name and instance.
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = config->instance;
  window_class.lpszClassName = kClassName;
  if (!RegisterClassExW(&window_class)) {
    CheckLastError(__FILE__, __LINE__);
    log::CLogError(LogChannel, "Failed to register window class");
    current_config = nullptr;
    return -1;
  }

  // Grows the rectangle by the frame and caption of the final style, so the configured size
  // remains that of the client area.
  AdjustWindowRectEx(&rectangle, style, FALSE, 0);
  const HWND window = CreateWindowExW(0, kClassName, config->title ? config->title : kDefaultTitle, style,
                                      rectangle.left, rectangle.top, rectangle.right - rectangle.left,
                                      rectangle.bottom - rectangle.top, nullptr, nullptr, config->instance, nullptr);
  if (!window) {
    CheckLastError(__FILE__, __LINE__);
    log::CLogError(LogChannel, "Failed to create win32 window.");
    UnregisterClassW(kClassName, config->instance);
    current_config = nullptr;
    return -1;
  }
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  Loop(config, window);

  // Plug-ins hear of the end before the window is destroyed here. The configuration stays set
  // until the last step because destruction still sends messages through the window procedure.
  manager->OnQuit(config, window);
  DestroyWindow(window);  // Fails when closing the window ended the loop: it is gone already.
  DrainQuit();
  UnregisterClassW(kClassName, config->instance);
  current_config = nullptr;
  return 0;
}

const Win32Config* GetConfig() { return current_config; }

void Terminate() { PostQuitMessage(0); }

}  // namespace halvo::win32
