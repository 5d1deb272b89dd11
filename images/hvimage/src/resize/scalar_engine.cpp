/*
 * Computes one pass of a resize, along the rows or down the columns, as weighted sums of source
 * pixels. A `Resampler` builds the weight table for its pass, then `Run` maps the pixel format to
 * an accumulator type, which knows how to read, add up and store such pixels. `WithWeights`
 * chooses between fixed-point and real weights for each output position, and `SumAcross` or
 * `SumDown` does the adding. Byte channels have vector versions of these loops, and pixels of four
 * bytes have a further one based on `EvenTaps`. Pixels smaller than a byte bypass the
 * accumulators.
 */
#include <algorithm>
#include <array>
#include <concepts>
#include <optional>
#include <span>
#include <vector>

#include "hvimage/format_literal.h"
#include "resize/accumulators.h"
#include "resize/byte_lanes.h"
#include "resize/elements.h"
#include "resize/engine.h"

namespace halvo::image {
namespace {

// The axis decides what a `Pass` means: horizontally `target_length` is the output width and
// `lines` counts rows; vertically `target_length` is the output height and `lines` counts columns.
enum class Axis { kHorizontal, kVertical };

/// The vertical pass keeps the sums of so many pixels, so that it can read the source along its rows.
constexpr std::size_t kColumnsAtOnce = 256;

template <std::size_t kCount>
using ByteAccumulator = FixedAccumulator<Integers<std::uint8_t, kCount>>;

/// One pixel from `count` neighbours in a row.
template <class Accumulator>
void SumAcross(const Accumulator& accumulator, const std::uint8_t* source, const typename Accumulator::Weight* weights,
               std::size_t count, std::uint8_t* target) {
  typename Accumulator::Sums sums{};
  for (std::size_t k = 0; k < count; ++k) accumulator.Add(sums, source + k * accumulator.PixelBytes(), weights[k]);
  accumulator.Store(sums, target);
}

// Overload resolution prefers this to the general version for byte channels. It weighs neighbours
// in pairs, so five taps are two pairs and a single one.
template <std::size_t kCount>
void SumAcross(const ByteAccumulator<kCount>&, const std::uint8_t* source, const FixedWeight* weights,
               std::size_t count, std::uint8_t* target) {
  using namespace lanes;
  __m128i sums = _mm_setzero_si128();
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    sums = _mm_add_epi32(sums, WeighTwoPixels<kCount>(source + k * kCount, WeightPair(weights + k)));
  }
  if (k < count) {
    // Widening twice puts each byte in a 32-bit lane whose upper half is zero. The multiply-add
    // then gives byte times weight, although the weight is repeated in both halves.
    const __m128i last = WidenLow(WidenLow(LoadBytes<kCount>(source + k * kCount)));
    sums = _mm_add_epi32(sums, _mm_madd_epi16(last, _mm_set1_epi16(weights[k])));
  }
  // Just the lowest `kCount` bytes are stored, so the other three arguments merely fill the
  // vector.
  StoreBytes<kCount>(target, Narrow<kFixedPointBits>(sums, sums, sums, sums));
}

/// The fixed-point weights of a pass over pixels of four bytes, laid out for the vector loop: every output pixel gets
/// the same number of taps, a multiple of four, by zero weights beside its window. A zero adds nothing, so the sums
/// are exactly those of the window.
class EvenTaps {
 public:
  // Four pixels of four bytes are what one 16-byte load in `WeighEven` takes in, so the two have
  // to change together.
  static constexpr std::size_t kTapsAtOnce = 4;

  /// Nothing where a contribution has no fixed weights, or where the source is narrower than the taps.
  static std::optional<EvenTaps> Make(std::span<const Contribution> contributions, std::size_t source_length) {
    std::size_t widest = 1;
    for (const Contribution& taps : contributions) {
      if (!taps.fixed) return std::nullopt;
      widest = std::max(widest, taps.Count());
    }
    EvenTaps even;
    even.count_ = DivideRoundingUp(widest, kTapsAtOnce) * kTapsAtOnce;
    // Loads cover all the taps, zeros included. With 8 taps and a row of 6 pixels they would run
    // past its end, so the caller takes the general loop.
    if (even.count_ > source_length) return std::nullopt;
    even.starts_.resize(contributions.size());
    // `resize` sets the new weights to zero, and these zeros are the padding; the copy below
    // overwrites only the window.
    even.weights_.resize(contributions.size() * even.count_);
    for (std::size_t x = 0; x < contributions.size(); ++x) {
      const Contribution& taps = contributions[x];
      // The zeros go after the window, or before it at the end of the row.
      even.starts_[x] = std::min<std::size_t>(taps.left, source_length - even.count_);
      // With 10 source pixels, 8 taps and a window of pixels 5 to 9, the start is min(5, 2) = 2
      // and the five weights go to places 3 to 7. The window ends within the source, so the copy
      // always stays within its `count_` places.
      std::copy_n(taps.fixed, taps.Count(), &even.weights_[x * even.count_ + taps.left - even.starts_[x]]);
    }
    return even;
  }

  std::size_t Count() const { return count_; }
  std::size_t Start(std::size_t x) const { return starts_[x]; }
  const FixedWeight* Weights(std::size_t x) const { return &weights_[x * count_]; }

 private:
  std::size_t count_ = 0;
  std::vector<std::uint32_t> starts_;
  // `count_` weights for each output pixel, one group after another; the first of a group belongs
  // to source pixel `starts_[x]`.
  std::vector<FixedWeight> weights_;
};

/// The sums of one pixel in each of several rows.
template <std::size_t kRows>
struct RowSums {
  __m128i row[kRows];
};

/// The sums of one output pixel of four bytes in each of `kRows` rows, which share the weights: two neighbours are
/// weighed side by side, as in `WeighTwoPixels`, and four at a time.
template <std::size_t kRows>
[[gnu::always_inline]] inline RowSums<kRows> WeighEven(const std::array<const std::uint8_t*, kRows>& sources,
                                                       const FixedWeight* weights, std::size_t count) {
  using namespace lanes;
  constexpr std::size_t kPixelBytes = 4;
  RowSums<kRows> sums;
  std::fill_n(sums.row, kRows, _mm_setzero_si128());
  for (std::size_t k = 0; k < count; k += EvenTaps::kTapsAtOnce) {
    // Loads four 16-bit weights w0 to w3. The shuffles then repeat the pair w0, w1 and the pair
    // w2, w3 across a vector each, ready for the multiply-add.
    const __m128i four_weights = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + k));
    const __m128i first_pair = _mm_shuffle_epi32(four_weights, 0);
    const __m128i last_pair = _mm_shuffle_epi32(four_weights, 0x55);
    for (std::size_t r = 0; r < kRows; ++r) {
      const __m128i pixels = LoadBytes<kVectorBytes>(sources[r] + k * kPixelBytes);
      // Shifting by one pixel lines up each pixel with its right neighbour. From pixels p0 to p3,
      // the low half of the interleaving begins with p0 beside p1 and the high half with p2 beside
      // p3; `WidenLow` keeps just those pairs.
      const __m128i next = _mm_srli_si128(pixels, kPixelBytes);
      const __m128i first = _mm_madd_epi16(WidenLow(_mm_unpacklo_epi8(pixels, next)), first_pair);
      const __m128i last = _mm_madd_epi16(WidenLow(_mm_unpackhi_epi8(pixels, next)), last_pair);
      sums.row[r] = _mm_add_epi32(sums.row[r], _mm_add_epi32(first, last));
    }
  }
  return sums;
}

/// One row from `count` rows.
template <class Accumulator>
void SumDown(const Accumulator& accumulator, ConstRows source, const typename Accumulator::Weight* weights,
             std::size_t count, std::uint8_t* target, std::size_t columns) {
  const std::size_t pixel_bytes = accumulator.PixelBytes();
  // Lives on the stack and is reused for each block of columns: 600 columns are done as 256, 256
  // and 88.
  typename Accumulator::Sums sums[kColumnsAtOnce];
  for (std::size_t first = 0; first < columns; first += kColumnsAtOnce) {
    const std::size_t length = std::min(kColumnsAtOnce, columns - first);
    std::fill_n(sums, length, typename Accumulator::Sums{});
    // The sums of a block stay open until all rows are added, and are rounded once, when they are
    // stored.
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint8_t* row = source[k] + first * pixel_bytes;
      for (std::size_t x = 0; x < length; ++x) accumulator.Add(sums[x], row + x * pixel_bytes, weights[k]);
    }
    for (std::size_t x = 0; x < length; ++x) accumulator.Store(sums[x], target + (first + x) * pixel_bytes);
  }
}

// Down a column the channels don't mix, so a row is treated as plain bytes. The constraint leaves
// single-channel pixels to the general version; without it the call for the remaining bytes would
// choose this function again and never end.
template <std::size_t kCount>
requires(kCount > 1) void SumDown(const ByteAccumulator<kCount>&, ConstRows source, const FixedWeight* weights,
                                  std::size_t count, std::uint8_t* target, std::size_t columns) {
  using namespace lanes;
  const std::size_t length = columns * kCount;
  std::size_t x = 0;
  // Seven pixels of three bytes make 21 bytes: 16 go through the vector loop and 5 are left for
  // the call at the end.
  for (; x + kVectorBytes <= length; x += kVectorBytes) {
    __m128i sums[4] = {};
    const auto add_rows = [&](const std::uint8_t* upper, const std::uint8_t* lower, __m128i weight_pair) {
      const __m128i low = _mm_unpacklo_epi8(LoadBytes<kVectorBytes>(upper + x), LoadBytes<kVectorBytes>(lower + x));
      const __m128i high = _mm_unpackhi_epi8(LoadBytes<kVectorBytes>(upper + x), LoadBytes<kVectorBytes>(lower + x));
      const __m128i pairs[4] = {WidenLow(low), WidenHigh(low), WidenLow(high), WidenHigh(high)};
      for (int i = 0; i < 4; ++i) sums[i] = _mm_add_epi32(sums[i], _mm_madd_epi16(pairs[i], weight_pair));
    };
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) add_rows(source[k], source[k + 1], WeightPair(weights + k));
    // The last row of an odd count is paired with itself, and the second weight must be 0. The
    // cast to 16 unsigned bits ensures that: -3 would otherwise be sign-extended and give a second
    // weight of -1.
    if (k < count) add_rows(source[k], source[k], _mm_set1_epi32(static_cast<std::uint16_t>(weights[k])));
    StoreBytes<kVectorBytes>(target + x, Narrow<kFixedPointBits>(sums[0], sums[1], sums[2], sums[3]));
  }
  // The second argument of `From` skips the bytes already done in each row. The length may be 0,
  // and then nothing is written.
  SumDown(ByteAccumulator<1>(), source.From(0, x), weights, count, target + x, length - x);
}

/// Calls `sum` with the accumulator and the weights that suit the contribution.
template <class Accumulator, class Sum>
void WithWeights(const Accumulator& accumulator, const Contribution& taps, Sum sum) {
  // `fixed` is null where truncation lost too much of the weights' sum. Such a position is
  // computed with the fallback accumulator and real weights, so `sum` has to accept either type,
  // and neighbouring positions may differ in this.
  if constexpr (std::same_as<typename Accumulator::Weight, double>) {
    sum(accumulator, taps.real);
  } else if (taps.fixed) [[likely]] {
    sum(accumulator, taps.fixed);
  } else {
    sum(typename Accumulator::Fallback(), taps.real);
  }
}

/// One pass with its weights, waiting to be told what kind of pixels it is about.
class Resampler {
 public:
  // The table is built here and may throw `std::bad_alloc`, which `SurfaceData::Resize` catches.
  Resampler(const Pass& pass, Axis axis, const CGenericFilter& filter)
      : pass_(pass), axis_(axis), table_(filter, pass.target_length, pass.source_length) {}

  bool Run() const {
    if (HasLikeElements(pass_.format)) {
      return VisitElements(pass_.format,
                           [this]<class Element, std::size_t kCount>() { return RunElements<Element, kCount>(); });
    }
    switch (pass_.format) {
      case "B5G6R5"_format:
      // Each field is weighed separately, so it doesn't matter which colour is in which, only how
      // wide the fields are.
      case "R5G6B5"_format: return Run(FixedAccumulator<BitFields<std::uint16_t, 5, 6, 5>>());
      case "A1B5G5R5"_format:
      case "X1R5G5B5"_format:
      case "A1R5G5B5"_format: return Run(FixedAccumulator<BitFields<std::uint16_t, 5, 5, 5, 1>>());
      // The widths run from the last named component to the first: 10, 11, 11 here and 11, 11, 10
      // for the reversed format.
      case "R11fG11fB10f"_format: return Run(PackedFloatAccumulator<BitFields<std::uint32_t, 10, 11, 11>>());
      case "B10fG11fR11f"_format: return Run(PackedFloatAccumulator<BitFields<std::uint32_t, 11, 11, 10>>());
      default: return HasFloatComponent(pass_.format) ? RunOtherFloats() : RunOtherIntegers();
    }
  }

 private:
  // Formats of one or two channels are treated differently from colour: real weights, and no negative floats.
  template <class Element, std::size_t kCount>
  bool RunElements() const {
    if constexpr (std::integral<Element> && kCount <= 2) {
      return Run(RealAccumulator<Integers<Element, kCount>, Rounding::kTowardZero>());
    } else if constexpr (std::integral<Element>) {
      return Run(FixedAccumulator<Integers<Element, kCount>>());
    } else if constexpr (std::same_as<Element, float>) {
      if constexpr (kCount == 1) return Run(PackedFloatAccumulator<BitFields<std::uint32_t, 32>>());
      if constexpr (kCount > 1) return Run(FloatAccumulator<kCount>());
    } else {
      if constexpr (kCount == 1) return Run(PackedFloatAccumulator<BitFields<std::uint16_t, 16>>());
      if constexpr (kCount == 2) return Run(PackedFloatAccumulator<BitFields<std::uint32_t, 16, 16>>());
      if constexpr (kCount > 2) return Run(HalfAccumulator<kCount>());
    }
  }

  bool RunOtherFloats() const {
    const auto components = Unpack(pass_.format).components;
    const auto is_readable = [](const ComponentMeta& part) { return !part.isFloat || IsFloatWidth(part.bits); };
    // The checks come before `Run` in the chain, so a format that can't be read returns false with
    // nothing written. Integer components pass at any width.
    return WholeBytesPerPixel(pass_.format) != 0 && std::all_of(components.begin(), components.end(), is_readable) &&
           Run(GenericAccumulator(pass_.format));
  }

  bool RunOtherIntegers() const {
    const auto bits = static_cast<unsigned>(BitsPerPixel(pass_.format));
    if (bits == 1 || bits == 2 || bits == 4) return RunSubByte(bits);
    // Pixels of other sizes, such as 48 bits without like elements, are refused.
    const bool is_usual = bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64 || bits == 128;
    return is_usual && Run(GenericAccumulator(pass_.format));
  }

  template <class Accumulator>
  bool Run(const Accumulator& accumulator) const {
    // The loops themselves can't fail; false comes only from the format checks made before this.
    axis_ == Axis::kHorizontal ? RunAcross(accumulator) : RunDown(accumulator);
    return true;
  }

  /// Pixels of four bytes have a loop of their own: four pixels fill a vector, so they are narrowed and stored
  /// together, and two rows share the weights.
  void RunAcross(const ByteAccumulator<4>& accumulator) const {
    const auto taps = EvenTaps::Make(table_.Contributions(), pass_.source_length);
    // The explicit template argument selects the general version. A plain call would prefer this
    // non-template overload and recurse for ever.
    if (!taps) return RunAcross<ByteAccumulator<4>>(accumulator);
    constexpr std::size_t kRowsAtOnce = 2;
    std::size_t y = 0;
    for (; y + kRowsAtOnce <= pass_.lines; y += kRowsAtOnce) RunAcross<kRowsAtOnce>(*taps, y);
    for (; y < pass_.lines; ++y) RunAcross<1>(*taps, y);
  }

  template <std::size_t kRows>
  void RunAcross(const EvenTaps& taps, std::size_t first_row) const {
    using namespace lanes;
    constexpr std::size_t kPixelBytes = 4;
    constexpr std::size_t kPixelsAtOnce = kVectorBytes / kPixelBytes;
    std::array<const std::uint8_t*, kRows> rows;
    std::array<std::uint8_t*, kRows> targets;
    for (std::size_t r = 0; r < kRows; ++r) {
      rows[r] = pass_.source[first_row + r];
      targets[r] = pass_.target[first_row + r];
    }
    const auto weigh = [&](std::size_t x) {
      // A fresh copy for each output pixel, because the offset is counted from the start of the
      // row.
      std::array<const std::uint8_t*, kRows> sources = rows;
      for (const std::uint8_t*& source : sources) source += taps.Start(x) * kPixelBytes;
      return WeighEven<kRows>(sources, taps.Weights(x), taps.Count());
    };

    const std::size_t width = pass_.target_length;
    std::size_t x = 0;
    for (; x + kPixelsAtOnce <= width; x += kPixelsAtOnce) {
      // Four output pixels are weighed for all the rows first, then each row's four sums are
      // narrowed into one 16-byte store.
      const RowSums<kRows> sums[kPixelsAtOnce] = {weigh(x), weigh(x + 1), weigh(x + 2), weigh(x + 3)};
      for (std::size_t r = 0; r < kRows; ++r) {
        StoreBytes<kVectorBytes>(targets[r] + x * kPixelBytes, Narrow<kFixedPointBits>(sums[0].row[r], sums[1].row[r],
                                                                                       sums[2].row[r], sums[3].row[r]));
      }
    }
    // At most three pixels remain, two for a width of 10. They are stored four bytes at a time so
    // as not to write past the end of the row.
    for (; x < width; ++x) {
      const RowSums<kRows> sums = weigh(x);
      for (std::size_t r = 0; r < kRows; ++r) {
        StoreBytes<kPixelBytes>(targets[r] + x * kPixelBytes,
                                Narrow<kFixedPointBits>(sums.row[r], sums.row[r], sums.row[r], sums.row[r]));
      }
    }
  }

  template <class Accumulator>
  void RunAcross(const Accumulator& accumulator) const {
    const std::size_t pixel_bytes = accumulator.PixelBytes();
    for (std::size_t y = 0; y < pass_.lines; ++y) {
      const std::uint8_t* source = pass_.source[y];
      std::uint8_t* target = pass_.target[y];
      // There is one contribution per output pixel, in order, so the target moves on by one pixel
      // with each.
      for (const Contribution& taps : table_.Contributions()) {
        WithWeights(accumulator, taps, [&](const auto& chosen, const auto* weights) {
          SumAcross(chosen, source + taps.left * pixel_bytes, weights, taps.Count(), target);
        });
        target += pixel_bytes;
      }
    }
  }

  template <class Accumulator>
  void RunDown(const Accumulator& accumulator) const {
    for (std::size_t y = 0; y < pass_.target_length; ++y) {
      // A whole output row shares one contribution. Its window starts at source row `taps.left`,
      // and `lines` is the number of columns.
      const Contribution& taps = table_.Contributions()[y];
      WithWeights(accumulator, taps, [&](const auto& chosen, const auto* weights) {
        SumDown(chosen, pass_.source.From(taps.left), weights, taps.Count(), pass_.target[y], pass_.lines);
      });
    }
  }

  /// Takes each pixel as one number, however many components it has.
  bool RunSubByte(unsigned bits) const {
    const bool across = axis_ == Axis::kHorizontal;
    const std::size_t width = across ? pass_.target_length : pass_.lines;
    const std::size_t height = across ? pass_.lines : pass_.target_length;
    const double max = (1 << bits) - 1;
    for (std::size_t y = 0; y < height; ++y) {
      // Pixels are put in with OR below, so bits left over from earlier contents would show
      // through. Five pixels of 2 bits take 10 bits, hence two bytes.
      std::fill_n(pass_.target[y], DivideRoundingUp(width * bits, 8), 0);
      for (std::size_t x = 0; x < width; ++x) {
        const Contribution& taps = table_.Contributions()[across ? x : y];
        double sum = 0;
        for (std::size_t j = taps.left; j < taps.right; ++j) {
          // Weights are counted from the window's start, while `j` is a position in the source: a
          // column horizontally, a row vertically.
          sum += taps.real[j - taps.left] * LoadSubByte(pass_.source[across ? y : j], across ? j : x, bits);
        }
        // Adding 0.5 rounds to nearest, and the clamp keeps overshoot out of neighbouring pixels:
        // with 4 bits a sum of 15.8 becomes 15, and -0.7 becomes 0. Pixel 5 at 2 bits falls in
        // byte 5 * 2 / 8 = 1.
        pass_.target[y][x * bits / 8] |= static_cast<unsigned>(std::clamp(sum + 0.5, 0.0, max))
                                         << SubByteShift(x, bits);
      }
    }
    return true;
  }

  const Pass pass_;
  const Axis axis_;
  const WeightTable table_;
};

}  // namespace

bool CResizeEngine::HorizontalPass(const Pass& pass) const {
  return Resampler(pass, Axis::kHorizontal, Filter()).Run();
}
bool CResizeEngine::VerticalPass(const Pass& pass) const { return Resampler(pass, Axis::kVertical, Filter()).Run(); }

}  // namespace halvo::image
