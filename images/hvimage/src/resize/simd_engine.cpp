/*
 * Resizes by blending two adjacent source samples for each output sample, using fixed-point
 * weights for integers and float weights for the rest. A pass first asks `IsBlended` about its
 * format and hands the ones it can't blend to `CResizeEngine`. Otherwise `MakeTaps` computes a
 * position and two weights per output sample, and `BlendAcross` or `BlendDown` applies them. A
 * source of length 1 has no second sample and is repeated instead. The kernel's shape plays no
 * part in the blending; the filter is only passed on to the scalar engine.
 */
#include <concepts>
#include <vector>

#include "format/half_float.h"
#include "resize/byte_lanes.h"
#include "resize/elements.h"
#include "resize/engine.h"

namespace halvo::image {
namespace {

// Seven bits are the most that fit the 16-bit sums of byte samples: 255 * 128 = 32640 is still
// within `std::int16_t`.
constexpr int kTapFractionBits = 7;
constexpr int kTapOne = 1 << kTapFractionBits;

/// An output sample blends the source samples at `index` and `index` + 1.
template <class Weight>
struct Taps {
  std::uint32_t index;
  Weight weights[2];
};

template <class Element>
using TapsFor = Taps<std::conditional_t<std::integral<Element>, std::int16_t, float>>;

/// Output 0 lies exactly on source sample 0. Needs two source samples.
template <class Element>
std::vector<TapsFor<Element>> MakeTaps(const Pass& pass) {
  const float step = static_cast<float>(pass.source_length) / static_cast<float>(pass.target_length);
  // With a length of 1, `last - 1` would wrap around below, which is why the callers repeat such
  // sources instead.
  const std::uint32_t last = pass.source_length - 1;
  std::vector<TapsFor<Element>> table(pass.target_length);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const float position = static_cast<float>(i) * step;
    // Compared as double, which holds both numbers exactly; as a float a large `last` could be
    // rounded.
    const bool at_end = double{position} >= last;
    // Keeps `index` + 1 inside the source. From 4 samples to 8 the step is 0.5: output 5 is at 2.5
    // and blends samples 2 and 3 equally, while output 7 is at 3.5 and takes sample 3 alone, as
    // index 2 with fraction 1.
    const std::uint32_t index = at_end ? last - 1 : static_cast<std::uint32_t>(position);
    const float fraction = at_end ? 1 : position - static_cast<float>(index);
    if constexpr (std::integral<Element>) {
      // The second weight is truncated and the first gets the rest, so they add up to exactly 128
      // and a flat area keeps its value. A fraction of 0.3 gives 38 and 90.
      const auto second = static_cast<std::int16_t>(fraction * kTapOne);
      table[i] = {index, {static_cast<std::int16_t>(kTapOne - second), second}};
    } else {
      table[i] = {index, {1 - fraction, fraction}};
    }
  }
  return table;
}

template <std::integral Element>
Element Blend(Element first, Element second, const Taps<std::int16_t>& taps) {
  using Wide = std::conditional_t<sizeof(Element) < 4, std::int32_t, std::int64_t>;
  // The narrowest type that holds the sum lets the compiler put the most elements into a vector.
  using Sum = std::conditional_t<sizeof(Element) == 1, std::int16_t, Wide>;
  // The shift drops the remainder instead of rounding: 0 and 1 blended equally give 64 >> 7 = 0.
  return static_cast<Element>(static_cast<Sum>(taps.weights[0] * Wide{first} + taps.weights[1] * Wide{second}) >>
                              kTapFractionBits);
}

float Blend(float first, float second, const Taps<float>& taps) {
  return taps.weights[0] * first + taps.weights[1] * second;
}

HalfBits Blend(HalfBits first, HalfBits second, const Taps<float>& taps) {
  const auto widen = [](HalfBits bits) { return half::ToFloat(static_cast<std::uint16_t>(bits)); };
  return HalfBits{half::FromFloat(Blend(widen(first), widen(second), taps))};
}

/// The compiler vectorises this loop.
template <class Element>
void BlendElements(const std::uint8_t* first, const std::uint8_t* second, TapsFor<Element> taps,
                   std::uint8_t* __restrict target, std::size_t count) {
  // The taps were passed by value, so writes through the byte pointer `target`, which could alias
  // a referenced object, can't change them during the loop.
  for (std::size_t offset = 0; offset < count * sizeof(Element); offset += sizeof(Element)) {
    bytes::Store(target + offset,
                 Blend(bytes::Load<Element>(first + offset), bytes::Load<Element>(second + offset), taps));
  }
}

/// Makes pixels of four bytes four at a time, and says how many that came to.
std::size_t BlendFourByteGroups(const std::uint8_t* source, const std::vector<Taps<std::int16_t>>& table,
                                std::uint8_t* target) {
  using namespace lanes;
  const Taps<std::int16_t>* taps = table.data();
  const auto weigh = [&](std::size_t x) {
    // The two source pixels are adjacent, so a single eight-byte read at `index` gets both.
    return WeighTwoPixels<4>(source + std::size_t{4} * taps[x].index, WeightPair(taps[x].weights));
  };
  // For 10 output pixels this is 8; `BlendAcross` makes the other two one by one.
  const std::size_t count = table.size() / 4 * 4;
  for (std::size_t x = 0; x < count; x += 4) {
    StoreBytes<kVectorBytes>(target + 4 * x,
                             Narrow<kTapFractionBits>(weigh(x), weigh(x + 1), weigh(x + 2), weigh(x + 3)));
  }
  return count;
}

template <class Element, std::size_t kCount>
void BlendAcross(const Pass& pass) {
  constexpr std::size_t kPixelBytes = sizeof(Element) * kCount;
  const auto table = MakeTaps<Element>(pass);
  for (std::size_t y = 0; y < pass.lines; ++y) {
    const std::uint8_t* source = pass.source[y];
    std::uint8_t* target = pass.target[y];
    std::size_t x = 0;
    // Starts the general loop after the pixels already made; for other formats it starts at 0.
    if constexpr (std::same_as<Element, std::uint8_t> && kCount == 4) x = BlendFourByteGroups(source, table, target);
    for (; x < table.size(); ++x) {
      const std::uint8_t* first = source + table[x].index * kPixelBytes;
      BlendElements<Element>(first, first + kPixelBytes, table[x], target + x * kPixelBytes, kCount);
    }
  }
}

template <class Element>
void BlendDown(const Pass& pass, std::size_t elements) {
  const auto table = MakeTaps<Element>(pass);
  for (std::size_t y = 0; y < table.size(); ++y) {
    const ConstRows pair = pass.source.From(table[y].index);
    // `pair[1]` exists because `index` is at most the last row minus one.
    BlendElements<Element>(pair[0], pair[1], table[y], pass.target[y], elements);
  }
}

void RepeatAcross(const Pass& pass, std::size_t pixel_bytes) {
  for (std::size_t y = 0; y < pass.lines; ++y) {
    // Every output pixel is a copy of the row's only source pixel.
    for (std::size_t x = 0; x < pass.target_length; ++x)
      std::memcpy(pass.target[y] + x * pixel_bytes, pass.source[y], pixel_bytes);
  }
}

void RepeatDown(const Pass& pass, std::size_t pixel_bytes) {
  for (std::size_t y = 0; y < pass.target_length; ++y)
    std::memcpy(pass.target[y], pass.source[0], pass.lines * pixel_bytes);
}

bool IsBlended(PixelFormatDescriptor format) {
  const ComponentMeta element = Unpack(format).components[0];
  // Integers of 32 bits are blended only in single-channel formats. The first component speaks for
  // all of them just when the elements are alike, which the result also requires.
  const bool has_wide_integers = element.bits == 32 && !element.isFloat && ChannelCount(format) > 1;
  return HasLikeElements(format) && !has_wide_integers;
}

}  // namespace

bool SimdResizeEngine::HorizontalPass(const Pass& pass) const {
  // Both passes make this choice by the same test, so a given format takes the same path in either
  // direction.
  if (!IsBlended(pass.format)) return CResizeEngine(Filter()).HorizontalPass(pass);
  return VisitElements(pass.format, [&]<class Element, std::size_t kCount>() {
    pass.source_length == 1 ? RepeatAcross(pass, sizeof(Element) * kCount) : BlendAcross<Element, kCount>(pass);
    return true;
  });
}

bool SimdResizeEngine::VerticalPass(const Pass& pass) const {
  if (!IsBlended(pass.format)) return CResizeEngine(Filter()).VerticalPass(pass);
  return VisitElements(pass.format, [&]<class Element, std::size_t kCount>() {
    // Vertically `lines` counts columns, and channels are blended separately, so a row is simply
    // `lines * kCount` elements.
    pass.source_length == 1 ? RepeatDown(pass, sizeof(Element) * kCount)
                            : BlendDown<Element>(pass, pass.lines * kCount);
    return true;
  });
}

}  // namespace halvo::image
