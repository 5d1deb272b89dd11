/*
 * Loads the display library at run time and passes simple window queries on to it. Windows() finds
 * the library's entry once and goes through it on each call; the other functions start from
 * Windows() and have an answer ready for when it gives null. A lost connection is reported to the
 * handler that was set, or else to standard error.
 */
#include "platform/window.h"

#include <dlfcn.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "window_system.h"

using namespace halvo::platform;

namespace {

using Entry = decltype(&OpenWindowSystem);

/// Looks beside this library, since the program may be a Python interpreter that lies elsewhere.
Entry LoadEntry() {
  Dl_info self;
  if (!dladdr(reinterpret_cast<void*>(&LoadEntry), &self)) return nullptr;
  const auto file = std::filesystem::path(self.dli_fname).replace_filename("libplatform_x11.so");
  void* const library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  // The library is not closed again, so the entry stays valid.
  return library ? reinterpret_cast<Entry>(dlsym(library, "OpenWindowSystem")) : nullptr;
}

std::atomic<DisplayLostHandler> lost_handler{nullptr};

void ReportDisplayLost(const char* message) {
  if (const DisplayLostHandler handler = lost_handler.load()) return handler(message);
  const std::size_t length = std::strlen(message);
  if (write(STDERR_FILENO, message, length) == static_cast<ssize_t>(length)) {
    [[maybe_unused]] const ssize_t ended = write(STDERR_FILENO, "\n", 1);
  }
}

}  // namespace

WindowSystem* halvo::platform::Windows() {
  static const Entry open = LoadEntry();
  return open ? open(ReportDisplayLost) : nullptr;
}

void halvo::platform::SetDisplayLostHandler(DisplayLostHandler handler) { lost_handler.store(handler); }

void* halvo::platform::NativeDisplay(HDC) {
  WindowSystem* const windows = Windows();
  return windows ? windows->NativeDisplay() : nullptr;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
  WindowSystem* const windows = Windows();
  if (!windows) return TRUE;
  // The list is a copy, so the callback may create or destroy windows. Its first zero ends the
  // walk.
  for (const HWND window : windows->TopLevelWindows()) {
    if (!callback(window, parameter)) return FALSE;
  }
  return TRUE;
}

BOOL IsWindow(HWND window) {
  WindowSystem* const windows = Windows();
  return windows && windows->Exists(window);
}

HANDLE GetPropA(HWND window, const char* name) {
  WindowSystem* const windows = Windows();
  // No display, no such property and a property of 0 all give a null handle.
  const std::uintptr_t value = windows ? windows->NumberProperty(window, name).value_or(0) : 0;
  return reinterpret_cast<HANDLE>(value);
}
