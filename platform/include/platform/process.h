// This process and its threads. Thread-safe. A call that fails gives 0, FALSE or null and sets the last error.
#pragma once

#include "platform/types.h"

PLATFORM_API DWORD GetCurrentProcessId();
PLATFORM_API DWORD GetCurrentThreadId();

/// The program's path, for a null module. Gives its length, 0 on failure, or `capacity` when it had to be cut.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD capacity);

/// The arguments as one text, quoted so that `CommandLineToArgvW` gives them back. It is never freed.
PLATFORM_API const wchar_t* GetCommandLineW();

/// Splits at blanks outside quotation marks. Backslashes escape only in front of a quotation mark. The array and its
/// texts are one block, for `LocalFree`.
PLATFORM_API wchar_t** CommandLineToArgvW(const wchar_t* line, int* count);
PLATFORM_API void* LocalFree(void* block);

/// `size` is the capacity and becomes the length with the terminator. The name is that of the effective user.
PLATFORM_API BOOL GetUserNameW(wchar_t* buffer, DWORD* size);

/// The debugger's output is standard error.
PLATFORM_API void OutputDebugStringA(const char* text);

namespace halvo::platform {

/// From now on a write to a pipe or socket that nobody reads, or past the file-size limit, only fails (with EPIPE or
/// EFBIG), as on Windows, instead of ending the process.
PLATFORM_API void IgnoreFailedWriteSignals();

}  // namespace halvo::platform
