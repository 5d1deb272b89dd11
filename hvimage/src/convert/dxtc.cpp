// DXT and its relatives 3DC and ATC. All of them look pixels up in a small palette that two endpoints span.
#include <cmath>

#include "bytes/bytes.h"
#include "convert/block_decoding.h"
#include "convert/decoders.h"

namespace halvo::image {
namespace {

/// A block of 16 bytes is two of these, alpha before colour.
constexpr std::size_t kHalfBlock = 8;

using ColourPalette = std::array<Colour, 4>;
using AlphaPalette = std::array<std::uint8_t, 8>;
using Alphas = Tile<std::uint8_t>;

/// The indices start at the lowest bit.
template <unsigned kIndexBits, class Entry>
Tile<Entry> LookUp(const std::array<Entry, 1 << kIndexBits>& palette, std::uint64_t indices) {
  // Pixel i takes the bits from i * kIndexBits on, so with 3-bit indices pixel 5 reads bits 15 to
  // 17. An index of kIndexBits bits cannot go past the 1 << kIndexBits entries, so the lookup
  // needs no range check.
  Tile<Entry> tile;
  for (unsigned i = 0; i < kBlockPixels; ++i) tile[i] = palette[BitsAt(indices, i * kIndexBits, kIndexBits)];
  return tile;
}

// The endpoints fill bytes 0 to 3 of the half block. The 32 bits after them hold 16 indices of 2
// bits.
Tile<Colour> LookUpColours(const ColourPalette& palette, const std::uint8_t* block) {
  return LookUp<2>(palette, bytes::Load<std::uint32_t>(block + 4));
}

Tile<Colour> WithAlphas(Tile<Colour> tile, const Alphas& alphas) {
  for (std::size_t i = 0; i < kBlockPixels; ++i) tile[i] = WithAlpha(tile[i], alphas[i]);
  return tile;
}

// Sixteen 4-bit alphas fill the half block with no endpoints or palette. Pixel i has bits 4 * i to
// 4 * i + 3 of the loaded word, widened to a byte.
Alphas ExplicitAlphas(const std::uint8_t* block) {
  const auto nibbles = bytes::Load<std::uint64_t>(block);
  Alphas alphas;
  for (unsigned i = 0; i < kBlockPixels; ++i) alphas[i] = Replicate(BitsAt(nibbles, 4 * i, 4), 4);
  return alphas;
}

/// The endpoints and what lies between them. Fewer than seven steps leave room for 0 and 255.
template <unsigned kSteps>
AlphaPalette AlphaRamp(std::uint8_t first, std::uint8_t second, bool rounded) {
  // Entries 6 and 7 start as 0 and 255. Five steps write entries 2 to 5 only and leave those two
  // alone, while seven steps write 2 to 7 and replace them.
  AlphaPalette palette = {first, second, 0, 0, 0, 0, 0, 0xFF};
  for (unsigned k = 1; k < kSteps; ++k) {
    // With endpoints 200 and 100, seven steps and k = 1, the sum is 6 * 200 + 100 = 1300. Rounded,
    // (1300 + 3) / 7 gives 186; cut off, it gives 185.
    palette[k + 1] = ((kSteps - k) * first + k * second + (rounded ? kSteps / 2 : 0)) / kSteps;
  }
  return palette;
}

// Bytes 0 and 1 are the endpoints. The shift drops them from the loaded word and leaves 48 bits,
// which are 16 indices of 3 bits.
Alphas InterpolatedAlphas(const std::uint8_t* block, bool seven_steps, bool rounded) {
  const AlphaPalette palette =
      seven_steps ? AlphaRamp<7>(block[0], block[1], rounded) : AlphaRamp<5>(block[0], block[1], rounded);
  return LookUp<3>(palette, bytes::Load<std::uint64_t>(block) >> 16);
}

// The order of the endpoints picks the ramp, and the two families differ when they are equal. For
// 80 and 80, DXT takes five steps, so index 6 means 0; ATC takes seven, so index 6 means 80.
Alphas DxtAlphas(const std::uint8_t* block) { return InterpolatedAlphas(block, block[0] > block[1], true); }
Alphas AtcAlphas(const std::uint8_t* block) { return InterpolatedAlphas(block, block[0] >= block[1], false); }

/// In the order of memory.
using Channels = std::array<unsigned, 3>;

// Each field is widened to 8 bits before any mixing, so a full field of 31 or 63 becomes 255. The
// flag only decides whether red or blue lands in the first byte.
Channels Expand565(unsigned packed, bool red_first) {
  const unsigned red = Replicate(BitsAt(packed, 11, 5), 5);
  const unsigned green = Replicate(BitsAt(packed, 5, 6), 6);
  const unsigned blue = Replicate(BitsAt(packed, 0, 5), 5);
  return red_first ? Channels{red, green, blue} : Channels{blue, green, red};
}

// A weighted mean in whole numbers, cut off rather than rounded. Mix<2, 1> of 255 and 0 is 510 / 3
// = 170, and Mix<1, 0> gives the first endpoint unchanged.
template <unsigned kPartsOfFirst, unsigned kPartsOfSecond>
Colour Mix(const Channels& first, const Channels& second) {
  const auto mix = [&](int i) {
    return (kPartsOfFirst * first[i] + kPartsOfSecond * second[i]) / (kPartsOfFirst + kPartsOfSecond);
  };
  return MakeColour(mix(0), mix(1), mix(2));
}

/// In a block that stands alone, endpoints in rising order give up one colour for transparent black.
Tile<Colour> DxtColours(const std::uint8_t* block, bool red_first, bool stands_alone) {
  const auto c0 = bytes::Load<std::uint16_t>(block);
  const auto c1 = bytes::Load<std::uint16_t>(block + 2);
  const Channels e0 = Expand565(c0, red_first);
  const Channels e1 = Expand565(c1, red_first);
  ColourPalette palette = {Mix<1, 0>(e0, e1), Mix<0, 1>(e0, e1), Mix<2, 1>(e0, e1), Mix<1, 2>(e0, e1)};
  // The packed words are compared, not the expanded channels, and equal endpoints count as rising.
  // Entry 2 then becomes the midpoint, such as 127 between 255 and 0, and entry 3 becomes 0 in all
  // its bytes. Beside an alpha half block this must not happen, whatever the order, so the
  // four-colour palette stays.
  if (stands_alone && c0 <= c1) palette = {palette[0], palette[1], Mix<1, 1>(e0, e1), 0};
  return LookUpColours(palette, block);
}

/// The values of one channel in the four entries of an ATC palette.
std::array<float, 4> AtcRamp(float first, float second, bool starts_at_black) {
  // The difference can fall below zero: 0.1 and 0.8 give 0.1 - 0.2 = -0.1, which abs turns into
  // 0.1. Without abs a negative value would reach the cast to unsigned in AtcColours, which is
  // undefined.
  if (starts_at_black) return {0, std::abs(first - second * 0.25f), first, second};
  const float distance = second - first;
  return {first, std::abs(first + distance * 0.33333334f), std::abs(first + distance * 0.6666667f), second};
}

// The mode bit costs the first endpoint one bit of green, so its green is divided by 31 and that
// of the second by 63. Mixing is done in floats from 0 to 1 and cut to bytes at the end, unlike
// DXT, which expands to bytes first.
Tile<Colour> AtcColours(const std::uint8_t* block) {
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
  ColourPalette palette;
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = MakeColour(byte(blue[i]), byte(green[i]), byte(red[i]));
  return LookUpColours(palette, block);
}

/// The third coordinate of a unit vector. All three are taken to run from 0 to 1, not from -1.
unsigned DeriveZ(unsigned x_byte, unsigned y_byte) {
  // For 128 and 128, 1 - 0.252 - 0.252 leaves about 0.496, whose root times 255 is cut to 179.
  // When x and y are too long for a unit vector, as with 255 and 255, max holds the difference at
  // 0; otherwise the root would be NaN and its cast undefined.
  const float x = static_cast<float>(x_byte) / 255.0f;
  const float y = static_cast<float>(y_byte) / 255.0f;
  return static_cast<unsigned>(std::sqrt(std::max((1.0f - x * x) - y * y, 0.0f)) * 255.0f);
}

// The single channel is stored like a DXT5 alpha half block. Its value goes into all four
// channels, alpha included.
Tile<Colour> Decode3dcX(const std::uint8_t* block) {
  const Alphas x = DxtAlphas(block);
  Tile<Colour> tile;
  for (std::size_t i = 0; i < kBlockPixels; ++i) tile[i] = MakeColour(x[i], x[i], x[i], x[i]);
  return tile;
}

// Two alpha-style half blocks, x first. In memory the pixel is z, y, x.
Tile<Colour> Decode3dcXY(const std::uint8_t* block) {
  const Alphas x = DxtAlphas(block);
  const Alphas y = DxtAlphas(block + kHalfBlock);
  Tile<Colour> tile;
  for (std::size_t i = 0; i < kBlockPixels; ++i) tile[i] = MakeColour(DeriveZ(x[i], y[i]), y[i], x[i]);
  return tile;
}

// Joins any alpha decoder, which reads the first 8 bytes, to any colour decoder, which reads the
// next 8. The colours come as an argument, not a template parameter, because the DXT lambdas carry
// a captured flag.
template <auto kAlphas, class Colours>
std::shared_ptr<SurfaceData> DecodeWithAlpha(const SurfaceData& source, PixelFormatDescriptor target, Colours colours) {
  return DecodeBlocks<2 * kHalfBlock>(source, target, [colours](const std::uint8_t* block) {
    return WithAlphas(colours(block + kHalfBlock), kAlphas(block));
  });
}

}  // namespace

// DXT1 and DXT1_A1 decode alike, so a DXT1 block with rising endpoints also yields transparent
// pixels. Only these two use the stand-alone palette; DXT3 and DXT5 take their alpha from the half
// block in front.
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

// Every format but ThreeDC_X is read as two channels in 16-byte blocks. There is no null result
// for a foreign format here, as there is in the other two converters, so the caller has to pass a
// 3DC source.
std::shared_ptr<SurfaceData> Converter3DC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  if (GetCompressFormat(source->Format()) == CompressFormat::ThreeDC_X)
    return DecodeBlocks<kHalfBlock>(*source, target, Decode3dcX);
  return DecodeBlocks<2 * kHalfBlock>(*source, target, Decode3dcXY);
}

// The plain format has 8-byte blocks of colour alone; the other two put an alpha half block in
// front. The explicit alphas are read just as for DXT3, but the interpolated ones need AtcAlphas
// for its own choice of ramp and its cut-off division.
std::shared_ptr<SurfaceData> ConverterATC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  switch (GetCompressFormat(source->Format())) {
    case CompressFormat::ATC_RGB: return DecodeBlocks<kHalfBlock>(*source, target, AtcColours);
    case CompressFormat::ATC_RGBA_EXPLICIT_ALPHA: return DecodeWithAlpha<ExplicitAlphas>(*source, target, AtcColours);
    case CompressFormat::ATC_RGBA_INTERPOLATED_ALPHA: return DecodeWithAlpha<AtcAlphas>(*source, target, AtcColours);
    default: return SurfaceData::Null;
  }
}

}  // namespace halvo::image
