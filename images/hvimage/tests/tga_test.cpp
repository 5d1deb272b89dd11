/*
 * Writes small Targa files byte by byte and checks what the reader makes of them, then writes
 * surfaces and checks the bytes and the way back. Reader tests build a file with Targa and pass it
 * to Decoded or RefusalOf; writer tests pass a surface to Written, which gives an empty string on
 * a refusal, and look at the 18-byte header and the pixels behind it. Round trips alone would hide
 * a mistake shared by both sides, so expected bytes are spelled out. Small numbers serve as
 * pixels, so that a wrong order is visible at once.
 */
#include "hvimage/image_tga.h"
#include "raster_files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

// The colour map, if there is one, lies between the header and the pixels, and a map that is not
// empty sets the map type to 1. The number of entries is passed on its own, so a test can claim
// more entries than it supplies.
FileBytes Targa(std::uint8_t type, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
                std::uint8_t descriptor, const Bytes& data, std::uint16_t first = 0, const Bytes& map = {},
                std::uint8_t entry_bits = 0, std::uint16_t entries = 0) {
  FileBytes file;
  file.U8(0).U8(map.empty() ? 0 : 1).U8(type).U16(first).U16(entries).U8(entry_bits).U16(0).U16(0);
  file.U16(width).U16(height).U8(depth).U8(descriptor);
  return file.Text(std::string(map.begin(), map.end())).Text(std::string(data.begin(), data.end()));
}

TEST(TgaReader, PlacesRowsAndColumnsByTheOrigin) {
  const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2 pixels of 3 bytes
  struct Case {
    std::uint8_t descriptor;
    Bytes pixels;
  };
  // With 0 the file starts at the bottom row, so the two rows trade places. Bit 0x20 says that the
  // top row comes first. Bit 0x10 adds columns from right to left: {1, 2, 3, 4, 5, 6} turns into
  // {4, 5, 6, 1, 2, 3}.
  const Case cases[] = {
      {0, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
      {0x20, stored},
      {0x30, {4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    const Store store = Decoded(Targa(2, 2, 2, 24, c.descriptor, stored).String());
    // The cast prints a number; a std::uint8_t would be printed as a character.
    ASSERT_TRUE(store) << int(c.descriptor);
    EXPECT_EQ(store->Format(), "R8G8B8"_format);
    EXPECT_EQ(PixelsOf(store), c.pixels) << int(c.descriptor);
  }
}

TEST(TgaReader, DecodesEveryKindOfPixel) {
  struct Case {
    const char* name;
    FileBytes file;
    PixelFormatDescriptor format;
    Bytes pixels;
  };
  // Indexes count from the first entry stated in the header: with 16 there, index 16 is entry 0.
  // An index outside the map gives a black pixel, not a refusal. A packet starts with a byte whose
  // top bit marks a run and whose other seven bits hold the count less one: 0x82 repeats one pixel
  // three times, 0x02 is followed by three pixels. A run may cross the end of a row, as 0x82 does
  // in rows of two.
  const Case cases[] = {
      {"mapped, 24-bit entries",
       Targa(1, 2, 1, 8, 0x20, {0, 1}, 0, {1, 2, 3, 4, 5, 6}, 24, 2),
       "R8G8B8"_format,
       {1, 2, 3, 4, 5, 6}},
      {"mapped from index 16",
       Targa(1, 2, 1, 8, 0x20, {16, 17}, 16, {1, 2, 3, 4, 5, 6}, 24, 2),
       "R8G8B8"_format,
       {1, 2, 3, 4, 5, 6}},
      {"mapped, outside the map",
       Targa(1, 1, 1, 8, 0x20, {9}, 0, {1, 2, 3, 4, 5, 6}, 24, 2),
       "R8G8B8"_format,
       {0, 0, 0}},
      // The top bit of 16 bits is alpha only when the descriptor counts an alpha bit.
      {"mapped, 16-bit entries", Targa(1, 1, 1, 8, 0x20, {0}, 0, {0x34, 0x92}, 16, 1), "X1R5G5B5"_format, {0x34, 0x92}},
      {"mapped, 16-bit entries with alpha",
       Targa(1, 1, 1, 8, 0x21, {0}, 0, {0x34, 0x92}, 16, 1),
       "A1R5G5B5"_format,
       {0x34, 0x92}},
      {"16 bits", Targa(2, 1, 1, 16, 0x20, {0x34, 0x92}), "X1R5G5B5"_format, {0x34, 0x92}},
      {"16 bits with alpha", Targa(2, 1, 1, 16, 0x21, {0x34, 0x92}), "A1R5G5B5"_format, {0x34, 0x92}},
      {"grey", Targa(3, 2, 1, 8, 0x20, {7, 9}), "A8"_format, {7, 9}},
      {"grey of 16 bits", Targa(3, 1, 1, 16, 0x20, {7, 9}), "R16"_format, {7, 9}},
      {"32 bits", Targa(2, 1, 1, 32, 0x28, {1, 2, 3, 4}), "A8R8G8B8"_format, {1, 2, 3, 4}},
      {"run packet", Targa(10, 3, 1, 24, 0x20, {0x82, 1, 2, 3}), "R8G8B8"_format, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"raw packet",
       Targa(10, 3, 1, 24, 0x20, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
       "R8G8B8"_format,
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"packets across rows", Targa(11, 2, 2, 8, 0x20, {0x82, 5, 0x00, 6}), "A8"_format, {5, 5, 5, 6}},
      {"mapped run lengths",
       Targa(9, 2, 1, 8, 0x20, {0x81, 1}, 0, {1, 2, 3, 4, 5, 6}, 24, 2),
       "R8G8B8"_format,
       {4, 5, 6, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    const Store store = Decoded(c.file.String());
    ASSERT_TRUE(store) << c.name;
    EXPECT_EQ(store->Format(), c.format) << c.name;
    EXPECT_EQ(PixelsOf(store), c.pixels) << c.name;
  }
}

TEST(TgaReader, RefusesWhatItCannotDecode) {
  // The 0xFFFF case claims over 4 billion pixels. Its 100 bytes form 20 packets of 5 bytes, each a
  // run of 128, so they encode 2560 at most. The reader should find that out before it sets aside
  // memory for the picture.
  const std::pair<Refusal, std::string> cases[] = {
      {Refusal::NotSupported, Targa(3, 1, 1, 24, 0, {1, 2, 3}).String()},                 // grey of 24 bits
      {Refusal::NotSupported, Targa(2, 1, 1, 8, 0, {1}).String()},                        // true colour of 8 bits
      {Refusal::NotSupported, Targa(0, 1, 1, 8, 0, {1}).String()},                        // no image
      {Refusal::Corrupt, Targa(1, 1, 1, 8, 0, {0}).String()},                             // mapped without a map
      {Refusal::Truncated, Targa(2, 2, 1, 24, 0, {1, 2, 3}).String()},                    // a pixel short
      {Refusal::Truncated, Targa(10, 4, 1, 24, 0, {0x82, 1, 2, 3}).String()},             // runs a pixel short
      {Refusal::Truncated, Targa(10, 0xFFFF, 0xFFFF, 32, 0, Bytes(100, 0xFF)).String()},  // more than the bytes encode
      {Refusal::Truncated, Targa(1, 1, 1, 8, 0, {0}, 0, {1, 2, 3}, 24, 2).String()},      // the map ends early
  };
  for (const auto& [reason, bytes] : cases) EXPECT_EQ(RefusalOf(bytes), reason);
}

TEST(TgaWriter, WritesHeadersAndRowsBottomUp) {
  // The whole header, byte by byte: no ID and no colour map, the image type, width and height, the bits of a pixel,
  // and a descriptor of eight alpha bits for 32 bits and for grey, one for 1-5-5-5 with alpha, none otherwise.
  const struct {
    PixelFormatDescriptor format;
    // Run lengths raise the image type by 8: 2 becomes 10 and 3 becomes 11.
    int flags;
    std::uint8_t type, bits, descriptor;
  } kCases[] = {
      {"X8R8G8B8"_format, 0, 2, 32, 8},
      {"A8R8G8B8"_format, 0, 2, 32, 8},
      {"X8B8G8R8"_format, ISF_TARGA_SAVE_RLE, 10, 32, 8},
      {"R8G8B8"_format, 0, 2, 24, 0},
      {"A1R5G5B5"_format, 0, 2, 16, 1},
      {"X1R5G5B5"_format, 0, 2, 16, 0},
      {"A8"_format, 0, 3, 8, 8},
      {"A8"_format, ISF_TARGA_SAVE_RLE, 11, 8, 8},
      {"R16"_format, 0, 3, 16, 8},
      {"R32"_format, 0, 3, 32, 8},
  };
  for (const auto& c : kCases) {
    // Width and height differ, so swapping them would show in bytes 12 and 14.
    const std::string file = Written(Noise(c.format, 2, 3), ImageFormat::TGA, c.flags);
    ASSERT_GE(file.size(), 18u) << ToString(c.format);
    EXPECT_EQ(ByteString(file.substr(0, 18)),
              (Bytes{0, 0, c.type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, c.bits, c.descriptor}))
        << ToString(c.format);
  }

  // Every fourth byte is padding here, with values other than 255 so that a plain copy would be
  // noticed.
  const Store surface = StoreOf("X8R8G8B8"_format, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const std::string file = Written(surface, ImageFormat::TGA);
  // The header and four pixels of four bytes, with nothing after them.
  ASSERT_EQ(file.size(), 34u);
  // The header counts eight alpha bits, so padding is written opaque: every reader takes the picture for opaque.
  EXPECT_EQ(ByteString(file.substr(18, 4)), (Bytes{9, 10, 11, 255}));
  // Reading turns the rows the right way round again, and the padding comes back as 255.
  EXPECT_EQ(PixelsOf(Decoded(file)), (Bytes{1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 255}));
}

TEST(TgaWriter, PacksEachRowIntoRunsAndRawPackets) {
  struct Case {
    Bytes row;  ///< grey pixels
    Bytes packed;
  };
  // In the first row 0x81 is a run of two and 0x01 introduces two raw pixels. In the second each
  // packet holds one pixel: 0x80 is a run of one, 0x00 a raw packet of one. A count has seven
  // bits, so 130 equal pixels split into 128 (0xFF) and 2 (0x81).
  const Case cases[] = {
      {{1, 1, 2, 3}, {0x81, 1, 0x01, 2, 3}},
      {{1, 2, 2}, {0x80, 1, 0x00, 2, 0x80, 2}},
      {Bytes(130, 4), {0xFF, 4, 0x81, 4}},
  };
  for (const Case& c : cases) {
    const std::string file = Written(RowOf("A8"_format, c.row), ImageFormat::TGA, ISF_TARGA_SAVE_RLE);
    EXPECT_EQ(ByteString(file.substr(18)), c.packed);
    EXPECT_EQ(PixelsOf(Decoded(file)), c.row);
  }
  // Rows of 300 pixels exceed the 128 that one packet can hold, so even raw stretches must be
  // split.
  const Store noise = Noise("A8R8G8B8"_format, 300, 7);
  EXPECT_EQ(PixelsOf(Decoded(Written(noise, ImageFormat::TGA, ISF_TARGA_SAVE_RLE))), PixelsOf(noise));
}

// The file stores blue, green, red and then alpha. With the same four colours in each case, the
// expected bytes are the same whatever the layout of the source.
TEST(TgaWriter, PutsChannelsInTheFilesOrder) {
  struct Case {
    PixelFormatDescriptor format;
    Bytes pixel;  ///< blue 1, green 2, red 3, alpha 4, as the format lays them out
  };
  const Case cases[] = {
      {"A8R8G8B8"_format, {1, 2, 3, 4}}, {"A8B8G8R8"_format, {3, 2, 1, 4}}, {"R8G8B8A8"_format, {4, 1, 2, 3}},
      {"B8G8R8A8"_format, {4, 3, 2, 1}}, {"B8G8R8"_format, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    const std::string file = Written(RowOf(c.format, c.pixel), ImageFormat::TGA);
    // A format of three bytes gets no alpha byte added.
    const Bytes expected = c.pixel.size() == 4 ? Bytes{1, 2, 3, 4} : Bytes{1, 2, 3};
    EXPECT_EQ(ByteString(file.substr(18)), expected) << ToString(c.format);
  }
  // A1B5G5R5 to A1R5G5B5: the two five-bit fields trade places.
  EXPECT_EQ(ByteString(Written(RowOf("A1B5G5R5"_format, U16({0x801F})), ImageFormat::TGA).substr(18)), U16({0xFC00}));
}

TEST(TgaWriter, RefusesFormatsAndSizesItCannotWrite) {
  // Has to exist before the first refusal, or its log line would be missed.
  const testkit::LogCapture log;
  EXPECT_EQ(Written(RowOf("R5G6B5"_format, {1, 2}), ImageFormat::TGA), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format R5G6B5 to tga"));
  // A float is no grey level: its bits would come out as noise.
  EXPECT_EQ(Written(RowOf("R16f"_format, U16({0x3C00})), ImageFormat::TGA), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format R16f to tga"));
  // The run-length path must refuse floats as well, though R32 of the same width is written as
  // grey.
  EXPECT_EQ(Written(RowOf("R32f"_format, F32({1})), ImageFormat::TGA, ISF_TARGA_SAVE_RLE), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format R32f to tga"));
  // Width has 16 bits in the header, so 65535 is the largest; 65536 would be stored as 0.
  EXPECT_EQ(Written(Noise("A8"_format, 65536, 1), ImageFormat::TGA), "");
}

TEST(TgaWriter, CountsTheAlphaBitOfSixteenBits) {
  // The padding bit is written set, as opaque, whatever the source held there.
  const struct {
    PixelFormatDescriptor format;
    Bytes back;
  } cases[] = {{"A1R5G5B5"_format, {0x34, 0x12, 0x56, 0x92}}, {"X1R5G5B5"_format, {0x34, 0x92, 0x56, 0x92}}};
  // The first pixel is 0x1234 with its top bit clear: as alpha it stays so, as padding it returns
  // as 0x9234. The second, 0x9256, has the bit set already and is the same in both cases.
  for (const auto& c : cases) {
    const Store back = Decoded(Written(RowOf(c.format, {0x34, 0x12, 0x56, 0x92}), ImageFormat::TGA));
    ASSERT_TRUE(back) << ToString(c.format);
    // Both formats have 16 bits a pixel; only the alpha count in the descriptor lets the reader
    // tell them apart.
    EXPECT_EQ(back->Format(), c.format);
    EXPECT_EQ(PixelsOf(back), c.back) << ToString(c.format);
  }
}

TEST(TgaWriter, WritesAStoreOfNoColumns) {
  // One byte is allocated so that the pointer is not null though the store has no pixels. Memory
  // from new[] needs the array deleter.
  const std::shared_ptr<char> buffer(new char[1], array_deleter<char>());
  const Store empty = SurfaceDataSharedMemory::Create(buffer, 0, "A8R8G8B8"_format, 0, 3, 2);
  ASSERT_TRUE(empty);
  for (const int flags : {0, ISF_TARGA_SAVE_RLE}) {
    const std::string file = Written(empty, ImageFormat::TGA, flags);
    // Just the header: the run-length path must not emit a packet for an empty row either.
    ASSERT_EQ(file.size(), 18u) << flags;
    // Reads width and height as one little-endian number, with the height in the upper 16 bits.
    EXPECT_EQ(U32At(file, 12), 3u << 16) << flags;  // width 0, height 3
  }
}

}  // namespace
}  // namespace halvo::image
