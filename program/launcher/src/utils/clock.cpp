#include "utils/clock.h"

#include <algorithm>
#include <optional>

#include "platform/time.h"

namespace halvo::utils {
namespace {

struct Counter {
  double milliseconds_per_tick;
  std::int64_t start;
};

std::int64_t Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::optional<Counter> StartCounter() {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency)) return std::nullopt;
  return Counter{1000.0 / static_cast<double>(frequency.QuadPart), Ticks()};
}

}  // namespace

void GetLocalTimeFields(LocalTimeFields& fields) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  fields = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

void SleepMilliseconds(int milliseconds) { Sleep(std::max(milliseconds, 0)); }

double GetTimeMilliseconds() {
  static const std::optional<Counter> counter = StartCounter();
  if (!counter) return GetTickCount();
  return static_cast<double>(Ticks() - counter->start) * counter->milliseconds_per_tick;
}

}  // namespace halvo::utils
