#pragma once

#include <cstdint>

#include "hvwin32/export.h"

namespace halvo::win32 {

/// The number of 1 bits. Uses the processor's instruction once `Run` has found that there is one. Thread-safe.
HVWIN32_API std::uint32_t BitCount(std::uint32_t value);
HVWIN32_API std::uint64_t BitCount(std::uint64_t value);

}  // namespace halvo::win32
