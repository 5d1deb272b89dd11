// This process and its threads.
#pragma once

#include "platform/types.h"

PLATFORM_API DWORD GetCurrentProcessId();
PLATFORM_API DWORD GetCurrentThreadId();

/// The program's path, for a null module. Gives its length, 0 on failure, or `capacity` when it had to be cut.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD capacity);

/// The debugger's output is standard error.
PLATFORM_API void OutputDebugStringA(const char* text);
