// The contract between platform/window.h and the library that talks to the display (x11/).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/types.h"

namespace halvo::platform {

/// One connection to the display, kept until the process ends. Thread-safe.
class WindowSystem {
 public:
  virtual std::vector<HWND> TopLevelWindows() = 0;
  virtual bool Exists(HWND window) = 0;
  virtual std::optional<std::uint32_t> NumberProperty(HWND window, const char* name) = 0;

 protected:
  ~WindowSystem() = default;
};

}  // namespace halvo::platform

/// The library's one export. Null while no display can be opened.
extern "C" __attribute__((visibility("default"))) halvo::platform::WindowSystem* OpenWindowSystem();
