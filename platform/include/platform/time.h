// Clocks. Thread-safe, and no call fails.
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

// The steady clock, which counts from the system's start: in ticks, and in milliseconds that wrap around.
PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* ticks_per_second);
PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* ticks);
PLATFORM_API DWORD GetTickCount();

/// 0 only yields the processor.
PLATFORM_API void Sleep(DWORD milliseconds);
