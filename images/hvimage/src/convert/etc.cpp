// ETC1, ETC2 and EAC, as Khronos defines them. A block is a big-endian 64-bit word, whose bits are numbered here as
// they are there, and its pixels are indexed column by column.
#include <algorithm>
#include <cstdlib>

#include "bytes/bytes.h"
#include "convert/block_decoding.h"
#include "convert/decoders.h"

namespace halvo::image {
namespace {

using Block = std::uint64_t;
using Rgb = std::array<int, 3>;
using Palette = std::array<Colour, 4>;

// In the T and H modes this bit is part of the distance instead, so those modes hand `Paint` the
// same palette for both halves.
constexpr unsigned kFlipBit = 32;
constexpr unsigned kDifferentialBit = 33;  ///< With punch-through alpha it says "opaque" instead.
// The index whose high bit is 1 and whose low bit is 0. Without `opaque` it stands for a pixel of
// all zero bits.
constexpr std::size_t kTransparentIndex = 2;

/// The small and the large step from the base colour, in each table.
constexpr int kIntensities[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// The steps of the T and H modes, chosen by a number of three bits.
constexpr int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

/// The modifiers for the indices 0 to 3. That for index i + 4 is the one's complement of that for i.
constexpr int kEacModifiers[16][4] = {
    {-3, -6, -9, -15}, {-3, -7, -10, -13}, {-2, -5, -8, -13}, {-2, -4, -6, -13}, {-3, -6, -8, -12}, {-3, -7, -9, -11},
    {-4, -7, -8, -11}, {-3, -5, -8, -11},  {-2, -6, -8, -10}, {-2, -5, -8, -10}, {-2, -4, -8, -10}, {-2, -5, -7, -10},
    {-3, -4, -7, -10}, {-1, -2, -3, -10},  {-4, -6, -8, -9},  {-3, -5, -7, -9},
};

// Read big-endian, the first byte lands in bits 56 to 63, which the bit positions below rely on.
Block LoadBlock(const std::uint8_t* bytes) { return bytes::LoadBig<Block>(bytes); }

/// A block's number for pixel `i` of a tile.
constexpr unsigned ColumnMajor(unsigned i) { return i % kBlockSide * kBlockSide + i / kBlockSide; }

// Widens each channel from `bits` bits to 8. The result is signed so that steps and differences
// may go below zero before they are clamped.
Rgb Expand(unsigned red, unsigned green, unsigned blue, unsigned bits) {
  return {static_cast<int>(Replicate(red, bits)), static_cast<int>(Replicate(green, bits)),
          static_cast<int>(Replicate(blue, bits))};
}

// One step moves all three channels, but each is clamped by itself: 250 + 8 stays at 255 while the
// others move in full.
Colour Shifted(const Rgb& base, int step) {
  const auto channel = [&](int i) { return std::clamp(base[i] + step, 0, 255); };
  return MakeColour(channel(0), channel(1), channel(2));
}

/// The block has two halves, side by side or, when flipped, one above the other.
Tile<Colour> Paint(Block block, std::array<Palette, 2> halves, bool opaque) {
  // `halves` is a copy, so clearing the entry leaves the caller's palettes alone.
  if (!opaque) halves[0][kTransparentIndex] = halves[1][kTransparentIndex] = 0;
  // Bit n of a mask is pixel n, counted down the columns. 0xFF00 takes pixels 8 to 15, the two
  // right columns; 0xCCCC takes pixels 2 and 3 of each column, the two lower rows.
  constexpr unsigned kRightHalf = 0xFF00;
  constexpr unsigned kLowerHalf = 0xCCCC;
  const unsigned second_half = BitsAt(block, kFlipBit, 1) ? kLowerHalf : kRightHalf;
  Tile<Colour> tile;
  for (unsigned i = 0; i < kBlockPixels; ++i) {
    const unsigned pixel = ColumnMajor(i);
    // The high bits of the indices lie in bits 16 to 31 and the low bits in 0 to 15. The tile
    // itself runs along the rows, so `i` = 1 reads pixel 4, from bits 20 and 4.
    tile[i] = halves[BitsAt(second_half, pixel, 1)][BitsAt(block, 16 + pixel, 1) << 1 | BitsAt(block, pixel, 1)];
  }
  return tile;
}

/// The individual and the differential mode: each half has a base colour and a table of intensities.
Tile<Colour> DecodeHalves(Block block, const Rgb& first, const Rgb& second, bool opaque) {
  const auto palette = [opaque](const Rgb& base, unsigned table) {
    // Without `opaque`, index 0 is the plain base colour, and `Paint` replaces index 2, the other
    // user of the small step.
    const int small = opaque ? kIntensities[table][0] : 0;
    const int large = kIntensities[table][1];
    // The order is that of the indices: table 0 gives +2, +8, -2, -8.
    return Palette{Shifted(base, small), Shifted(base, large), Shifted(base, -small), Shifted(base, -large)};
  };
  return Paint(block, {palette(first, BitsAt(block, 37, 3)), palette(second, BitsAt(block, 34, 3))}, opaque);
}

Tile<Colour> DecodeIndividual(Block block) {
  // The two halves alternate by nibble, red first: bits 60 to 63 belong to the first half and 56
  // to 59 to the second.
  return DecodeHalves(block, Expand(BitsAt(block, 60, 4), BitsAt(block, 52, 4), BitsAt(block, 44, 4), 4),
                      Expand(BitsAt(block, 56, 4), BitsAt(block, 48, 4), BitsAt(block, 40, 4), 4), true);
}

Tile<Colour> DecodeT(Block block, bool opaque) {
  // Red is split around bit 58. That bit and 61 to 63 carry no colour, because they are what makes
  // the red sum in `DecodeDifferential` overflow.
  const Rgb first =
      Expand(BitsAt(block, 59, 2) << 2 | BitsAt(block, 56, 2), BitsAt(block, 52, 4), BitsAt(block, 48, 4), 4);
  const Rgb second = Expand(BitsAt(block, 44, 4), BitsAt(block, 40, 4), BitsAt(block, 36, 4), 4);
  // Bit 33 is skipped, since it holds the differential or opaque flag.
  const int distance = kDistances[BitsAt(block, 34, 2) << 1 | BitsAt(block, 32, 1)];
  // The first colour stands alone, and the other three entries lie on a line through the second.
  const Palette palette = {Shifted(first, 0), Shifted(second, distance), Shifted(second, 0),
                           Shifted(second, -distance)};
  return Paint(block, {palette, palette}, opaque);
}

Tile<Colour> DecodeH(Block block, bool opaque) {
  // Bits 53 to 55 and 50 are skipped, as they make green overflow. Bit 63 is skipped too: it is
  // free to keep red in range, as red is tested first.
  const Rgb first = Expand(BitsAt(block, 59, 4), BitsAt(block, 56, 3) << 1 | BitsAt(block, 52, 1),
                           BitsAt(block, 51, 1) << 3 | BitsAt(block, 47, 3), 4);
  // The colours are compared as arrays, by red, then green, then blue. With bit 34 set, bit 32
  // clear and `first` not the smaller, the number is 5 and the distance 32.
  const Rgb second = Expand(BitsAt(block, 43, 4), BitsAt(block, 39, 4), BitsAt(block, 35, 4), 4);
  // The order of the two colours stands for the lowest bit.
  const int distance = kDistances[BitsAt(block, 34, 1) << 2 | BitsAt(block, 32, 1) << 1 | (first >= second)];
  const Palette palette = {Shifted(first, distance), Shifted(first, -distance), Shifted(second, distance),
                           Shifted(second, -distance)};
  return Paint(block, {palette, palette}, opaque);
}

/// A gradient through the colours at the origin, and four pixels to the right of it and below it.
Tile<Colour> DecodePlanar(Block block) {
  const auto expand = [](unsigned red, unsigned green, unsigned blue) {
    return Rgb{static_cast<int>(Replicate(red, 6)), static_cast<int>(Replicate(green, 7)),
               static_cast<int>(Replicate(blue, 6))};
  };
  // The skipped bits steer the mode: 63 and 55 can keep red and green in range, while 45 to 47 and
  // 42 make blue overflow.
  const Rgb origin = expand(BitsAt(block, 57, 6), BitsAt(block, 56, 1) << 6 | BitsAt(block, 49, 6),
                            BitsAt(block, 48, 1) << 5 | BitsAt(block, 43, 2) << 3 | BitsAt(block, 39, 3));
  const Rgb right =
      expand(BitsAt(block, 34, 5) << 1 | BitsAt(block, 32, 1), BitsAt(block, 25, 7), BitsAt(block, 19, 6));
  // The three colours use up the low half of the word, so there are no indices and `Paint` has no
  // part here.
  const Rgb below = expand(BitsAt(block, 13, 6), BitsAt(block, 6, 7), BitsAt(block, 0, 6));

  Tile<Colour> tile;
  for (int i = 0; i < static_cast<int>(kBlockPixels); ++i) {
    const auto channel = [&, x = i % 4, y = i / 4](int c) {
      // Adding 2 rounds to the nearest. From 0 at the origin to 255 at the right, x = 3 in the top
      // row gives 767 >> 2 = 191.
      return (x * (right[c] - origin[c]) + y * (below[c] - origin[c]) + 4 * origin[c] + 2) >> 2;
    };
    // A step of 0 is there for the clamp: with 255 at the origin and 0 at both other points, the
    // last pixel comes to -127.
    tile[i] = Shifted({channel(0), channel(1), channel(2)}, 0);
  }
  return tile;
}

/// The second colour is a difference from the first. The first channel that overflows selects another mode.
Tile<Colour> DecodeDifferential(Block block, bool opaque) {
  const auto base = [block](unsigned channel) { return BitsAt(block, 59 - 8 * channel, 5); };
  // The exclusive or and the subtraction extend the sign of three bits: 3 stays 3, 4 becomes -4
  // and 7 becomes -1.
  const auto moved = [&](unsigned channel) { return base(channel) + (BitsAt(block, 56 - 8 * channel, 3) ^ 4) - 4; };
  constexpr unsigned kLargest = 31;  // Being unsigned, a sum below zero exceeds it too.
  // The order of the tests matters. A T block keeps colours in the bits of green and blue, which
  // may seem to overflow as well, and the same holds for blue in an H block.
  if (moved(0) > kLargest) return DecodeT(block, opaque);
  if (moved(1) > kLargest) return DecodeH(block, opaque);
  // Planar blocks have no transparent index, so `opaque` does not matter to them.
  if (moved(2) > kLargest) return DecodePlanar(block);
  return DecodeHalves(block, Expand(base(0), base(1), base(2), 5), Expand(moved(0), moved(1), moved(2), 5), opaque);
}

Tile<Colour> DecodeOpaque(const std::uint8_t* bytes) {
  const Block block = LoadBlock(bytes);
  return BitsAt(block, kDifferentialBit, 1) ? DecodeDifferential(block, true) : DecodeIndividual(block);
}

Tile<Colour> DecodePunchThrough(const std::uint8_t* bytes) {
  const Block block = LoadBlock(bytes);
  // The flag's bit is taken for opacity here, so there is no individual mode.
  return DecodeDifferential(block, BitsAt(block, kDifferentialBit, 1));
}

Tile<std::array<std::uint8_t, 3>> DecodeWithoutAlpha(const std::uint8_t* bytes) {
  const Tile<Colour> colours = DecodeOpaque(bytes);
  Tile<std::array<std::uint8_t, 3>> tile;
  // Copies the first three bytes of each colour as they lie in memory and drops the fourth.
  for (std::size_t i = 0; i < kBlockPixels; ++i) std::memcpy(&tile[i], &colours[i], sizeof tile[i]);
  return tile;
}

/// `value` makes a pixel from the block's base byte, its multiplier and a modifier.
template <class Value>
auto DecodeEac(const std::uint8_t* bytes, Value value) {
  // From the top: 8 bits of base, 4 of multiplier, 4 of table number, then sixteen indices of 3
  // bits.
  const Block block = LoadBlock(bytes);
  const auto multiplier = static_cast<int>(BitsAt(block, 52, 4));
  const auto& modifiers = kEacModifiers[BitsAt(block, 48, 4)];

  std::array<decltype(value(0, 0, 0)), 8> palette;
  for (std::size_t i = 0; i < std::size(modifiers); ++i) {
    palette[i] = value(bytes[0], multiplier, modifiers[i]);
    // The complement of m is -m - 1, so -3 pairs with 2 and -15 with 14.
    palette[i + 4] = value(bytes[0], multiplier, ~modifiers[i]);
  }
  Tile<typename decltype(palette)::value_type> tile;
  // Pixel 0 has the highest index, at bits 45 to 47, and pixel 15 the lowest, at 0 to 2.
  for (unsigned i = 0; i < kBlockPixels; ++i) tile[i] = palette[BitsAt(block, 45 - 3 * ColumnMajor(i), 3)];
  return tile;
}

Tile<Colour> DecodeWithAlpha(const std::uint8_t* bytes) {
  const auto alphas = DecodeEac(
      bytes, [](int base, int multiplier, int modifier) { return std::clamp(base + multiplier * modifier, 0, 255); });
  // The alpha block comes first and the colour block follows it.
  Tile<Colour> tile = DecodeOpaque(bytes + sizeof(Block));
  for (std::size_t i = 0; i < kBlockPixels; ++i) tile[i] = WithAlpha(tile[i], alphas[i]);
  return tile;
}

// A multiplier of 0 stands for one eighth, not for no step: modifier -3 gives -3 there, and -48
// with multiplier 2.
int ElevenBitStep(int multiplier, int modifier) { return multiplier == 0 ? modifier : 8 * multiplier * modifier; }

Tile<std::uint16_t> DecodeUnsigned11(const std::uint8_t* bytes) {
  return DecodeEac(bytes, [](int base, int multiplier, int modifier) {
    // The 4 puts the base in the middle of its eight values, so 255 starts at 2044 and the clamp
    // stops it at 2047.
    const int value = std::clamp(8 * base + 4 + ElevenBitStep(multiplier, modifier), 0, 2047);
    return static_cast<std::uint16_t>(Replicate(value, 11, 16));
  });
}

Tile<std::uint16_t> DecodeSigned11(const std::uint8_t* bytes) {
  return DecodeEac(bytes, [](int base_byte, int multiplier, int modifier) {
    // The byte arrives as 0 to 255 and is read again as signed. -128 counts as -127, which keeps
    // the range symmetric.
    const int base = std::max<int>(static_cast<std::int8_t>(base_byte), -127);
    const int value = std::clamp(8 * base + ElevenBitStep(multiplier, modifier), -1023, 1023);
    // The magnitude is widened without its sign, so that 1023 and -1023 give 32767 and -32767. The
    // negation wraps, and its low 16 bits are the two's complement.
    const unsigned magnitude = Replicate(std::abs(value), 10, 15);
    return static_cast<std::uint16_t>(value < 0 ? -magnitude : magnitude);
  });
}

// Red and green are two independent blocks, red first, both read by the same one-channel decoder.
template <auto kDecodeChannel>
Tile<std::array<std::uint16_t, 2>> DecodeTwoChannels(const std::uint8_t* bytes) {
  const Tile<std::uint16_t> red = kDecodeChannel(bytes);
  const Tile<std::uint16_t> green = kDecodeChannel(bytes + sizeof(Block));
  Tile<std::array<std::uint16_t, 2>> tile;
  for (std::size_t i = 0; i < kBlockPixels; ++i) tile[i] = {red[i], green[i]};
  return tile;
}

}  // namespace

std::shared_ptr<SurfaceData> ConverterETC::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  using enum CompressFormat;
  constexpr std::size_t kOneBlock = sizeof(Block);
  constexpr std::size_t kTwoBlocks = 2 * sizeof(Block);
  switch (GetCompressFormat(source->Format())) {
    case ETC1:
    case ETC2_RGB8:
      // A target of three channels needs pixels of three bytes; the others get the whole `Colour`.
      if (ChannelCount(target) == 3) return DecodeBlocks<kOneBlock>(*source, target, DecodeWithoutAlpha);
      return DecodeBlocks<kOneBlock>(*source, target, DecodeOpaque);
    case ETC2_RGB8A1: return DecodeBlocks<kOneBlock>(*source, target, DecodePunchThrough);
    case ETC2_RGBA8: return DecodeBlocks<kTwoBlocks>(*source, target, DecodeWithAlpha);
    case EAC_R11: return DecodeBlocks<kOneBlock>(*source, target, DecodeUnsigned11);
    case EAC_SIGNED_R11: return DecodeBlocks<kOneBlock>(*source, target, DecodeSigned11);
    case EAC_RG11: return DecodeBlocks<kTwoBlocks>(*source, target, DecodeTwoChannels<DecodeUnsigned11>);
    case EAC_SIGNED_RG11: return DecodeBlocks<kTwoBlocks>(*source, target, DecodeTwoChannels<DecodeSigned11>);
    // Formats outside this family yield the null surface.
    default: return SurfaceData::Null;
  }
}

}  // namespace halvo::image
