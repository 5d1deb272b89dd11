// The one way the library makes a narrow channel wide: the value's bits repeated from the top down, so that zero stays
// zero and the largest value of the narrow channel becomes the largest of the wide one (5-bit 31 is 255, 16 is 132).
#pragma once

#include <cstdint>

namespace halvo::image {

/// `value`, a channel of `from` bits, as a channel of `to` bits (at most 32). Narrowing drops the low bits.
constexpr std::uint32_t Widen(std::uint32_t value, unsigned from, unsigned to = 8) {
  if (from == 0) return 0;
  if (from >= to) return value >> (from - to);
  std::uint64_t wide = 0;
  for (int shift = static_cast<int>(to - from); shift > -static_cast<int>(from); shift -= static_cast<int>(from)) {
    wide |= shift >= 0 ? std::uint64_t{value} << shift : std::uint64_t{value} >> -shift;
  }
  return static_cast<std::uint32_t>(wide);
}

static_assert(Widen(31, 5) == 255 && Widen(16, 5) == 132 && Widen(63, 6) == 255 && Widen(32, 6) == 130);
static_assert(Widen(15, 4) == 255 && Widen(8, 4) == 136 && Widen(1, 1) == 255 && Widen(2, 2) == 170);
static_assert(Widen(255, 8, 16) == 65535 && Widen(0x80, 8, 16) == 0x8080 && Widen(0, 5) == 0);

}  // namespace halvo::image
