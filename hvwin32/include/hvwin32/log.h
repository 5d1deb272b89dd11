#pragma once

#include "hvwin32/export.h"

namespace halvo::win32 {

/// The channel that this library logs on. The host sets it, before other threads use the library.
extern HVWIN32_API unsigned LogChannel;

/// Called after each system call that failed. It only reads the error code: a place for a breakpoint.
HVWIN32_API void CheckLastError(const char* file, int line);

}  // namespace halvo::win32
