#pragma once

#include "hvwin32/export.h"
#include "hvwin32/log_channel.h"

namespace halvo::win32 {

/// Called after each system call that failed. It only reads the error code: a place for a breakpoint.
HVWIN32_API void CheckLastError(const char* file, int line);

}  // namespace halvo::win32
