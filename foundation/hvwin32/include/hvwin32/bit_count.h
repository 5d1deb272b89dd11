#pragma once

#include <cstdint>
#include <type_traits>

#include "hvwin32/export.h"

namespace halvo::win32 {

/// The number of 1 bits. Uses the processor's instruction once `Run` has found that there is one. Thread-safe.
HVWIN32_API std::uint32_t BitCount(std::uint32_t value);
HVWIN32_API std::uint64_t BitCount(std::uint64_t value);

/// `std::uint64_t` is `unsigned long long` on Windows and `unsigned long` here, where the other spelling would match
/// both forms equally well. Either spelling reaches the 64-bit form.
template <class Wide>
requires(std::is_same_v<Wide, unsigned long long> && !std::is_same_v<Wide, std::uint64_t>) std::uint64_t
    BitCount(Wide value) {
  return BitCount(static_cast<std::uint64_t>(value));
}

}  // namespace halvo::win32
