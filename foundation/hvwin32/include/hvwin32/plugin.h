// A ready main loop for a windowed program: one top-level window, a message loop that never waits, and plug-ins that
// do a frame whenever no message is pending.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "hvwin32/export.h"
#include "platform/window.h"

namespace halvo::win32 {

/// The program's description of its window. `Run` keeps a pointer to it, not a copy, until it returns.
struct Win32Config {
  HINSTANCE instance = nullptr;
  void* user_data = nullptr;                         ///< For the program; the library does not read it.
  std::int32_t x = 0, y = 0, width = 0, height = 0;  ///< The client rectangle, in screen coordinates.
  const wchar_t* title = nullptr;                    ///< Null gives "Halvo".
  bool resizable = false;
};

/// Something that takes part in the loop. Every call comes on the loop's thread.
class HVWIN32_API IPlugin {
 public:
  IPlugin() = default;
  IPlugin(const IPlugin&) = default;
  virtual ~IPlugin();
  /// Copies nothing: a plug-in's state is its own.
  IPlugin& operator=(const IPlugin&);

  /// The loop has ended; the window still exists.
  virtual void OnQuit(const Win32Config* config, HWND window) = 0;
  virtual void OnFrame(const Win32Config* config, HWND window) = 0;
  /// True when the plug-in handled the message, which then skips the default handling.
  virtual bool OnMessage(const Win32Config* config, HWND window, std::uint32_t message, WPARAM wparam,
                         LPARAM lparam) = 0;
  /// An event that `IPluginMgr::AddPluginEvent` queued. Every plug-in gets every event; the name is for them to read.
  virtual void OnPluginEvent(const Win32Config* config, HWND window, const char* name, std::uint32_t id,
                             std::shared_ptr<void> data) = 0;
  /// The name that the plug-in is registered under. It must not change.
  virtual const char* GetName() = 0;
  /// May change the window's class, style and client rectangle before the window is made. Does nothing by default.
  virtual void OnPreCreateWindow(const Win32Config* config, WNDCLASSEXW* window_class, DWORD* style, RECT* rectangle);
};

/// The plug-ins, by name, and the events queued for them.
///
/// Thread safety: `IndirectRegister` and `AddPluginEvent` may be called on any thread. Everything else belongs to the
/// loop's thread (or to the program's before `Run`), and no lock is held while a plug-in is called.
class HVWIN32_API IPluginMgr {
 public:
  /// Made on first use; it releases every plug-in and event when the library is unloaded.
  static IPluginMgr* Instance();

  /// Adds the plug-in at once. False, with an error logged, when the name is taken.
  bool DirectRegister(std::shared_ptr<IPlugin> plugin);
  /// Adds the plug-in at the next frame. False when that name is already waiting.
  bool IndirectRegister(std::shared_ptr<IPlugin> plugin);
  /// Empty for a name that is not registered.
  std::shared_ptr<IPlugin> GetPlugin(const char* name);
  /// Delivered at the next frame, to every plug-in.
  void AddPluginEvent(const char* name, std::uint32_t id, std::shared_ptr<void> data);

  /// Adds the waiting plug-ins, delivers the events queued so far, then lets every plug-in do its frame, in name order.
  /// A plug-in may run a modal loop inside any of its calls: that loop's frames are frames like this one.
  void OnFrame(const Win32Config* config, HWND window);
  /// Asks every plug-in, in name order; true if one handled it. While a menu is open, runs frames until a message
  /// arrives.
  bool OnMessage(const Win32Config* config, HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam);
  void OnPreCreateWindow(const Win32Config* config, WNDCLASSEXW* window_class, DWORD* style, RECT* rectangle);
  void OnQuit(const Win32Config* config, HWND window);

 private:
  struct PluginEvent {
    std::string name;
    std::uint32_t id;
    std::shared_ptr<void> data;
  };
  using Plugins = std::map<std::string, std::shared_ptr<IPlugin>>;

  IPluginMgr() = default;
  void AddPending();
  void DeliverEvents(const Win32Config* config, HWND window);

  Plugins plugins_;
  std::mutex event_mutex_;
  std::list<PluginEvent> events_;  ///< Under the event mutex.
  std::mutex registration_mutex_;
  Plugins pending_;  ///< Under the registration mutex.
};

/// Makes the window, runs the loop until the quit message, and removes the window again. Gives 0 then, or -1 when the
/// window class cannot be registered or the window cannot be made (also without a display). May be called again. The
/// thread that calls it is the loop's.
HVWIN32_API int Run(Win32Config* config);
/// The record of the running `Run`, null outside it. Any thread may ask.
HVWIN32_API const Win32Config* GetConfig();
/// Ends the loop when called on its thread, after the current message.
HVWIN32_API void Terminate();

}  // namespace halvo::win32
