/*
 * Checks the decoders of block-compressed formats against other decoders and against blocks worked
 * out by hand. For the comparisons, noise is decoded here and by Pillow or Mesa through
 * PeerPixels, and the largest difference has to stay within a limit for each family. The handmade
 * blocks pin down what noise would not explain, such as rounding, index order, modulation modes
 * and error colours. The last tests feed the decoders short sources and unsuitable formats, and
 * decode the filler blocks.
 */
#include <gmock/gmock.h>

#include <thread>

#include "hvimage/converter.h"
#include "hvimage/format_codes.h"
#include "peers.h"

namespace halvo::image {
namespace {

using namespace fixtures;

// The names list components from the highest bits down, so in memory kRgba starts with red and
// kBgra with blue. The channel numbers in the tests depend on which of the two was decoded.
constexpr auto kRgba = "A8B8G8R8"_format;
constexpr auto kBgra = "A8R8G8B8"_format;

// Neither side is a multiple of any block's.
constexpr int kWidth = 253;
// With blocks of four, 253 leaves one pixel over and 127 leaves three, so the right and bottom
// blocks are cut by different amounts.
constexpr int kHeight = 127;

Bytes DecodedByMesa(const Store& blocks, std::uint32_t gl_format, PixelFormatDescriptor layout) {
  return PeerPixels(blocks, "mesa", {std::to_string(gl_format), ToString(layout)});
}

Bytes Channel(const Bytes& pixels, std::size_t index) {
  Bytes channel;
  // The step of four suits layouts with four bytes per pixel, such as kRgba and kBgra.
  for (std::size_t i = index; i < pixels.size(); i += 4) channel.push_back(pixels[i]);
  return channel;
}

/// One byte of each of the first pixels of a single block.
Bytes FirstPixels(PixelFormatDescriptor format, const Bytes& block, std::size_t channel, std::size_t count) {
  // A 4 x 4 image is exactly one block for the formats used here. Pixels come row by row, so eight
  // values cover the first two rows.
  Bytes values = Channel(PixelsOf(StoreOf(format, 4, 4, block)->ConvertCopy(kBgra)), channel);
  values.resize(count);
  return values;
}

/// An alpha block whose first pixels have the indices 0 to 7, and a colour block of zeros.
Bytes AlphaRamp(std::uint8_t first, std::uint8_t second) {
  // Read as one little-endian number the index bytes are 0xFAC688, which holds 0, 1, 2 up to 7 in
  // groups of three bits from the lowest up. In 3DC_XY the eight zero bytes form the block of the
  // second channel.
  return {first, second, 0x88, 0xC6, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

/// A colour block whose rows have the indices 0 to 3.
Bytes ColourRamp(std::uint16_t first, std::uint16_t second) { return U16({first, second, 0xE4E4, 0xE4E4}); }

TEST(Dxt, AgreesWithPillow) {
  // The numbers follow the BC names of these formats: DXT1, DXT3 and DXT5 are BC1, BC2 and BC3.
  const std::pair<PixelFormatDescriptor, const char*> kCases[] = {
      {"DXT1"_format, "1"}, {"DXT3"_format, "2"}, {"DXT5"_format, "3"}};
  for (const auto& [format, number] : kCases) {
    const Store blocks = Noise(format, kWidth, kHeight);
    const Bytes theirs = PeerPixels(blocks, "decode", {number});
    // Decoders round blended colours differently, so a difference of 2 is accepted.
    EXPECT_LE(LargestDifference(PixelsOf(blocks->ConvertCopy(kRgba)), theirs), 2) << ToString(format);
    // Decoding to kBgra is checked as well. The result is swapped to kRgba afterwards, because the
    // other decoder's bytes are in that order.
    EXPECT_LE(LargestDifference(PixelsOf(blocks->ConvertCopy(kBgra)->ConvertCopy(kRgba)), theirs), 2)
        << ToString(format);
  }
}

TEST(ThreeDc, AgreesWithMesa) {
  constexpr std::uint32_t kRedRgtc1 = 0x8DBB;
  constexpr std::uint32_t kRgRgtc2 = 0x8DBD;
  const Store x = Noise("3DC_X"_format, kWidth, kHeight);
  const Bytes their_x = Channel(DecodedByMesa(x, kRedRgtc1, kRgba), 0);
  // The single channel is copied into all four, so each of them is compared with Mesa's red.
  for (const int i : {0, 1, 2, 3})
    EXPECT_LE(LargestDifference(Channel(PixelsOf(x->ConvertCopy(kRgba)), i), their_x), 2);

  const Store xy = Noise("3DC_XY"_format, kWidth, kHeight);
  const Bytes their_xy = DecodedByMesa(xy, kRgRgtc2, kRgba);
  // Blue is left out: this decoder stores a Z there that it works out from X and Y, while Mesa's
  // two-channel format has no such value.
  for (const int i : {0, 1, 3})
    EXPECT_LE(LargestDifference(Channel(PixelsOf(xy->ConvertCopy(kRgba)), i), Channel(their_xy, i)), 2);
}

// DXT1 has four colours if the first is the greater: red 255 and 8 blend to 518 / 3 = 172 and 271
// / 3 = 90. Otherwise index 2 is the mean, 131, and index 3 is transparent black. For alpha from
// 255 to 0, index 2 is 218.57, which DXT5 rounds to 219 and ATC cuts to 218. Equal ends give DXT5
// the short ramp with 0 and 255 at its end, but ATC the long one.
TEST(DxtAndAtc, RoundEachInItsOwnWay) {
  constexpr auto kAtcAlpha = "ATC_RGBA_INTERPOLATED_ALPHA"_format;
  // FirstPixels decodes to kBgra, hence blue at 0 and red at 2.
  constexpr std::size_t kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;
  const struct {
    PixelFormatDescriptor format;
    Bytes block;
    std::size_t channel;
    Bytes expected;
  } kCases[] = {
      {"DXT1"_format, ColourRamp(0xF800, 0x0800), kRed, {255, 8, 172, 90}},
      {"DXT1"_format, ColourRamp(0x0800, 0xF800), kRed, {8, 255, 131, 0}},
      {"DXT1"_format, ColourRamp(0xFFFF, 0xFFFF), kAlpha, {255, 255, 255, 0}},
      {"DXT5"_format, AlphaRamp(255, 0), kAlpha, {255, 0, 219, 182, 146, 109, 73, 36}},
      {kAtcAlpha, AlphaRamp(255, 0), kAlpha, {255, 0, 218, 182, 145, 109, 72, 36}},
      {"DXT5"_format, AlphaRamp(100, 100), kAlpha, {100, 100, 100, 100, 100, 100, 0, 255}},
      {kAtcAlpha, AlphaRamp(100, 100), kAlpha, Bytes(8, 100)},
      {"DXT5"_format, AlphaRamp(0, 9), kAlpha, {0, 9, 2, 4, 5, 7, 0, 255}},
      {kAtcAlpha, AlphaRamp(0, 9), kAlpha, {0, 9, 1, 3, 5, 7, 0, 255}},
      {"ATC_RGBA_EXPLICIT_ALPHA"_format, U32({0xF810, 0, 0, 0}), kAlpha, {0, 17, 136, 255}},
      {"ATC_RGB"_format, ColourRamp(0x7FFF, 0), kGreen, {255, 169, 84, 0}},
      {"ATC_RGB"_format, ColourRamp(0, 0xFFFF), kGreen, {0, 85, 170, 255}},
      {"ATC_RGB"_format, ColourRamp(0xFC00, 0x001F), kRed, {0, 255, 255, 0}},
      {"ATC_RGB"_format, ColourRamp(0xFC00, 0x001F), kBlue, {0, 63, 0, 255}},
      {"3DC_XY"_format, AlphaRamp(0, 255), kBlue, {255, 0, 249}},  // Z for Y = 0 and X = 0, 1 and 0.2.
      {"3DC_XY"_format, Repeated({255, 255, 0, 0, 0, 0, 0, 0}, 2), kBlue, {0}},
  };
  for (const auto& c : kCases) {
    // The length of the expected list decides how many pixels are compared.
    EXPECT_EQ(FirstPixels(c.format, c.block, c.channel, c.expected.size()), c.expected) << ToString(c.format);
  }
}

TEST(Etc, AgreesWithMesaExactly) {
  const std::pair<PixelFormatDescriptor, PixelFormatDescriptor> kCases[] = {
      {"ETC1"_format, kRgba},
      {"ETC2_RGB8"_format, kRgba},
      {"ETC2_RGB8A1"_format, kRgba},
      {"ETC2_RGBA8"_format, kRgba},
      {"EAC_R11"_format, "R16"_format},
      {"EAC_SIGNED_R11"_format, "R16s"_format},
      {"EAC_RG11"_format, "G16R16"_format},
      {"EAC_SIGNED_RG11"_format, "G16sR16s"_format},
  };
  for (const auto& [format, layout] : kCases) {
    const Store blocks = Noise(format, kWidth, kHeight);
    // ETC2 extends ETC1, so Mesa can read ETC1 blocks under the ETC2 code. Noise also contains
    // blocks in the modes that ETC2 added, so the ETC1 decoder has to treat those as ETC2 does.
    const std::uint32_t gl_format = ToGLCompressedFormat(format == "ETC1"_format ? "ETC2_RGB8"_format : format);
    // ETC is defined in whole numbers down to the last bit, so no difference is allowed.
    EXPECT_EQ(LargestDifference(PixelsOf(blocks->ConvertCopy(layout)), DecodedByMesa(blocks, gl_format, layout)), 0)
        << ToString(format);
  }
}

TEST(Etc, DecodesWithoutAlphaToo) {
  const Store blocks = Noise("ETC2_RGB8"_format, 13, 7);
  // The three-byte result is widened to kRgba, where the missing alpha becomes 255 and matches
  // that of an opaque format.
  EXPECT_EQ(LargestDifference(PixelsOf(blocks->ConvertCopy("B8G8R8"_format)->ConvertCopy(kRgba)),
                              PixelsOf(blocks->ConvertCopy(kRgba))),
            0);
}

/// An image of PVRTC words that are all alike.
Bytes DecodeWords(PixelFormatDescriptor format, std::uint32_t modulation, std::uint32_t colours, int width,
                  int height) {
  // Each word is a modulation half followed by a colour half. Neighbouring words blend their
  // colours, so making all four alike keeps the colours constant over the image and leaves the
  // modulation as the sole cause of differences.
  return PixelsOf(StoreOf(format, width, height, Repeated(U32({modulation, colours}), 4))->ConvertCopy(kBgra));
}

constexpr std::uint32_t kBlackToWhite = 0xFFFF'8000;  // Colour B, colour A and a clear mode bit.

TEST(Pvrtc, UnpacksItsColours) {
  // A modulation of 0 selects colour A and one of all ones selects colour B. With its top bit
  // clear a colour is translucent: 0x384A holds alpha 3, red 8, green 4 and blue 5. Repeating the
  // high bits widens red to 17 of 31 and then to 140, and alpha 3 becomes 6 of 15, which is 102.
  const struct {
    std::uint32_t modulation, colours;
    Bytes bgra;
  } kCases[] = {
      {0, 0x0000'FC00, {0, 0, 255, 255}},      {0, 0x0000'801E, {255, 0, 0, 255}},
      {0, 0x0000'384A, {181, 66, 140, 102}},   {~0u, 0x83E0'0000, {0, 255, 0, 255}},
      {~0u, 0x7F81'0000, {16, 140, 255, 238}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DecodeWords("PVRTC_4bpp_RGBA"_format, c.modulation, c.colours, 8, 8), Repeated(c.bgra, 64));
    EXPECT_EQ(DecodeWords("PVRTC_2bpp_RGBA"_format, c.modulation, c.colours, 3, 1), Repeated(c.bgra, 3));
  }
}

TEST(Pvrtc, BlendsItsColoursByEachKindOfModulation) {
  constexpr auto k4 = "PVRTC_4bpp_RGBA"_format;
  constexpr auto k2 = "PVRTC_2bpp_RGBA"_format;
  // Colours run from black to white, so a weight of n eighths shows as 255 * n / 8 cut down: 3
  // gives 95 and 5 gives 159. At four bits per pixel, 0xE4 selects the indices 0 to 3 from the
  // lowest bits up. The mode bit turns both middle weights into 4 and makes index 2 transparent.
  const struct {
    PixelFormatDescriptor format;
    std::uint32_t modulation, mode_bit;
    std::size_t channel;
    // In the last three cases every second pixel is stored and the others are averaged. Pixel 1
    // takes 0 and 3 from its sides and 8 and 3 from below and, wrapping round, above: (14 + 2) / 4
    // = 4, shown as 127. With bit 0 set just the sides count, (3 + 1) / 2 = 2, shown as 63. With
    // bit 20 set too, just above and below count: (11 + 1) / 2 = 6, shown as 191.
    Bytes first_row;
  } kCases[] = {
      {k4, 0xE4, 0, 0, {0, 95, 159, 255}},
      {k4, 0xE4, 1, 0, {0, 127, 127, 255}},
      {k4, 0xE4, 1, 3, {255, 255, 0, 255}},
      {k2, 0b1000'0110, 0, 0, {0, 255, 255, 0, 0, 0, 0, 255}},
      // Row 0 stores the weights 0, 3, 5 and 8. Rows 1 and 3 store only 8s and only 3s.
      {k2, 0x5500'FFE4, 1, 0, {0, 127, 95, 159, 159, 191, 255, 159}},
      {k2, 0x5500'FFE5, 1, 0, {0, 63, 95, 127, 159, 223, 255, 127}},
      {k2, 0x5510'FFE5, 1, 0, {0, 191, 95, 191, 159, 191, 255, 191}},
  };
  for (const auto& c : kCases) {
    // The row length sets the image width: one word of four pixels, or of eight at two bits per
    // pixel.
    const auto width = static_cast<int>(c.first_row.size());
    EXPECT_EQ(Channel(DecodeWords(c.format, c.modulation, kBlackToWhite | c.mode_bit, width, 1), c.channel),
              c.first_row);
  }
}

TEST(Pvrtc, SpreadsAWordAroundItsPlaceInMortonOrder) {
  // Of 8 x 2 words, number 14 lies at (7, 0). Its colour peaks at pixel (30, 2), and wraps around the right edge.
  std::vector<std::uint32_t> words(32);
  // The modulation halves stay 0, so colour A shows everywhere: white in word 14 and black in the
  // others.
  for (int i = 0; i < 16; ++i) words[2 * i + 1] = i == 14 ? 0xFFFE : 0x8000;
  const Bytes blue = Channel(PixelsOf(StoreOf("PVRTC_4bpp_RGB"_format, 32, 8, U32(words))->ConvertCopy(kBgra)), 0);
  const auto at = [&](int x, int y) { return blue.at(32 * y + x); };
  // The colour loses a quarter for each pixel away from the peak: 191 at 31, then 127 at 0, which
  // lies two steps on across the edge.
  EXPECT_EQ((Bytes{at(26, 2), at(27, 2), at(30, 2), at(31, 2), at(0, 2), at(1, 2), at(2, 2)}),
            (Bytes{0, 63, 255, 191, 127, 63, 0}));
  // Rows wrap as well: row 7 is three steps from row 2 of the next repeat, which leaves a quarter.
  // Pixel (0, 0) is two steps away both ways, so half of a half, or 63.
  EXPECT_EQ((Bytes{at(30, 4), at(30, 6), at(30, 7), at(0, 0)}), (Bytes{127, 0, 63, 63}));
}

TEST(Pvrtc, RefusesSidesThatAreNoPowersOfTwo) {
  // The sides are counted in blocks: 12 pixels make three, 18 are rounded up to five, and 24 rows
  // make six.
  EXPECT_FALSE(Noise("PVRTC_4bpp_RGB"_format, 12, 12)->ConvertCopy(kBgra));
  EXPECT_FALSE(Noise("PVRTC_4bpp_RGB"_format, 18, 8)->ConvertCopy(kBgra));
  EXPECT_FALSE(Noise("PVRTC_2bpp_RGB"_format, 16, 24)->ConvertCopy(kBgra));
}

/// Few random ASTC blocks are valid, so these are drawn until our decoder shows something other than the error colour.
/// The first blocks stay as they come.
Store MostlyValidAstc(PixelFormatDescriptor format) {
  std::uint8_t width, height;
  ASTCBlockDimension(format, &width, &height);
  // Twelve blocks each way make 144, and the missing pixel cuts those at the right and bottom
  // edges.
  const Store blocks = Noise(format, 12 * width - 1, 12 * height - 1);
  // All candidates lie in a single row of blocks. The differing last argument keeps them from
  // repeating the noise above.
  const Store candidates = Noise(format, width * 8192, height, 2);
  const Store decoded = candidates->ConvertCopy(kRgba);
  // Filling starts after 64 blocks of 16 bytes. If the candidates run out first, the remaining
  // blocks keep their noise.
  for (std::size_t i = 0, filled = 64 * 16; i < 8192 && filled < blocks->Size(); ++i) {
    // Looks at the top left pixel of candidate i for opaque magenta. A valid block that happens to
    // start with that colour is passed over too, which does no harm.
    if (std::memcmp(decoded->Buffer() + 4 * width * i, "\xFF\x00\xFF\xFF", 4) == 0) continue;
    std::memcpy(blocks->Buffer() + filled, candidates->Buffer() + 16 * i, 16);
    filled += 16;
  }
  return blocks;
}

TEST(Astc, AgreesWithMesa) {
  // The range covers fourteen consecutive codes, one for each two-dimensional block size from 4 x
  // 4 to 12 x 12.
  for (std::uint32_t gl_format = 0x93B0; gl_format <= 0x93BD; ++gl_format) {
    const Store blocks = MostlyValidAstc(FromGLCompressedFormat(gl_format));
    EXPECT_LE(LargestDifference(PixelsOf(blocks->ConvertCopy(kRgba)), DecodedByMesa(blocks, gl_format, kRgba)), 1)
        << Describe(blocks);
  }
}

TEST(Astc, WritesEachLayoutAndMarksInvalidBlocks) {
  // This block gives one colour to all its pixels, with red, green, blue and alpha in its last
  // four numbers. Bit 9 of the first number, clear here and set in the next block, tells whether
  // these are 16-bit fractions or half floats.
  const Bytes red = U16({0xFDFC, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF});
  const Bytes bright = U16({0xFFFC, 0xFFFF, 0xFFFF, 0xFFFF, 0x4400, 0, 0, 0x3C00});  // An HDR red of 4.
  const Bytes reserved(16, 0);
  const struct {
    Bytes block;
    PixelFormatDescriptor target;
    // The HDR block keeps its 4 in half floats but turns into the magenta error colour in bytes.
    // An invalid block is magenta in bytes and NaN, all bits set, in half floats.
    Bytes pixel;
  } kCases[] = {
      {red, kRgba, {255, 0, 0, 255}},
      {red, kBgra, {0, 0, 255, 255}},
      {red, "A16fB16fG16fR16f"_format, U16({0x3C00, 0, 0, 0x3C00})},
      {bright, "A16fR16fG16fB16f"_format, U16({0, 0, 0x4400, 0x3C00})},
      {bright, kBgra, {255, 0, 255, 255}},
      {reserved, kRgba, {255, 0, 255, 255}},
      {reserved, "A16fB16fG16fR16f"_format, Bytes(8, 0xFF)},
  };
  for (const auto& c : kCases) {
    // Five pixels need two blocks of four, so the image takes 2 x 2 blocks and three of them are
    // cut.
    const Store blocks = StoreOf("ASTC_RGBA_4x4"_format, 5, 5, Repeated(c.block, 4));
    EXPECT_EQ(PixelsOf(blocks->ConvertCopy(c.target)), Repeated(c.pixel, 25)) << ToString(c.target);
  }
}

TEST(Astc, ThreadsTakeTurnsFromTheFirstUse) {
  const Store blocks = Noise("ASTC_RGBA_6x6"_format, 300, 300);
  Bytes results[3];
  {
    // The inner scope joins the threads when the vector is destroyed, so the results are complete
    // before they are read below.
    std::vector<std::jthread> threads;
    for (Bytes& result : results) threads.emplace_back([&] { result = PixelsOf(blocks->ConvertCopy(kRgba)); });
  }
  for (const Bytes& result : results) EXPECT_EQ(LargestDifference(result, PixelsOf(blocks->ConvertCopy(kRgba))), 0);
}

/// A store that has lost the last byte of its blocks.
class Truncated final : public SurfaceDataWithLayout {
 public:
  // The base class is constructed first, so Size() already gives the shortened length when the
  // buffer is allocated.
  explicit Truncated(PixelFormatDescriptor format)
      : SurfaceDataWithLayout({format, 16, 16, 0, BytesTotal(format, 16, 16, 0) - 1}), bytes_(Size()) {}

  char* Buffer() override { return bytes_.data(); }
  const char* Buffer() const override { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

TEST(Decoders, RefuseAShortSourceAndATargetTheyCannotFill) {
  for (const auto format : {"DXT1"_format, "DXT5"_format, "3DC_XY"_format, "ATC_RGB"_format, "PVRTC_2bpp_RGB"_format,
                            "ETC2_RGBA8"_format, "ASTC_RGBA_5x5"_format}) {
    SCOPED_TRACE(ToString(format));
    EXPECT_FALSE(Truncated(format).ConvertCopy(kBgra));
    // The decoder is fetched for a specific target so that its own checks are tested below, not
    // those of a later step in a chain.
    const auto target = format == "ETC2_RGBA8"_format ? kRgba : kBgra;
    const auto decoder = ConverterManager::Instance()->GetConverter(format, target);
    EXPECT_FALSE(decoder->Convert(Noise(format, 16, 16).get(), kNoFormat));
    // A8 has one byte per pixel where the decoder writes four, so accepting it would overrun the
    // target.
    EXPECT_FALSE(decoder->Convert(Noise(format, 16, 16).get(), "A8"_format));
    EXPECT_FALSE(decoder->Convert(Noise("A1"_format, 16, 16).get(), target));
  }
}

TEST(Decoders, TheFillerBlocksAreWhite) {
  for (const auto format :
       {"DXT1"_format, "DXT3"_format, "DXT5"_format, "PVRTC_2bpp_RGB"_format, "PVRTC_4bpp_RGBA"_format, "ETC1"_format,
        "ETC2_RGBA8"_format, "ETC2_RGB8A1"_format, "ASTC_RGBA_8x8"_format}) {
    std::uint64_t size = 0;
    const std::uint8_t* block = CompressFormatDummyBlock(GetCompressFormat(format), &size);
    // The call above sets the size, which must not stay 0 as it is the divisor here. The quotient
    // is the number of blocks that the format needs for a 4 x 4 image.
    const Bytes blocks = Repeated(Bytes(block, block + size), BytesTotal(format, 4, 4, 0) / size);
    // The 64 bytes are sixteen pixels of four channels, so the filler has to be opaque as well as
    // white.
    EXPECT_EQ(PixelsOf(StoreOf(format, 4, 4, blocks)->ConvertCopy(kRgba)), Bytes(64, 255)) << ToString(format);
  }
}

}  // namespace
}  // namespace halvo::image
