/*
 * Pins down the pixel format descriptor, a 64-bit value that stands for a format, and what is
 * computed from it. Texts become descriptors and back, descriptors give sizes of rows, images and
 * volumes, and tables translate them to and from the codes of graphics interfaces. The half-float
 * conversions are checked at the end over their whole finite range. The tests are independent,
 * except that the switch for OpenGL half floats outlives a call and has to be set back.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "hvimage/format_codes.h"
#include "hvimage/half.h"
#include "pixels.h"

namespace halvo::image {
namespace {

using testing::ElementsAre;

// Four times this is 2^64, which wraps to 0. The tests add a little to it, so that a wrapped
// product is a small number other than 0 and cannot pass for the expected 0.
constexpr std::uint64_t kHuge = std::uint64_t{1} << 62;

TEST(PixelFormat, GoesToAndFromItsText) {
  // The numbers are written out so that a change of the bit layout shows. A block format is its
  // number shifted by 8 with bit 0 set: DXT1 is 1 << 8 | 1 = 0x101. The prefix `s_` sets bit 1 and
  // `u_` bit 2, so s_DXT5 is 6 << 8 | 3 = 0x603.
  const std::pair<const char*, std::uint64_t> kCases[] = {
      {"A8R8G8B8", 0x810203080820500},
      {"B8G8R8", 0x202080C20400},
      {"R5G6B5", 0x144060C14200},
      {"A16fB16fG16fR16f", 0x900A403901240500},
      {"R8s", 0x120200},
      {"R8sf", 0x320200},
      {"D24S8", 0x81C60600},
      {"s_A8B8G8R8", 0x808203081020502},
      {"s_u_R8", 0x20206},
      {"ChromB8ChromR8", 0x84821100},
      {"DXT1", 0x101},
      {"s_DXT5", 0x603},
      {"3DC_XY", 0x1901},
      {"ASTC_RGBA_4x4", 0x1A01},
      {"ASTC_RGBA_6x6x6", 0x3101},
  };
  for (const auto& [text, value] : kCases) {
    PixelFormatDescriptor format{};
    EXPECT_TRUE(FromString(text, &format)) << text;
    EXPECT_EQ(static_cast<std::uint64_t>(format), value) << text;
    EXPECT_EQ(ToString(format), text);
  }
}

TEST(PixelFormat, RefusesAMisspeltTextAndKeepsTheOutput) {
  // Order counts: `s_u_R8` and `R8sf` are right, while `u_s_R8` and `R8fs` are not. A fifth
  // component is refused as well.
  for (const char* text : {"r8", "R", "8", "Foo8", "R8x", "R8fs", "u_s_R8", "DXT1x", "R8G8B8A8X8"}) {
    auto format = "L8"_format;
    EXPECT_FALSE(FromString(text, &format)) << text;
    EXPECT_EQ(format, "L8"_format);
  }
}

// A result of true means only that the spelling is right. A caller that needs a real format has to
// look at the descriptor too.
TEST(PixelFormat, SomeTextsAreWellSpeltButNameNothing) {
  for (const char* text : {"", "s_", "R0", "R0G8", "R300"}) {
    auto format = "L8"_format;
    EXPECT_TRUE(FromString(text, &format)) << text;
    EXPECT_EQ(ToString(format), "INVALID_PIXEL_FORMAT") << text;
  }
  EXPECT_EQ(ToString(PixelFormatDescriptor{50 << 8 | 1}), "INVALID_PIXEL_FORMAT");

  PixelFormatMeta unnamed;
  // The same unknown component type is reported in two ways: the text of the parsed form throws,
  // while parsing the descriptor returns false.
  unnamed.components[0] = {static_cast<ComponentType>(21), 8};
  EXPECT_THROW(ToString(unnamed), std::out_of_range);
  EXPECT_FALSE(ParseFormat(MakeDescriptor(unnamed), &unnamed));
}

TEST(PixelFormat, AnswersQuestionsAboutItsParts) {
  const struct {
    bool (*holds)(PixelFormatDescriptor);
    PixelFormatDescriptor yes, no;
  } kCases[] = {
      {HasAlpha, "R4G4B4A4"_format, "DXT4"_format},  // DXT4 has the number of A.
      {HasAlphaOrDummy, "X8R8G8B8"_format, "R8G8B8"_format},
      {HasDepth, "IntZ32"_format, "DXT5"_format},
      {HasDepthOrStencil, "S8"_format, "IntZ32"_format},
      {HasStencil, "D24S8"_format, "PVRTC_2bpp_RGB"_format},
      {HasPalette, "P8"_format, "L8"_format},
      {HasFloatComponent, "X24S8D32f"_format, "R32"_format},
      {IsASTC, "ASTC_RGBA_6x6x6"_format, "3DC_XY"_format},
      {IsPVRTC, "PVRTC2_4bpp"_format, "ETC1"_format},
      {IsPVRTCv1, "s_PVRTC_4bpp_RGBA"_format, "PVRTC2_2bpp"_format},
      {IsSRGB, SetSRGB("DXT1"_format, true), SetSRGB("s_DXT1"_format, false)},
      {IsUnormalized, SetUnormalized("R8"_format, true), "s_R8"_format},
  };
  for (const auto& c : kCases) {
    EXPECT_TRUE(c.holds(c.yes)) << ToString(c.yes);
    EXPECT_FALSE(c.holds(c.no)) << ToString(c.no);
    // No question may be answered with yes for the empty format.
    EXPECT_FALSE(c.holds(kNoFormat));
  }
}

TEST(PixelFormat, SwapsTheTypesOfTwoComponents) {
  // Positions count from the left of the name, from 0, so 1 and 3 are R and B. Only the types move
  // and the widths stay: R5G6B5 becomes G5R6B5, not G6R5B5.
  EXPECT_EQ(ConvertBitSequence("s_A2R10G10B10"_format, 1, 3), "s_A2B10G10R10"_format);
  EXPECT_EQ(ConvertBitSequence("R5G6B5"_format, 0, 1), "G5R6B5"_format);
  // A position outside the components, or a block format, gives the format back unchanged.
  EXPECT_EQ(ConvertBitSequence("R5G6B5"_format, 0, 3), "R5G6B5"_format);
  EXPECT_EQ(ConvertBitSequence("R5G6B5"_format, -1, 0), "R5G6B5"_format);
  EXPECT_EQ(ConvertBitSequence("DXT1"_format, 0, 1), "DXT1"_format);
}

// Where a pixel is no whole number of bytes, the result covers several: R10 takes 5 bytes for 4
// pixels, R12 takes 3 for 2. ASTC counts one block, 16 bytes for 5 x 4 = 20 pixels, without
// reducing the fraction.
TEST(PixelSize, CountsBytesInUnitsOfPixels) {
  const struct {
    PixelFormatDescriptor format;
    std::uint64_t bytes, pixels;
  } kCases[] = {
      {"B8G8R8"_format, 3, 1},
      {"A4"_format, 1, 2},
      {"A1"_format, 1, 8},
      {"R12"_format, 3, 2},
      {"R10"_format, 5, 4},
      {"DXT1"_format, 1, 2},
      {"DXT5"_format, 1, 1},
      {"PVRTC_2bpp_RGB"_format, 1, 4},
      {"ASTC_RGBA_5x4"_format, 16, 20},
      {"PVRTC2_2bpp"_format, 0, 0},
      {"ASTC_RGBA_4x4x4"_format, 0, 0},
      {kNoFormat, 0, 77},
  };
  for (const auto& c : kCases) {
    // 77 marks an output that was not written. Formats without a usable size set it to 0, but the
    // empty format leaves it alone.
    std::uint64_t pixels = 77;
    EXPECT_EQ(BytesPerPixel(c.format, &pixels), c.bytes) << ToString(c.format);
    EXPECT_EQ(pixels, c.pixels) << ToString(c.format);
  }
}

TEST(PixelSize, SizesRowsImagesAndVolumes) {
  // The last argument is a power of two: 9 bytes with 2 round up to a multiple of 4, which is 12.
  EXPECT_EQ(BytesPerRow("B8G8R8"_format, 3, 2), 12u);
  EXPECT_EQ(BytesPerRow("B8G8R8"_format, 3, 0), 9u);
  EXPECT_EQ(BytesPerRow("A1"_format, 9, 0), 2u);
  // Rows of blocks ignore the alignment: one DXT1 block stays 8 bytes although 5 would ask for 32.
  EXPECT_EQ(BytesPerRow("DXT1"_format, 1, 5), 8u);
  EXPECT_EQ(BytesPerRow("DXT5"_format, 10, 0), 48u);
  EXPECT_EQ(BytesTotal("PVRTC_4bpp_RGB"_format, 4, 4, 0), 32u);
  // PVRTC counts at least 2 x 2 blocks of 8 bytes, even for a single pixel, and DXT1 at least one
  // block, even for none. The volume below has no such minimum and gives 0.
  EXPECT_EQ(BytesTotal("PVRTC_2bpp_RGB"_format, 1, 1, 0), 32u);
  EXPECT_EQ(BytesTotal("DXT1"_format, 0, 0, 0), 8u);
  EXPECT_EQ(BytesTotal("ASTC_RGBA_4x4x4"_format, 0, 4, 4, 0), 0u);
  // 2 x 2 x 2 blocks of 16 bytes.
  EXPECT_EQ(BytesTotal("ASTC_RGBA_4x4x3"_format, 8, 8, 6, 0), 128u);
  // 15 bytes round up to 16, times 2 rows and 3 slices.
  EXPECT_EQ(BytesTotal("B8G8R8"_format, 5, 2, 3, 2), 96u);
}

TEST(PixelSize, OverflowGivesZero) {
  // Unchecked, (2^62 + 1) * 4 would wrap to 4, a believable size for a far too small buffer.
  EXPECT_EQ(BytesPerRow("A8R8G8B8"_format, kHuge + 1, 0), 0u);
  EXPECT_EQ(BytesPerRow("A8"_format, UINT64_MAX, 2), 0u);
  // Shifting a 64-bit value by 64 is undefined in C++, so the exponent has to be checked before it
  // is used.
  EXPECT_EQ(BytesPerRow("A8"_format, 1, 64), 0u);
  EXPECT_EQ(BytesTotal("A8"_format, kHuge + 1, 4, 0), 0u);
  // Here the count of blocks still fits, 2^60 + 1, and only the product with 16 bytes overflows.
  EXPECT_EQ(BytesTotal("DXT5"_format, kHuge + 4, 4, 0), 0u);
  EXPECT_EQ(BytesTotal("A8"_format, 2, 2, kHuge + 1, 0), 0u);
  EXPECT_EQ(BytesTotal("ASTC_RGBA_4x4x4"_format, 4, 4, kHuge + 4, 0), 0u);
}

TEST(PixelSize, AstcBlocksAreAsLargeAsTheirNamesSay) {
  // The numbers 26 to 49 are the ASTC formats, flat blocks and those with depth.
  for (std::uint64_t number = 26; number <= 49; ++number) {
    const PixelFormatDescriptor format{number << 8 | 1};
    std::uint8_t width, height, depth;
    ASTCBlockDimension(format, &width, &height, &depth);
    EXPECT_EQ(ToString(format), "ASTC_RGBA_" + std::to_string(width) + 'x' + std::to_string(height) +
                                    (depth > 1 ? 'x' + std::to_string(depth) : ""));
    // This call reuses `width` and `height`, so the names must be compared first. It has no output
    // for a depth, and gives a width of 0 for blocks that have one.
    CompressFormatBlockDimension(format, &width, &height);
    EXPECT_EQ(width == 0, depth > 1);
  }
}

TEST(FormatCodes, TranslateBothWays) {
  const struct {
    PixelFormatDescriptor (*from)(std::uint32_t);
    std::uint32_t (*to)(PixelFormatDescriptor);
    std::uint32_t code;
    PixelFormatDescriptor format;
    // How many codes survive the way to a format and back. A row added to a table or taken out
    // changes it.
    int rows;  ///< With a code below 0x10000.
  } kCases[] = {
      {FromDX9Format, ToDX9Format, 0x32495441, "3DC_XY"_format, 36},
      {FromHalvoFormat, ToHalvoFormat, 41, "s_A8R8G8B8"_format, 42},
      {FromMETALFormat, ToMETALFormat, 81, "s_A8R8G8B8"_format, 100},
      {FromVulkanFormat, ToVulkanFormat, 58, "A2R10G10B10"_format, 134},
      {FromGLCompressedFormat, ToGLCompressedFormat, 0x93B7, "ASTC_RGBA_8x8"_format, 75},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.from(c.code), c.format);
    EXPECT_EQ(c.to(c.format), c.code);
    EXPECT_EQ(c.from(0), kNoFormat);
    EXPECT_EQ(c.to("C8M8Y8K8"_format), 0u);
    int round_trips = 0;
    // A code that shares its format with another counts only if it is the one written back. The
    // DX9 code in the table lies above this range, so only the direct checks cover it.
    for (std::uint32_t code = 1; code < 0x10000; ++code)
      round_trips += c.from(code) != kNoFormat && c.to(c.from(code)) == code;
    EXPECT_EQ(round_trips, c.rows) << ToString(c.format);
  }
}

TEST(FormatCodes, SomeGoOnlyOneWay) {
  // Both formats share one code, so the difference between them is lost on the way back.
  EXPECT_EQ(FromDX9Format(ToDX9Format("DXT1_A1"_format)), "DXT1"_format);
  EXPECT_EQ(ToDX9Format("s_A8R8G8B8"_format), 0u);
  EXPECT_EQ(ToMETALFormat("ETC1"_format), 180u);
  EXPECT_EQ(ToVulkanFormat("ETC1"_format), 147u);
  // Codes 51 and 37 read as the same format, and 37 is the one written.
  EXPECT_EQ(ToVulkanFormat(FromVulkanFormat(51)), 37u);
  EXPECT_EQ(FromVulkanFormat(57), "s_A8B8G8R8"_format);
}

TEST(FormatCodes, OpenGLPairs) {
  const auto pair_of = [](PixelFormatDescriptor format) {
    // The pair starts with marks that must survive a failure, so DXT1, which has no such pair,
    // gives back 1 and 2.
    std::array<std::uint32_t, 2> pair = {1, 2};
    const bool found = ToGLFormat(format, pair[0], pair[1]);
    EXPECT_EQ(found, pair[0] != 1);
    return pair;
  };
  EXPECT_THAT(pair_of("s_A8R8G8B8"_format), ElementsAre(0x80E1, 0x1401));
  EXPECT_THAT(pair_of("G8R8"_format), ElementsAre(0x8227, 0x1401));
  EXPECT_THAT(pair_of("DXT1"_format), ElementsAre(1, 2));
  SetGLHalfOES(true);
  EXPECT_THAT(pair_of("R16f"_format), ElementsAre(0x1903, 0x8D61));
  // The switch holds for later calls too. Left on, it would change what every later test gets for
  // half floats.
  SetGLHalfOES(false);
  EXPECT_THAT(pair_of("R16f"_format), ElementsAre(0x1903, 0x140B));

  // Reading takes this half-float type even with the switch off.
  EXPECT_EQ(FromGLFormat(0x1903, 0x8D61), "R16f"_format);
  EXPECT_EQ(FromGLFormat(0x1903, 0x1400), "R8s"_format);
  EXPECT_EQ(FromGLFormat(0x1908, 0x8367), "A8B8G8R8"_format);
  // What the writers of texture files write reads back.
  EXPECT_EQ(FromGLFormat(0x8227, 0x1401), "G8R8"_format);
  EXPECT_EQ(FromGLFormat(0x8227, 0x1406), "G32fR32f"_format);
  EXPECT_EQ(FromGLFormat(0x1906, 0x1401), "A8"_format);
  EXPECT_EQ(FromGLFormat(0x1909, 0x1401), "L8"_format);
  EXPECT_EQ(FromGLFormat(0x190A, 0x1401), "A8L8"_format);
  EXPECT_EQ(FromGLFormat(0x8227, 0x1400), kNoFormat);
  EXPECT_EQ(FromGLFormat(0x1908, 0), kNoFormat);
}

TEST(Half, EveryFiniteCodeIsExactAndTiesGoToTheEvenOne) {
  // Works out the value without the code under test. Below 0x400 a code counts steps of 2^-24.
  // Above, 0x3C00 gives 1024 * 2^(15 - 25) = 1.
  const auto value_of = [](int code) {
    return code < 0x400 ? std::ldexp(float(code), -24) : std::ldexp(float(0x400 + code % 0x400), code / 0x400 - 25);
  };
  // For the last code, 0x7BFF, `value_of(code + 1)` is 65536, where infinity has its code. The
  // middle, 65520, must therefore already round to 0x7C00.
  for (int code = 0; code < 0x7C00; ++code) {
    const float middle = (value_of(code) + value_of(code + 1)) / 2;
    ASSERT_EQ(SF16ToFloat(code | 0x8000), -value_of(code));
    ASSERT_EQ(FloatToSF16(-value_of(code)), code | 0x8000);
    ASSERT_EQ(FloatToSF16(std::nextafter(middle, 0.0f)), code);
    // An odd code moves up by one and an even one stays, so a tie ends on the even code.
    ASSERT_EQ(FloatToSF16(middle), code + code % 2);
    ASSERT_EQ(FloatToSF16(std::nextafter(middle, INFINITY)), code + 1);
  }
  EXPECT_EQ(FloatToSF16(-1e30f), 0xFC00);
  EXPECT_EQ(SF16ToFloat(0x7C00), INFINITY);
  // NaN is unequal to itself, so it needs `isnan` instead of a comparison.
  EXPECT_TRUE(std::isnan(SF16ToFloat(FloatToSF16(NAN))));
}

}  // namespace
}  // namespace halvo::image
