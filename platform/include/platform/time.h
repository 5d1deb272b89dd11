// Clocks.
#pragma once

#include "platform/types.h"

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

/// A count of 100 nanoseconds: since 1601 for a moment, or the length of a span.
struct FILETIME {
  DWORD dwLowDateTime, dwHighDateTime;
};

PLATFORM_API void GetLocalTime(SYSTEMTIME* time);
PLATFORM_API void GetSystemTimeAsFileTime(FILETIME* time);
