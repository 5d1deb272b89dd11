// Components of any width at any place in a pixel, as numbers to filter.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "hvimage/pixel_format.h"

namespace halvo::image {

/// A float of 10, 11 or 16 bits: five bits of exponent over a mantissa, and a sign in the widest.
struct SmallFloat {
  static constexpr unsigned kDoubleMantissaBits = 52;
  static constexpr std::uint64_t kExtraBias = std::uint64_t{1023 - 15} << kDoubleMantissaBits;
  static constexpr unsigned kExponentBits = 5;
  static constexpr std::uint64_t kHalfSign = 0x8000;

  constexpr explicit SmallFloat(unsigned width) : mantissa_bits(width == 16 ? 10 : width - kExponentBits) {}

  /// Reads every code as a normal number, so 0 gives 2^-15 and nothing gives infinity.
  constexpr double Unpack(std::uint64_t code) const {
    const auto magnitude = std::bit_cast<double>(((code & ~kHalfSign) << Shift()) + kExtraBias);
    return code & kHalfSign ? -magnitude : magnitude;
  }

  /// Truncates, and clamps to the positive finite codes.
  constexpr std::uint64_t Pack(double value) const {
    const std::uint64_t largest = (std::uint64_t{31} << mantissa_bits) - 1;
    if (value > Unpack(largest)) return largest;
    return value >= Unpack(0) ? (std::bit_cast<std::uint64_t>(value) - kExtraBias) >> Shift() : 0;
  }

  constexpr unsigned Shift() const { return kDoubleMantissaBits - mantissa_bits; }

  unsigned mantissa_bits;
};

/// The widths that the two functions below take.
constexpr bool IsFloatWidth(std::uint64_t width) { return width == 10 || width == 11 || width == 16 || width == 32; }

constexpr double UnpackFloatComponent(std::uint64_t bits, unsigned width) {
  return width == 32 ? std::bit_cast<float>(static_cast<std::uint32_t>(bits)) : SmallFloat(width).Unpack(bits);
}

/// A negative value gives 0, and one beyond the range the largest finite code.
constexpr std::uint64_t PackFloatComponent(double value, unsigned width) {
  if (width != 32) return SmallFloat(width).Pack(value);
  constexpr double kLargest = std::numeric_limits<float>::max();
  return std::bit_cast<std::uint32_t>(static_cast<float>(value > kLargest ? kLargest : value < 0 ? 0 : value));
}

/// One sum for each component, from the least significant up.
using ComponentSums = std::array<double, 4>;

// Both take pixels of whole bytes, whose float components have an `IsFloatWidth`.
void AccumulateComponents(const std::uint8_t* pixel, ComponentSums& sums, double weight, const PixelFormatMeta& meta,
                          std::size_t count);
/// Rounds integers, and clamps them to their range.
void PackComponents(const ComponentSums& sums, std::uint8_t* pixel, const PixelFormatMeta& meta, std::size_t count);

}  // namespace halvo::image
