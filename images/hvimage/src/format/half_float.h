// The conversions behind hvimage/half.h, for loops that need them inlined.
#pragma once

#include <bit>
#include <cstdint>

namespace halvo::image::half {

inline constexpr std::uint16_t kOne = 0x3C00;
inline constexpr std::uint16_t kSign = 0x8000;
inline constexpr std::uint16_t kInfinity = 0x7C00;
inline constexpr std::uint16_t kQuietNan = 0x7E00;
inline constexpr std::uint16_t kSmallestNormal = 0x0400;

// How a float's bits differ from a half's.
inline constexpr unsigned kExtraMantissaBits = 13;
inline constexpr std::uint32_t kExtraBias = (127 - 15) << 23;
inline constexpr std::uint32_t kFloatInfinity = 0x7F800000;

constexpr float ToFloat(std::uint16_t code) {
  const std::uint32_t magnitude = code & ~kSign;
  std::uint32_t bits = magnitude << kExtraMantissaBits;
  if (magnitude >= kInfinity) {
    bits |= kFloatInfinity;
  } else if (magnitude >= kSmallestNormal) {
    bits += kExtraBias;
  } else {
    bits = std::bit_cast<std::uint32_t>(static_cast<float>(magnitude) * 0x1p-24f);
  }
  return std::bit_cast<float>(bits | static_cast<std::uint32_t>(code & kSign) << 16);
}

/// Rounds to the nearest half, and a tie to the even one.
constexpr std::uint16_t FromFloat(float value) {
  const std::uint32_t sign = std::bit_cast<std::uint32_t>(value) >> 16 & kSign;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) << 1 >> 1;
  const float magnitude = std::bit_cast<float>(bits);

  std::uint32_t code;
  if (bits > kFloatInfinity) {
    code = kQuietNan | (bits >> kExtraMantissaBits & (kSmallestNormal - 1));
  } else if (magnitude >= 0x1p16f) {
    code = kInfinity;
  } else if (magnitude >= 0x1p-14f) {
    const std::uint32_t just_under_half = (1 << (kExtraMantissaBits - 1)) - 1;
    const std::uint32_t odd = bits >> kExtraMantissaBits & 1;
    code = (bits - kExtraBias + just_under_half + odd) >> kExtraMantissaBits;
  } else {
    // Floats near 0.5 lie as far apart as subnormal halves do, so the addition does the rounding.
    code = std::bit_cast<std::uint32_t>(magnitude + 0.5f) - std::bit_cast<std::uint32_t>(0.5f);
  }
  return static_cast<std::uint16_t>(sign | code);
}

}  // namespace halvo::image::half
