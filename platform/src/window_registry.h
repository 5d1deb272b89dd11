// What the window calls and the GL calls of this layer share: the device contexts of this process's windows.
#pragma once

#include <optional>

#include "platform/window.h"

namespace halvo::platform {

/// What a device context stands for. The screen's has no window and takes no pixel format.
struct DeviceContextState {
  HWND window;
  int pixel_format;
};

/// Nothing for a device context that is not there (any more).
std::optional<DeviceContextState> DescribeDC(HDC dc);
/// Records a pixel format for the window of a device context. False when it has gone.
bool RecordPixelFormat(HDC dc, int format);

}  // namespace halvo::platform
