// DXT and its relatives 3DC and ATC. In all of them, each pixel picks a point between two endpoints.
#include <emmintrin.h>

#include <bit>
#include <cmath>

#include "bytes/bytes.h"
#include "convert/block_decoding.h"
#include "convert/decoders.h"

namespace halvo::image {
namespace {

/// A block of 16 bytes is two of these, alpha before colour.
constexpr std::size_t kHalfBlock = 8;

/// The four pixels of a block's row in one vector. Which entries pixels take cannot be predicted, and neither can a
/// block's mode, so nothing here branches on either.
using Row [[gnu::vector_size(16)]] = Colour;
using Colours = std::array<Row, kBlockSide>;
/// One channel, in the lowest byte of each pixel.
using Alphas = Colours;
using ColourPalette = Row;
/// The channels of two colours, or eight alphas, with room to compute.
using Lanes [[gnu::vector_size(16)]] = std::uint16_t;

/// The low half of `pair` in the first four lanes, and its high half in the others.
Lanes FourTimesEach(std::uint32_t pair) {
  const __m128i once = _mm_cvtsi32_si128(static_cast<int>(pair));
  const __m128i twice = _mm_unpacklo_epi16(once, once);
  return Lanes(_mm_unpacklo_epi32(twice, twice));
}

template <class Make>
Colours EachRow(Make make) {
  return {make(0), make(1), make(2), make(3)};
}

Colours LookUpColours(ColourPalette palette, const std::uint8_t* block) {
  constexpr Row kLowBits = {0x01, 0x04, 0x10, 0x40};
  const Row indices = Row{} + bytes::Load<std::uint32_t>(block + 4);
  const auto entry = [&](int i) { return Row{} + palette[i]; };
  return EachRow([&](unsigned y) -> Row {
    const auto is_even = (indices & kLowBits << 8 * y) == 0;
    const auto is_endpoint = (indices & kLowBits << (8 * y + 1)) == 0;
    return is_endpoint ? (is_even ? entry(0) : entry(1)) : (is_even ? entry(2) : entry(3));
  });
}

Colours WithAlphas(const Colours& colours, const Alphas& alphas) {
  return EachRow([&](unsigned y) -> Row { return (colours[y] & ~kAlphaMask) | alphas[y] << kAlphaShift; });
}

/// Calls `alphas_of` with the indices of two rows at a time. A block has 16 of `kBits` each, from the lowest bit up.
template <unsigned kBits, class AlphasOf>
Alphas MapIndices(std::uint64_t indices, AlphasOf alphas_of) {
  const auto two_rows = [&](unsigned y) -> Lanes {
    constexpr std::uint16_t k3 = 1 << (16 - 4 * kBits), k2 = k3 << kBits, k1 = k2 << kBits, k0 = k1 << kBits;
    constexpr Lanes kToTheTop = {k0, k1, k2, k3, k0, k1, k2, k3};
    const auto upper = static_cast<std::uint16_t>(indices >> y * kBlockSide * kBits);
    const auto lower = static_cast<std::uint32_t>(indices >> (y + 1) * kBlockSide * kBits);
    return alphas_of(FourTimesEach(upper | lower << 16) * kToTheTop >> (16 - kBits));
  };
  const auto top = __m128i(two_rows(0));
  const auto bottom = __m128i(two_rows(2));
  const __m128i zero = _mm_setzero_si128();
  return {Row(_mm_unpacklo_epi16(top, zero)), Row(_mm_unpackhi_epi16(top, zero)), Row(_mm_unpacklo_epi16(bottom, zero)),
          Row(_mm_unpackhi_epi16(bottom, zero))};
}

Alphas ExplicitAlphas(const std::uint8_t* block) {
  return MapIndices<4>(bytes::Load<std::uint64_t>(block), [](Lanes nibble) -> Lanes { return nibble * 17; });
}

/// Indices 0 and 1 are the endpoints, and the next ones lie between them. Five steps leave room for 0 and 255.
Alphas InterpolatedAlphas(const std::uint8_t* block, bool seven_steps, bool rounded) {
  const auto everywhere = [](unsigned value) { return Lanes(_mm_set1_epi16(static_cast<short>(value))); };
  const unsigned steps = 5 + 2 * seven_steps;
  const Lanes start = everywhere(steps * block[0] + (rounded ? steps / 2 : 0));
  const Lanes slope = everywhere(block[1] - block[0]);
  // For sums as small as these, the high half of the product is exactly the quotient.
  constexpr unsigned kOneOver[2] = {0x10000 / 5 + 1, 0x10000 / 7 + 1};
  const auto one_over_steps = __m128i(everywhere(kOneOver[seven_steps]));

  return MapIndices<3>(bytes::Load<std::uint64_t>(block) >> 16, [&](Lanes index) -> Lanes {
    const Lanes step =
        (Lanes(index == 1) & everywhere(steps)) | Lanes(_mm_subs_epu16(__m128i(index), _mm_set1_epi16(1)));
    const auto between = Lanes(_mm_mulhi_epu16(__m128i(start + step * slope), one_over_steps));
    const auto is_extreme = Lanes(_mm_cmpgt_epi16(__m128i(index), __m128i(everywhere(steps))));
    return (between & ~is_extreme) | (Lanes(index == 7) & is_extreme) >> 8;
  });
}

Alphas DxtAlphas(const std::uint8_t* block) { return InterpolatedAlphas(block, block[0] > block[1], true); }
Alphas AtcAlphas(const std::uint8_t* block) { return InterpolatedAlphas(block, block[0] >= block[1], false); }

/// Two colours of 5, 6 and 5 bits as opaque ones of 8, with the top bits of each channel repeated below it.
Lanes Expand565(const std::uint8_t* packed, bool red_first) {
  constexpr std::uint16_t kRed = 1, kGreen = 1 << 5, kBlue = 1 << 11;  // These move a channel to the top of its lane.
  constexpr Lanes kRedFirst = {kRed, kGreen, kBlue, 0, kRed, kGreen, kBlue, 0};
  constexpr Lanes kBlueFirst = {kBlue, kGreen, kRed, 0, kBlue, kGreen, kRed, 0};
  const Lanes top = FourTimesEach(bytes::Load<std::uint32_t>(packed)) * (red_first ? kRedFirst : kBlueFirst);
  const Lanes five = top & Lanes{0xF800, 0, 0xF800, 0, 0xF800, 0, 0xF800, 0};
  const Lanes six = top & Lanes{0, 0xFC00, 0, 0, 0, 0xFC00, 0, 0};
  return (five | six) >> 8 | five >> 13 | six >> 14 | Lanes{0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
}

/// In a block that stands alone, endpoints in rising order give up one colour for transparent black.
Colours DxtColours(const std::uint8_t* block, bool red_first, bool stands_alone) {
  const auto c0 = bytes::Load<std::uint16_t>(block);
  const auto c1 = bytes::Load<std::uint16_t>(block + 2);
  const Lanes ends = Expand565(block, red_first);
  const Lanes other_ends = __builtin_shufflevector(ends, ends, 4, 5, 6, 7, 0, 1, 2, 3);
  const Lanes between[2] = {(2 * ends + other_ends) / 3, (ends + other_ends) / 2 * Lanes{1, 1, 1, 1, 0, 0, 0, 0}};
  const __m128i palette = _mm_packus_epi16(__m128i(ends), __m128i(between[stands_alone & (c0 <= c1)]));
  return LookUpColours(ColourPalette(palette), block);
}

/// The values of one channel in the four entries of an ATC palette.
std::array<float, 4> AtcRamp(float first, float second, bool starts_at_black) {
  if (starts_at_black) return {0, std::abs(first - second * 0.25f), first, second};
  const float distance = second - first;
  return {first, std::abs(first + distance * 0.33333334f), std::abs(first + distance * 0.6666667f), second};
}

Colours AtcColours(const std::uint8_t* block) {
  const auto c0 = bytes::Load<std::uint16_t>(block);      // A mode bit, and 5, 5, 5.
  const auto c1 = bytes::Load<std::uint16_t>(block + 2);  // 5, 6, 5.
  const bool starts_at_black = BitsAt(c0, 15, 1);
  const auto unit = [](unsigned packed, unsigned lowest, unsigned count) {
    return static_cast<float>(BitsAt(packed, lowest, count)) / static_cast<float>((1 << count) - 1);
  };
  const auto blue = AtcRamp(unit(c0, 0, 5), unit(c1, 0, 5), starts_at_black);
  const auto green = AtcRamp(unit(c0, 5, 5), unit(c1, 5, 6), starts_at_black);
  const auto red = AtcRamp(unit(c0, 10, 5), unit(c1, 11, 5), starts_at_black);

  const auto byte = [](float value) { return static_cast<unsigned>(value * 255.0f); };
  ColourPalette palette = {};
  for (std::size_t i = 0; i < red.size(); ++i) palette[i] = MakeColour(byte(blue[i]), byte(green[i]), byte(red[i]));
  return LookUpColours(palette, block);
}

/// The third coordinate of a unit vector. All three are taken to run from 0 to 1, not from -1.
unsigned DeriveZ(unsigned x_byte, unsigned y_byte) {
  const float x = static_cast<float>(x_byte) / 255.0f;
  const float y = static_cast<float>(y_byte) / 255.0f;
  return static_cast<unsigned>(std::sqrt(std::max((1.0f - x * x) - y * y, 0.0f)) * 255.0f);
}

Colours Decode3dcX(const std::uint8_t* block) {
  const Alphas x = DxtAlphas(block);
  return EachRow([&](unsigned row) -> Row { return x[row] * MakeColour(1, 1, 1, 1); });
}

Tile<Colour> Decode3dcXY(const std::uint8_t* block) {
  const auto x = std::bit_cast<Tile<unsigned>>(DxtAlphas(block));
  const auto y = std::bit_cast<Tile<unsigned>>(DxtAlphas(block + kHalfBlock));
  Tile<Colour> tile;
  for (std::size_t i = 0; i < kBlockPixels; ++i) tile[i] = MakeColour(DeriveZ(x[i], y[i]), y[i], x[i]);
  return tile;
}

template <auto kAlphas, class Decode>
std::shared_ptr<SurfaceData> DecodeWithAlpha(const SurfaceData& source, PixelFormatDescriptor target, Decode colours) {
  return DecodeBlocks<2 * kHalfBlock>(source, target, [colours](const std::uint8_t* block) {
    return WithAlphas(colours(block + kHalfBlock), kAlphas(block));
  });
}

}  // namespace

std::shared_ptr<SurfaceData> ConverterDXTC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  const bool red_first = swap_red_blue_;
  const auto alone = [red_first](const std::uint8_t* block) { return DxtColours(block, red_first, true); };
  const auto beside_alpha = [red_first](const std::uint8_t* block) { return DxtColours(block, red_first, false); };
  switch (GetCompressFormat(source->Format())) {
    case CompressFormat::DXT1:
    case CompressFormat::DXT1_A1: return DecodeBlocks<kHalfBlock>(*source, target, alone);
    case CompressFormat::DXT3: return DecodeWithAlpha<ExplicitAlphas>(*source, target, beside_alpha);
    case CompressFormat::DXT5: return DecodeWithAlpha<DxtAlphas>(*source, target, beside_alpha);
    default: return SurfaceData::Null;
  }
}

std::shared_ptr<SurfaceData> Converter3DC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  if (GetCompressFormat(source->Format()) == CompressFormat::ThreeDC_X)
    return DecodeBlocks<kHalfBlock>(*source, target, Decode3dcX);
  return DecodeBlocks<2 * kHalfBlock>(*source, target, Decode3dcXY);
}

std::shared_ptr<SurfaceData> ConverterATC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  switch (GetCompressFormat(source->Format())) {
    case CompressFormat::ATC_RGB: return DecodeBlocks<kHalfBlock>(*source, target, AtcColours);
    case CompressFormat::ATC_RGBA_EXPLICIT_ALPHA: return DecodeWithAlpha<ExplicitAlphas>(*source, target, AtcColours);
    case CompressFormat::ATC_RGBA_INTERPOLATED_ALPHA: return DecodeWithAlpha<AtcAlphas>(*source, target, AtcColours);
    default: return SurfaceData::Null;
  }
}

}  // namespace halvo::image
