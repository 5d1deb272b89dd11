// Windows, which are the X server's. The first call loads the X11 code and connects to the display, so a program that
// makes none needs neither. Without a display there are no windows. Thread-safe.
#pragma once

#include "platform/types.h"

/// False ends the enumeration.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM parameter);

/// Visits the top-level windows of every process, hidden ones too. False when the callback ended it.
PLATFORM_API BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter);

PLATFORM_API BOOL IsWindow(HWND window);

/// The value of the window's X property of that name if it starts with a 32-bit number; null otherwise.
PLATFORM_API HANDLE GetPropA(HWND window, const char* name);
