#pragma once

#include <mutex>

namespace halvo::common {

/// A lock that its holder may take again. Hold it through `std::lock_guard`.
using CriticalSection = std::recursive_mutex;

}  // namespace halvo::common
