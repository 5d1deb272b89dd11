#pragma once

#include <bit>
#include <ctime>

#include "platform/time.h"

namespace halvo::platform {

inline FILETIME SpanToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t kTicksPerSecond = 10'000'000, kNanosecondsPerTick = 100;
  return std::bit_cast<FILETIME>(seconds * kTicksPerSecond + nanoseconds / kNanosecondsPerTick);
}

inline FILETIME MomentToFileTime(const timespec& moment) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  return SpanToFileTime(moment.tv_sec + kSecondsFrom1601To1970, moment.tv_nsec);
}

}  // namespace halvo::platform
