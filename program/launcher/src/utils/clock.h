#pragma once

#include <cstdint>

namespace halvo::utils {

struct LocalTimeFields {
  std::int32_t year, month, day, hour, minute, second, millisecond;
};

void GetLocalTimeFields(LocalTimeFields& fields);

/// A span that is not positive only yields the processor.
void SleepMilliseconds(int milliseconds);

/// Steady time since the first call. Thread-safe.
double GetTimeMilliseconds();

}  // namespace halvo::utils
