// How the scalar engine sums each kind of pixel. An accumulator has:
//
//   Weight, Sums                 the kind of weight that it takes, and a pixel's sums, which start as `Sums{}`
//   PixelBytes()
//   Add(sums, pixel, weight)
//   Store(sums, pixel)
//   Fallback                     with fixed-point weights: the accumulator for a contribution that has none
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "bytes/bytes.h"
#include "format/checked_size.h"
#include "format/half_float.h"
#include "resize/components.h"
#include "resize/weight_table.h"

namespace halvo::image {

/// A pixel of `kLength` integers.
template <class Element, std::size_t kLength>
struct Integers {
  static constexpr std::size_t kCount = kLength;
  static constexpr std::size_t kBytes = kCount * sizeof(Element);
  /// Wide enough for a fixed-point sum.
  using Value = std::conditional_t<sizeof(Element) < 4, std::int32_t, std::int64_t>;

  static constexpr Value Min(std::size_t) { return std::numeric_limits<Element>::min(); }
  static constexpr Value Max(std::size_t) { return std::numeric_limits<Element>::max(); }
  static Value Load(const std::uint8_t* pixel, std::size_t i) {
    return bytes::Load<Element>(pixel + i * sizeof(Element));
  }

  static void Store(std::uint8_t* pixel, const std::array<Value, kCount>& values) {
    for (std::size_t i = 0; i < kCount; ++i) bytes::Store(pixel + i * sizeof(Element), static_cast<Element>(values[i]));
  }
};

/// A pixel of one `Word`, with fields of these widths from its lowest bit up.
template <class Word, unsigned... kFieldWidths>
struct BitFields {
  static constexpr std::size_t kCount = sizeof...(kFieldWidths);
  static constexpr std::size_t kBytes = sizeof(Word);
  static constexpr std::array<unsigned, kCount> kWidths = {kFieldWidths...};
  using Value = std::int64_t;

  static constexpr Value Min(std::size_t) { return 0; }
  static constexpr Value Max(std::size_t i) { return (Value{1} << kWidths[i]) - 1; }
  static constexpr unsigned Shift(std::size_t i) { return i == 0 ? 0 : Shift(i - 1) + kWidths[i - 1]; }
  static Value Load(const std::uint8_t* pixel, std::size_t i) { return bytes::Load<Word>(pixel) >> Shift(i) & Max(i); }

  static void Store(std::uint8_t* pixel, const std::array<Value, kCount>& values) {
    Value word = 0;
    for (std::size_t i = 0; i < kCount; ++i) word |= values[i] << Shift(i);
    bytes::Store(pixel, static_cast<Word>(word));
  }
};

enum class Rounding { kTowardZero, kNearest };

template <class Pixel, Rounding kRounding>
struct RealAccumulator {
  using Weight = double;
  using Sums = std::array<double, Pixel::kCount>;

  static constexpr std::size_t PixelBytes() { return Pixel::kBytes; }

  static void Add(Sums& sums, const std::uint8_t* pixel, Weight weight) {
    for (std::size_t i = 0; i < Pixel::kCount; ++i) sums[i] += weight * static_cast<double>(Pixel::Load(pixel, i));
  }

  static void Store(const Sums& sums, std::uint8_t* pixel) {
    std::array<typename Pixel::Value, Pixel::kCount> values;
    for (std::size_t i = 0; i < Pixel::kCount; ++i) {
      const double sum = kRounding == Rounding::kNearest ? std::floor(sums[i] + 0.5) : sums[i];
      values[i] = std::clamp(static_cast<typename Pixel::Value>(sum), Pixel::Min(i), Pixel::Max(i));
    }
    Pixel::Store(pixel, values);
  }
};

/// Rounds down, so a flat area can come out one step darker.
template <class Pixel>
struct FixedAccumulator {
  using Weight = FixedWeight;
  using Sums = std::array<typename Pixel::Value, Pixel::kCount>;
  using Fallback = RealAccumulator<Pixel, Rounding::kNearest>;

  static constexpr std::size_t PixelBytes() { return Pixel::kBytes; }

  static void Add(Sums& sums, const std::uint8_t* pixel, Weight weight) {
    for (std::size_t i = 0; i < Pixel::kCount; ++i) sums[i] += weight * Pixel::Load(pixel, i);
  }

  static void Store(Sums sums, std::uint8_t* pixel) {
    for (std::size_t i = 0; i < Pixel::kCount; ++i) {
      // One step darker would turn an alpha of a single bit from opaque to invisible.
      if (Pixel::Max(i) == 1) sums[i] += 1 << (kFixedPointBits - 1);
      sums[i] = std::clamp(sums[i] >> kFixedPointBits, Pixel::Min(i), Pixel::Max(i));
    }
    Pixel::Store(pixel, sums);
  }
};

/// For `BitFields` that are floats. Negative results become 0.
template <class Pixel>
struct PackedFloatAccumulator {
  using Weight = double;
  using Sums = std::array<double, Pixel::kCount>;

  static constexpr std::size_t PixelBytes() { return Pixel::kBytes; }

  static void Add(Sums& sums, const std::uint8_t* pixel, Weight weight) {
    for (std::size_t i = 0; i < Pixel::kCount; ++i)
      sums[i] += weight * UnpackFloatComponent(Pixel::Load(pixel, i), Pixel::kWidths[i]);
  }

  static void Store(const Sums& sums, std::uint8_t* pixel) {
    std::array<typename Pixel::Value, Pixel::kCount> values;
    for (std::size_t i = 0; i < Pixel::kCount; ++i) values[i] = PackFloatComponent(sums[i], Pixel::kWidths[i]);
    Pixel::Store(pixel, values);
  }
};

/// Sums in single precision, and clamps nothing.
template <std::size_t kCount>
struct HalfAccumulator {
  using Weight = double;
  using Sums = std::array<float, kCount>;
  using Halves = std::array<std::uint16_t, kCount>;

  static constexpr std::size_t PixelBytes() { return sizeof(Halves); }

  static void Add(Sums& sums, const std::uint8_t* pixel, Weight weight) {
    const auto halves = bytes::Load<Halves>(pixel);
    for (std::size_t i = 0; i < kCount; ++i) sums[i] += static_cast<float>(weight) * half::ToFloat(halves[i]);
  }

  static void Store(const Sums& sums, std::uint8_t* pixel) {
    Halves halves;
    std::transform(sums.begin(), sums.end(), halves.begin(), half::FromFloat);
    bytes::Store(pixel, halves);
  }
};

/// Sums in double precision, and clamps nothing.
template <std::size_t kCount>
struct FloatAccumulator {
  using Weight = double;
  using Sums = std::array<double, kCount>;

  static constexpr std::size_t PixelBytes() { return kCount * sizeof(float); }

  static void Add(Sums& sums, const std::uint8_t* pixel, Weight weight) {
    for (std::size_t i = 0; i < kCount; ++i) sums[i] += weight * bytes::Load<float>(pixel + i * sizeof(float));
  }

  static void Store(const Sums& sums, std::uint8_t* pixel) {
    for (std::size_t i = 0; i < kCount; ++i) bytes::Store(pixel + i * sizeof(float), static_cast<float>(sums[i]));
  }
};

/// For any other pixel of whole bytes, at the price of finding its components at run time.
class GenericAccumulator {
 public:
  using Weight = double;
  using Sums = ComponentSums;

  explicit GenericAccumulator(PixelFormatDescriptor format)
      : meta_(Unpack(format)), count_(ChannelCount(format)), pixel_bytes_(WholeBytesPerPixel(format)) {}

  std::size_t PixelBytes() const { return pixel_bytes_; }
  void Add(Sums& sums, const std::uint8_t* pixel, Weight weight) const {
    AccumulateComponents(pixel, sums, weight, meta_, count_);
  }
  void Store(const Sums& sums, std::uint8_t* pixel) const { PackComponents(sums, pixel, meta_, count_); }

 private:
  PixelFormatMeta meta_;
  std::size_t count_;
  std::size_t pixel_bytes_;
};

}  // namespace halvo::image
