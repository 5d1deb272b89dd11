#include "raster_files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

/// A Windows bitmap whose palette, if any, and pixels follow the header directly.
FileBytes Bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                 const Bytes& palette, const Bytes& pixels, std::uint32_t header_size = 40) {
  const std::uint32_t offset = 14 + header_size + static_cast<std::uint32_t>(palette.size());
  FileBytes file;
  file.Text("BM").U32(offset + static_cast<std::uint32_t>(pixels.size())).U32(0).U32(offset);
  file.U32(header_size).U32(width).U32(height).U16(1).U16(bits).U32(compression).U32(0).U32(0).U32(0).U32(0).U32(0);
  file.Zeros(header_size - 40);
  file.Text(std::string(palette.begin(), palette.end())).Text(std::string(pixels.begin(), pixels.end()));
  return file;
}

std::string Bytes_(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(BmpReader, DecodesDirectPixelsTopRowFirst) {
  struct Case {
    const char* name;
    FileBytes file;
    PixelFormatDescriptor format;
    Bytes pixels;
  };
  // Rows of 4 bytes: one 3-byte pixel and a padding byte, stored bottom row first unless the height is negative.
  const Bytes two_rows = {1, 2, 3, 0, 4, 5, 6, 0};
  const Case cases[] = {
      {"24 bits, bottom up", Bitmap(1, 2, 24, 0, {}, two_rows), "R8G8B8"_format, {4, 5, 6, 1, 2, 3}},
      {"24 bits, top down", Bitmap(1, -2, 24, 0, {}, two_rows), "R8G8B8"_format, {1, 2, 3, 4, 5, 6}},
      {"32 bits without alpha",
       Bitmap(2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
       "X8R8G8B8"_format,
       {1, 2, 3, 0, 4, 5, 6, 0}},
      {"32 bits with one alpha",
       Bitmap(2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 7}),
       "A8R8G8B8"_format,
       {1, 2, 3, 0, 4, 5, 6, 7}},
      {"16 bits without masks", Bitmap(2, 1, 16, 0, {}, {0x34, 0x92, 0, 0}), "A1R5G5B5"_format, {0x34, 0x92, 0, 0}},
      // The top bit is padding; only a file that sets it somewhere is taken to mean alpha by it, as with 32 bits.
      {"16 bits with a clear top bit",
       Bitmap(2, 1, 16, 0, {}, {0x34, 0x12, 0, 0}),
       "X1R5G5B5"_format,
       {0x34, 0x12, 0, 0}},
  };
  for (const Case& c : cases) {
    const Store store = Decoded(c.file.String());
    ASSERT_TRUE(store) << c.name;
    EXPECT_EQ(store->Format(), c.format) << c.name;
    EXPECT_EQ(PixelsOf(store), c.pixels) << c.name;
    EXPECT_EQ(store->BytesPerRow() % 4, 0u) << c.name;
  }
}

/// A bit-field file of one pixel with `masks` at offset 54: inside the longer headers, and right after the short
/// one, whose offsets then move past them.
std::string WithMasks(std::uint16_t bits, const Bytes& pixel, std::uint32_t header_size, const Bytes& masks) {
  std::string bytes = Bitmap(1, 1, bits, 3, {}, pixel, header_size).String();
  if (header_size != 40) return bytes.replace(54, masks.size(), Bytes_(masks));
  bytes.insert(54, Bytes_(masks));
  bytes[10] = static_cast<char>(bytes[10] + masks.size());
  bytes[2] = static_cast<char>(bytes[2] + masks.size());
  return bytes;
}

TEST(BmpReader, FindsTheMasksAfterAnyHeader) {
  const Bytes red_in_top_byte = U32({0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF});
  // Alpha comes first in each stored pixel, and goes last.
  const Bytes pixel = {0x80, 1, 2, 3};
  for (const std::uint32_t header_size : {40u, 56u, 108u}) {
    const Store store = Decoded(WithMasks(32, pixel, header_size, red_in_top_byte));
    ASSERT_TRUE(store) << header_size;
    EXPECT_EQ(PixelsOf(store), (Bytes{1, 2, 3, 0x80})) << header_size;
    EXPECT_EQ(store->Format(), "A8R8G8B8"_format) << header_size;
  }
  const Store five_six_five = Decoded(WithMasks(16, {0x1F, 0xF8, 0, 0}, 40, U32({0xF800, 0x07E0, 0x001F})));
  ASSERT_TRUE(five_six_five);
  EXPECT_EQ(five_six_five->Format(), "R5G6B5"_format);
}

TEST(BmpReader, ScalesMasksOfAnyWidthAndOrder) {
  // Alpha comes from an alpha mask, or from the bits that no colour mask claims when the file sets any of them.
  struct Case {
    const char* name;
    std::uint32_t header_size;
    Bytes masks;
    Bytes pixel;
    PixelFormatDescriptor format;
    Bytes expected;
  };
  const Case cases[] = {
      {"ten bits each",
       40,
       U32({0x3FF00000, 0x000FFC00, 0x000003FF}),
       U32({0x3FF80000}),
       "X8R8G8B8"_format,
       {0, 128, 255, 255}},
      {"alpha mask first in memory",
       56,
       U32({0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
       {1, 2, 3, 4},
       "A8R8G8B8"_format,
       {3, 2, 1, 4}},
      {"no alpha mask, alpha bits set",
       40,
       U32({0x00FF0000, 0x0000FF00, 0x000000FF}),
       {1, 2, 3, 4},
       "A8R8G8B8"_format,
       {1, 2, 3, 4}},
      {"five bits each in 32",
       40,
       U32({0x7C00, 0x03E0, 0x001F}),
       U32({0x00007C1F}),
       "X8R8G8B8"_format,
       {255, 0, 255, 255}},
      // Every alpha byte 0 is no alpha, whatever the header declares: such a picture reads back opaque.
      {"alpha mask declared, every alpha byte 0",
       56,
       U32({0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
       {1, 2, 3, 0},
       "X8R8G8B8"_format,
       {1, 2, 3, 255}},
      {"alpha mask first in memory, every alpha byte 0",
       56,
       U32({0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
       {1, 2, 3, 0},
       "X8R8G8B8"_format,
       {3, 2, 1, 255}},
      {"four bits each, alpha declared empty",
       56,
       U32({0xF00, 0xF0, 0xF, 0}),
       U32({0x0000F842}),
       "X8R8G8B8"_format,
       {0x22, 0x44, 0x88, 255}},
  };
  for (const Case& c : cases) {
    const Store store = Decoded(WithMasks(32, c.pixel, c.header_size, c.masks));
    ASSERT_TRUE(store) << c.name;
    EXPECT_EQ(store->Format(), c.format) << c.name;
    Bytes pixels = PixelsOf(store);
    if (c.format == "X8R8G8B8"_format) pixels[3] = 255;
    EXPECT_EQ(pixels, c.expected) << c.name;
  }
}

TEST(BmpReader, LooksIndexedPixelsUpInThePalette) {
  const Bytes palette = {10, 11, 12, 0, 20, 21, 22, 0};
  // Two 1-bit pixels, 1 and 0, in one byte of a row padded to four.
  const Store opaque = Decoded(Bitmap(2, 1, 1, 0, palette, {0x80, 0, 0, 0}).String());
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->Format(), "A8R8G8B8"_format);
  EXPECT_EQ(PixelsOf(opaque), (Bytes{20, 21, 22, 255, 10, 11, 12, 255}));

  // The fourth byte of an entry is reserved, whatever a writer put there.
  const Bytes reserved_set = {10, 11, 12, 0, 20, 21, 22, 7};
  EXPECT_EQ(PixelsOf(Decoded(Bitmap(2, 1, 1, 0, reserved_set, {0x80, 0, 0, 0}).String())),
            (Bytes{20, 21, 22, 255, 10, 11, 12, 255}));

  // Colours used: 16 entries of 4 bytes; index 15 is the last of them.
  FileBytes sixteen = Bitmap(1, 1, 8, 0, Repeated({1, 2, 3, 0}, 16), {15, 0, 0, 0});
  std::string bytes = sixteen.String();
  bytes[46] = 16;
  EXPECT_EQ(PixelsOf(Decoded(bytes)), (Bytes{1, 2, 3, 255}));
}

TEST(BmpReader, TakesPaletteEntriesOfThreeOrFourBytesWhateverTheGap) {
  // Two 3-byte entries followed by a gap of 4 bytes before the pixels: the division gives 5, so 4 it is.
  std::string gap = Bitmap(1, 1, 1, 0, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, {0x80, 0, 0, 0}).String();
  const Store store = Decoded(gap);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Format(), "A8R8G8B8"_format);
  EXPECT_EQ(PixelsOf(store), (Bytes{5, 6, 0, 255}));
}

TEST(BmpReader, DecodesRunLengths) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    std::uint16_t bits;
    std::uint32_t compression;
    Bytes data;
    Bytes indices;  ///< The palette index of each pixel, top row first.
  };
  const Case cases[] = {
      {"RLE8 runs, end of line, end of bitmap",
       4,
       2,
       8,
       1,
       {3, 0x41, 0, 0, 2, 0x42, 0, 1},
       {0x42, 0x42, 0, 0, 0x41, 0x41, 0x41, 0}},
      {"RLE8 absolute run", 4, 1, 8, 1, {0, 3, 5, 6, 7, 0, 0, 1}, {5, 6, 7, 0}},
      {"RLE8 run past the plane is dropped", 2, 1, 8, 1, {255, 7, 0, 1}, {7, 7}},
      {"RLE8 delta counts the rows it moves", 2, 3, 8, 1, {0, 2, 1, 1, 1, 5, 0, 0, 1, 6, 0, 1}, {6, 0, 0, 5, 0, 0}},
      {"RLE4 run alternates nibbles", 4, 1, 4, 2, {3, 0x12, 0, 1}, {1, 2, 1, 0}},
      {"RLE4 after an odd start", 4, 1, 4, 2, {1, 0x30, 3, 0x12, 0, 1}, {3, 1, 2, 1}},
  };
  Bytes palette;
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {static_cast<std::uint8_t>(i), 0, 0, 1});
  for (const Case& c : cases) {
    palette.resize(4 << c.bits);
    const Store store = Decoded(Bitmap(c.width, c.height, c.bits, c.compression, palette, c.data).String());
    ASSERT_TRUE(store) << c.name;
    Bytes indices;
    for (std::size_t i = 0; i < PixelsOf(store).size(); i += 4) indices.push_back(PixelsOf(store)[i]);
    EXPECT_EQ(indices, c.indices) << c.name;
  }
}

TEST(BmpReader, GivesAnImageOfZerosWhenTheFileEndsAtItsPixels) {
  FileBytes file = Bitmap(3, 2, 24, 0, {}, {});
  const Store store = Decoded(file.String());
  ASSERT_TRUE(store);
  EXPECT_EQ(Describe(store), "3x2 R8G8B8");
  EXPECT_EQ(PixelsOf(store), Bytes(18, 0));
}

TEST(BmpReader, RefusesFilesThatCannotHoldTheirPixels) {
  const Bytes row = {1, 2, 3, 0};
  std::string unknown_compression = Bitmap(1, 1, 8, 4, Bytes(1024, 0), row).String();
  const std::pair<Refusal, std::string> cases[] = {
      {Refusal::Truncated, Bitmap(1, 2, 24, 0, {}, row).String()},                       // a row short
      {Refusal::Truncated, Bitmap(100000, 100000, 24, 0, {}, row).String()},             // far beyond the ceiling
      {Refusal::TooLarge, Bitmap(20000, 20000, 8, 1, Bytes(1024, 0), {0, 1}).String()},  // run lengths beyond it
      {Refusal::NotSupported, Bitmap(1, 1, 7, 0, {}, row).String()},                     // no such depth
      {Refusal::NotSupported, Bitmap(1, 1, 24, 0, {}, row, 41).String()},                // no such header
      {Refusal::Corrupt, Bitmap(0, 1, 24, 0, {}, row).String()},
      {Refusal::Corrupt, Bitmap(-1, 1, 24, 0, {}, row).String()},
      {Refusal::Corrupt, "BM" + std::string(20, '\0')},  // a header smaller than any
  };
  for (const auto& [reason, bytes] : cases) EXPECT_EQ(RefusalOf(bytes), reason);

  const testkit::LogCapture log;
  EXPECT_EQ(RefusalOf(unknown_compression), Refusal::NotSupported);
  EXPECT_THAT(log.Lines(), LogsLine("Unknown compression"));
}

TEST(BmpReader, RefusesCompressionsOfDirectPixelsThatItDoesNotDecode) {
  // Read as plain pixels, each of these came out black or as noise and was taken for a good picture.
  const Bytes runs = {3, 10, 20, 30, 0, 0, 0, 1};  // RLE24: three pixels of one colour, end of line, end of bitmap
  const struct {
    const char* name;
    FileBytes file;
  } cases[] = {
      {"OS/2 RLE24", Bitmap(3, 1, 24, 4, {}, runs, 64)},
      {"OS/2 alpha bit fields, which only Windows has", Bitmap(1, 1, 32, 6, {}, Bytes(16, 0), 64)},
      {"JPEG inside", Bitmap(3, 1, 24, 4, {}, runs)},
      {"PNG inside", Bitmap(3, 1, 24, 5, {}, runs)},
      {"RLE8 of 24 bits", Bitmap(3, 1, 24, 1, {}, runs)},
      {"RLE4 of 16 bits", Bitmap(3, 1, 16, 2, {}, runs)},
  };
  for (const auto& c : cases) {
    const testkit::LogCapture log;
    EXPECT_EQ(RefusalOf(c.file), Refusal::NotSupported) << c.name;
    EXPECT_THAT(log.Lines(), LogsLine("Unknown compression")) << c.name;
  }
}

TEST(BmpWriter, WritesThePlainHeaderAndEveryPixelAsItStands) {
  // The whole header, byte by byte: the 40-byte info header, compression 3 and three masks for 16 bits, 0 otherwise,
  // and every other byte zero.
  const struct {
    PixelFormatDescriptor format;
    std::uint16_t bits;
    std::vector<std::uint32_t> masks;
  } kCases[] = {
      {"B5G6R5"_format, 16, {0xF800, 0x07E0, 0x001F}},
      {"R5G6B5"_format, 16, {0xF800, 0x07E0, 0x001F}},
      {"A1R5G5B5"_format, 16, {0x7C00, 0x03E0, 0x001F}},
      {"A1B5G5R5"_format, 16, {0x7C00, 0x03E0, 0x001F}},
      {"R8G8B8"_format, 24, {}},
      {"A8R8G8B8"_format, 32, {}},
      {"X8B8G8R8"_format, 32, {}},
      {"s_X8R8G8B8"_format, 32, {}},
  };
  for (const auto& c : kCases) {
    const std::uint32_t offset = c.masks.empty() ? 54 : 66;
    const std::uint32_t pitch = (3 * c.bits / 8 + 3) / 4 * 4;
    FileBytes header;
    header.Text("BM").U32(offset + 2 * pitch).U32(0).U32(offset);
    header.U32(40).U32(3).U32(2).U16(1).U16(c.bits).U32(c.masks.empty() ? 0 : 3).U32(2 * pitch).Zeros(16);
    for (const std::uint32_t mask : c.masks) header.U32(mask);
    const std::string file = Written(Noise(c.format, 3, 2), ImageFormat::BMP);
    ASSERT_EQ(file.size(), offset + 2 * pitch) << ToString(c.format);
    EXPECT_EQ(file.substr(0, offset), header.String()) << ToString(c.format);
  }

  const Store b5g6r5 = RowOf("B5G6R5"_format, U16(std::vector<std::uint16_t>(16, 0x001F)));
  const std::string file = Written(b5g6r5, ImageFormat::BMP);
  ASSERT_EQ(file.size(), 98u);
  // Red, in the low bits of B5G6R5, moves to the top.
  EXPECT_EQ(static_cast<std::uint8_t>(file[67]), 0xF8);

  // The fourth byte goes into the file as it stands, and alpha reads back where it is not 0 everywhere.
  const Store rgba = StoreOf("A8B8G8R8"_format, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const std::string rgba_file = Written(rgba, ImageFormat::BMP);
  EXPECT_EQ(ByteString(rgba_file.substr(54, 4)), (Bytes{11, 10, 9, 12}));
  const Store back = Decoded(rgba_file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format(), "A8R8G8B8"_format);
  EXPECT_EQ(PixelsOf(back), (Bytes{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}));
  // Padding is no alpha: it is written as zero, and the picture reads back opaque.
  const std::string padded = Written(StoreOf("X8R8G8B8"_format, 1, 1, {1, 2, 3, 9}), ImageFormat::BMP);
  EXPECT_EQ(ByteString(padded.substr(54)), (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(Decoded(padded)->Format(), "X8R8G8B8"_format);
  EXPECT_EQ(ByteString(Written(RowOf("A1R5G5B5"_format, U16({0x8001, 0x0001})), ImageFormat::BMP).substr(66)),
            U16({0x8001, 0x0001}));

  const Store odd = StoreOf("R8G8B8"_format, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  EXPECT_EQ(PixelsOf(Decoded(Written(odd, ImageFormat::BMP))), PixelsOf(odd));
}

TEST(BmpWriter, RefusesOtherFormats) {
  const testkit::LogCapture log;
  EXPECT_EQ(Written(RowOf("A8"_format, {1, 2}), ImageFormat::BMP), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format A8 to bmp"));
}

}  // namespace
}  // namespace halvo::image
