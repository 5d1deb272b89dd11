/*
 * Feeds one row of bytes through `Copy` for pairs of layouts and compares the result byte for
 * byte. The later tests pin down when a copy counts as an identity, and which formats have a
 * `Layout` at all. Sources and results stand as they lie in memory, so a name's last channel comes
 * first.
 */
#include "format/scanline.h"

#include <gtest/gtest.h>

#include <vector>

#include "hvimage/format_literal.h"

namespace halvo::image::scanline {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// The rows of little-endian 16-bit words.
Bytes Words(std::initializer_list<std::uint16_t> words) {
  Bytes bytes;
  for (std::uint16_t word : words)
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
  return bytes;
}

TEST(ScanlineCopy, PutsEveryChannelWhereTheTargetWantsIt) {
  // The target is a `Layout` and not a format, so that a case can also ask for the variant that
  // `Opaque()` makes of one.
  struct Case {
    const char* name;
    PixelFormatDescriptor from;
    Layout to;
    Bytes source;
    Bytes expected;
  };
  // In 1555, 0x801F is alpha 1 and red 31 in the low bits; red moves up to 0x7C00 and the alpha
  // bit stays, which gives 0xFC00. In 565, 0x8410 is red 16, green 32 and blue 16; shifted left by
  // 3, 2 and 3 bits, each becomes 128.
  const Case cases[] = {
      // Byte orders: memory order is the reverse of the name.
      {"red and blue bytes, three pixels",
       "B8G8R8"_format,
       kR8G8B8,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {3, 2, 1, 6, 5, 4, 9, 8, 7}},
      {"alpha carried into padding", "A8B8G8R8"_format, kX8R8G8B8, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 7, 6, 5, 8}},
      {"alpha first", "R8G8B8A8"_format, kX8R8G8B8, {1, 2, 3, 4}, {2, 3, 4, 1}},
      {"alpha dropped", "A8R8G8B8"_format, kB8G8R8, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 7, 6, 5}},
      {"padding made opaque", "X8B8G8R8"_format, LayoutOf("X8B8G8R8"_format)->Opaque(), {1, 2, 3, 4}, {1, 2, 3, 0xFF}},
      {"alpha kept as alpha", "A8B8G8R8"_format, LayoutOf("X8B8G8R8"_format)->Opaque(), {1, 2, 3, 4}, {1, 2, 3, 4}},
      // Packed words: the alpha bit and green stay, red and blue change places.
      {"1555, red and blue fields", "A1B5G5R5"_format, kX1R5G5B5, Words({0x801F, 0x03E0, 0x7C00}),
       Words({0xFC00, 0x03E0, 0x001F})},
      {"565, red and blue fields", "B5G6R5"_format, kR5G6B5, Words({0x001F, 0x07E0, 0xF800}),
       Words({0xF800, 0x07E0, 0x001F})},
      {"565 as it stands", "R5G6B5"_format, kR5G6B5, Words({0x1234}), Words({0x1234})},
      // Widened fields keep their low bits zero.
      {"565 to bytes", "R5G6B5"_format, kB8G8R8, Words({0xF800, 0x07E0, 0x001F}), {0xF8, 0, 0, 0, 0xFC, 0, 0, 0, 0xF8}},
      {"565 halves to bytes", "R5G6B5"_format, kB8G8R8, Words({0x8410}), {128, 128, 128}},
      {"1555 to bytes", "A1R5G5B5"_format, kB8G8R8, Words({0x8421}), {0x08, 0x08, 0x08}},
      {"4444 to bytes",
       "A4R4G4B4"_format,
       LayoutOf("A8R8G8B8"_format).value(),
       Words({0xF18F}),
       {0xF0, 0x80, 0x10, 0xF0}},
      {"no pixels", "B8G8R8"_format, kR8G8B8, {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto from = LayoutOf(test.from);
    ASSERT_TRUE(from);
    const std::uint64_t width = test.source.size() / from->bytes;
    // The filler makes a byte that `Row` fails to write show up, most of all in padding. The case
    // without pixels runs with a width of 0.
    Bytes target(width * test.to.bytes, 0xAA);
    Copy(*from, test.to).Row(test.source.data(), target.data(), width);
    EXPECT_EQ(target, test.expected);
  }
}

// Alpha over padding in the same place still agrees, since the byte is carried along. Opaque
// padding has to be written, so it rules out an identity even between equal layouts.
TEST(ScanlineCopy, CopiesRowsThatAgreeWhole) {
  EXPECT_TRUE(Copy(*LayoutOf("A8R8G8B8"_format), kX8R8G8B8).Identity());
  EXPECT_TRUE(Copy(*LayoutOf("A1R5G5B5"_format), kX1R5G5B5).Identity());
  EXPECT_FALSE(Copy(*LayoutOf("X8R8G8B8"_format), kX8R8G8B8.Opaque()).Identity());
  EXPECT_FALSE(Copy(*LayoutOf("R8G8B8"_format), kB8G8R8).Identity());
}

TEST(ScanlineLayout, DescribesOnlyColourAlphaAndPadding) {
  EXPECT_EQ(LayoutOf("R8G8B8"_format), kR8G8B8);
  EXPECT_EQ(LayoutOf("s_X8R8G8B8"_format), kX8R8G8B8);
  EXPECT_EQ(LayoutOf("X1R5G5B5"_format), kX1R5G5B5);
  EXPECT_EQ(LayoutOf("R8G8B8"_format)->ByteOf(Channel::R), 2);
  EXPECT_EQ(LayoutOf("A8B8G8R8"_format)->ByteOf(Channel::R), 0);
  // A 5-bit field fills no byte of its own, so it has no byte position.
  EXPECT_EQ(kR5G6B5.ByteOf(Channel::R), std::nullopt);
  for (PixelFormatDescriptor other : {"L8"_format, "DXT1"_format, "A8L8"_format, "A16B16G16R16"_format}) {
    EXPECT_EQ(LayoutOf(other), std::nullopt) << ToString(other);
  }
}

}  // namespace
}  // namespace halvo::image::scanline
