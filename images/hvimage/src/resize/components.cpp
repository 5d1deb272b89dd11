/*
 * Adds a pixel's weighted components to running sums, and packs finished sums back into a pixel.
 * Both directions walk the components from the lowest bit up, carrying a bit offset along, and
 * convert between raw bits and doubles by whether the component is a float, signed or unsigned.
 */
#include "resize/components.h"

#include <cmath>
#include <cstring>

namespace halvo::image {
namespace {

/// The bits of one component within a pixel.
class Field {
 public:
  // A 10-bit component at offset 10 starts in byte 1 with a shift of 2 and touches (2 + 10 + 7) /
  // 8 = 2 bytes.
  Field(std::size_t offset, std::uint64_t width)
      : first_byte_(offset / 8),
        shift_(offset % 8),
        bytes_((shift_ + width + 7) / 8),
        mask_((Window{1} << width) - 1) {}

  std::uint64_t Read(const std::uint8_t* pixel) const {
    return static_cast<std::uint64_t>(Load(pixel) >> shift_ & mask_);
  }

  // Puts back unchanged the neighbours that share these bytes, so a pixel can be filled one
  // component at a time.
  void Write(std::uint8_t* pixel, std::uint64_t bits) const {
    const Window window = (Load(pixel) & ~(mask_ << shift_)) | (bits & mask_) << shift_;
    std::memcpy(pixel + first_byte_, &window, bytes_);
  }

 private:
  using Window = __uint128_t;  // 63 bits can touch nine bytes.

  Window Load(const std::uint8_t* pixel) const {
    Window window = 0;
    for (std::size_t i = bytes_; i-- > 0;) window = window << 8 | pixel[first_byte_ + i];
    return window;
  }

  std::size_t first_byte_;
  std::size_t shift_;
  std::size_t bytes_;
  Window mask_;
};

double ToNumber(std::uint64_t bits, const ComponentMeta& component) {
  if (component.isFloat) return UnpackFloatComponent(bits, static_cast<unsigned>(component.bits));
  if (!component.isSigned) return static_cast<double>(bits);
  // Lifts the sign bit to bit 63, so that the arithmetic shift back extends it: ten bits of 0x3FF
  // give -1.
  const std::uint64_t unused = 64 - component.bits;
  return static_cast<double>(static_cast<std::int64_t>(bits << unused) >> unused);
}

std::uint64_t ToBits(double sum, const ComponentMeta& component) {
  if (component.isFloat) return PackFloatComponent(sum, static_cast<unsigned>(component.bits));
  const auto max = static_cast<std::int64_t>((std::uint64_t{1} << (component.bits - component.isSigned)) - 1);
  const std::int64_t min = component.isSigned ? -max - 1 : 0;
  // Clamps before the cast, since converting a double beyond the integer's range is undefined. Ten
  // signed bits hold -512 to 511.
  if (sum >= static_cast<double>(max)) return max;
  if (sum <= static_cast<double>(min)) return min;
  return static_cast<std::int64_t>(std::floor(sum + 0.5));
}

}  // namespace

void AccumulateComponents(const std::uint8_t* pixel, ComponentSums& sums, double weight, const PixelFormatMeta& meta,
                          std::size_t count) {
  for (std::size_t i = 0, offset = 0; i < count; ++i) {
    // The metadata starts at the most significant component, the sums at the least.
    const ComponentMeta& component = meta.components[count - 1 - i];
    sums[i] += ToNumber(Field(offset, component.bits).Read(pixel), component) * weight;
    offset += component.bits;
  }
}

void PackComponents(const ComponentSums& sums, std::uint8_t* pixel, const PixelFormatMeta& meta, std::size_t count) {
  for (std::size_t i = 0, offset = 0; i < count; ++i) {
    const ComponentMeta& component = meta.components[count - 1 - i];
    Field(offset, component.bits).Write(pixel, ToBits(sums[i], component));
    offset += component.bits;
  }
}

}  // namespace halvo::image
