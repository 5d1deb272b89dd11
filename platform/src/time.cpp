/*
 * Supplies the Windows clock calls and Sleep. Dates come from the realtime clock, which can be set
 * while the program runs; counters come from the steady clock, which does not go back, so values
 * of the two kinds must not be mixed.
 */
#include "platform/time.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "file_time.h"

namespace {

timespec Now(clockid_t clock) {
  timespec now = {};
  clock_gettime(clock, &now);
  return now;
}

SYSTEMTIME ToLocalTime(std::time_t moment) {
  std::tm local = {};
  localtime_r(&moment, &local);
  const auto word = [](int value) { return static_cast<WORD>(value); };
  // The host counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {word(local.tm_year + 1900), word(local.tm_mon + 1), word(local.tm_wday), word(local.tm_mday),
          word(local.tm_hour),        word(local.tm_min),     word(local.tm_sec),  0};
}

std::chrono::nanoseconds SinceSystemStart() { return std::chrono::steady_clock::now().time_since_epoch(); }

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  // Every log line asks, and the calendar takes a process-wide lock: consult it once a second.
  constinit thread_local std::time_t known_second = -1;
  // Each thread has its own copy, so the cache needs no lock.
  constinit thread_local SYSTEMTIME known_time = {};

  const timespec now = Now(CLOCK_REALTIME);
  if (now.tv_sec != known_second) {
    known_time = ToLocalTime(now.tv_sec);
    known_second = now.tv_sec;
  }
  *time = known_time;
  // The kept time has zero milliseconds; they come from the present reading.
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
}

void GetSystemTimeAsFileTime(FILETIME* time) { *time = halvo::platform::MomentToFileTime(Now(CLOCK_REALTIME)); }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* ticks_per_second) {
  // A thousand million ticks a second, to match the nanoseconds that QueryPerformanceCounter
  // returns.
  ticks_per_second->QuadPart = std::nano::den;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* ticks) {
  ticks->QuadPart = SinceSystemStart().count();
  return TRUE;
}

// The cast wraps after 2^32 milliseconds, about 49.7 days. Unsigned subtraction still gives the
// right span across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(SinceSystemStart() / std::chrono::milliseconds(1)); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) return std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
