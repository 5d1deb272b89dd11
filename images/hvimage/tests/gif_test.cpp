#include "hvimage/image_gif.h"
#include "raster_files.h"

namespace halvo::image {
namespace {

using namespace fixtures;
using namespace std::string_literals;

/// Literal codes of 8-bit symbols behind a clear code and before the end code, packed as a decoder reads them: the
/// code width grows as each code after the first adds a string to the table.
Bytes LiteralCodes(const Bytes& symbols) {
  std::vector<int> codes = {256};
  codes.insert(codes.end(), symbols.begin(), symbols.end());
  codes.push_back(257);
  Bytes packed;
  std::uint64_t accumulator = 0;
  int bits = 0, width = 9, next = 258;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    accumulator |= std::uint64_t(codes[i]) << bits;
    bits += width;
    for (; bits >= 8; bits -= 8, accumulator >>= 8) packed.push_back(static_cast<std::uint8_t>(accumulator));
    if (i >= 2 && i + 1 < codes.size() && next < 4096 && ++next == 1 << width && width < 12) ++width;
  }
  if (bits > 0) packed.push_back(static_cast<std::uint8_t>(accumulator));
  return packed;
}

/// The image data: minimum code size 8 and sub-blocks of up to 255 bytes.
FileBytes& ImageData(FileBytes& file, const Bytes& symbols) {
  const Bytes packed = LiteralCodes(symbols);
  file.U8(8);
  for (std::size_t start = 0; start < packed.size(); start += 255) {
    const std::size_t size = std::min<std::size_t>(255, packed.size() - start);
    file.U8(static_cast<std::uint8_t>(size)).Text(std::string(packed.begin() + start, packed.begin() + start + size));
  }
  return file.U8(0).U8(0x3B);
}

FileBytes& Descriptor(FileBytes& file, std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height,
                      std::uint8_t flags = 0) {
  return file.U8(0x2C).U16(left).U16(top).U16(width).U16(height).U8(flags);
}

/// A file without colour tables, whose pixels take the grey ramp.
std::string Grey(const std::string& version, std::uint16_t width, std::uint16_t height, const Bytes& symbols,
                 const std::string& extensions = "", std::uint8_t flags = 0) {
  FileBytes file;
  file.Text("GIF" + version).U16(width).U16(height).U8(0).U8(0).U8(0).Text(extensions);
  return ImageData(Descriptor(file, 0, 0, width, height, flags), symbols).String();
}

Bytes GreyPixels(const Bytes& values) {
  Bytes pixels;
  for (const std::uint8_t value : values) pixels.insert(pixels.end(), {value, value, value});
  return pixels;
}

TEST(GifReader, PaintsTheFirstFrameInItsPalette) {
  const Store grey = Decoded(Grey("87a", 2, 1, {200, 100}));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->Format(), "B8G8R8"_format);
  EXPECT_EQ(PixelsOf(grey), GreyPixels({200, 100}));

  // Extensions of every kind, and of no known kind, may come before the image of a GIF89a file.
  const std::string extensions = "\x21\xF9\x04\x00\x05\x00\x00\x00"s +  // graphic control
                                 "\x21\xFE\x03"
                                 "abc\x00"s +  // comment
                                 "\x21\xFF\x0B"
                                 "NETSCAPE2.0\x03\x01\x00\x00\x00"s +  // application
                                 "\x21\x01\x0C" +
                                 std::string(12, '\0') + "\x02hi\x00"s +  // plain text
                                 "\x21\x42\x01x\x00"s;
  EXPECT_EQ(PixelsOf(Decoded(Grey("89a", 2, 1, {200, 100}, extensions))), GreyPixels({200, 100}));
  // Files that say 87a and carry extensions all the same are common.
  EXPECT_EQ(PixelsOf(Decoded(Grey("87a", 2, 1, {200, 100}, extensions))), GreyPixels({200, 100}));
}

TEST(GifReader, PaintsASmallerFrameOverTheBackground) {
  FileBytes file;
  // A global table of two entries, the second the background; the frame of 1 x 1 at (1, 1) is index 0.
  file.Text("GIF89a").U16(3).U16(2).U8(0x80).U8(1).U8(0).Text("\x0A\x0B\x0C\x14\x15\x16"s);
  const Store store = Decoded(ImageData(Descriptor(file, 1, 1, 1, 1), {0}).String());
  ASSERT_TRUE(store);
  EXPECT_EQ(PixelsOf(store), (Bytes{20, 21, 22, 20, 21, 22, 20, 21, 22, 20, 21, 22, 10, 11, 12, 20, 21, 22}));
}

TEST(GifReader, PutsInterlacedRowsInDisplayOrder) {
  for (const std::uint16_t height : {1, 2, 3, 4, 5, 8, 2049}) {
    // The stream's rows are the passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    std::vector<std::uint16_t> order;
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
      for (int row = first; row < height; row += step) order.push_back(static_cast<std::uint16_t>(row));
    }
    Bytes symbols(height), expected(height);
    for (std::size_t i = 0; i < order.size(); ++i) {
      symbols[i] = static_cast<std::uint8_t>(i);
      expected[order[i]] = static_cast<std::uint8_t>(i);
    }
    const Store store = Decoded(Grey("89a", 1, height, symbols, "", 0x40));
    ASSERT_TRUE(store) << height;
    EXPECT_EQ(PixelsOf(store), GreyPixels(expected)) << height;
  }
}

TEST(GifReader, ResumesACodeThatEndsTheData) {
  // One symbol over and over: code k stands for k copies of it. The decoder hands out 4096 bytes a call, so in the
  // last sub-block, from code 42 to code 100, the last code has to wait for the next call.
  constexpr int kCodes = 100;
  constexpr std::uint8_t kSymbol = 7;
  std::vector<int> codes = {256, kSymbol};
  for (int code = 258; code < 258 + kCodes - 1; ++code) codes.push_back(code);
  Bytes packed;
  std::vector<std::size_t> ends;
  std::uint64_t accumulator = 0, total = 0;
  int bits = 0, width = 9, next = 258;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    accumulator |= std::uint64_t(codes[i]) << bits;
    bits += width, total += width;
    ends.push_back((total + 7) / 8);
    for (; bits >= 8; bits -= 8, accumulator >>= 8) packed.push_back(static_cast<std::uint8_t>(accumulator));
    if (i >= 2 && ++next == 1 << width) ++width;
  }
  if (bits > 0) packed.push_back(static_cast<std::uint8_t>(accumulator));

  constexpr std::uint16_t kPixels = kCodes * (kCodes + 1) / 2;
  FileBytes file;
  file.Text("GIF89a").U16(kPixels).U16(1).U8(0).U8(0).U8(0);
  Descriptor(file, 0, 0, kPixels, 1).U8(8);
  const std::size_t last_block = ends[41];  // after the bytes that finish code 41
  file.U8(static_cast<std::uint8_t>(last_block)).Text(std::string(packed.begin(), packed.begin() + last_block));
  file.U8(static_cast<std::uint8_t>(packed.size() - last_block))
      .Text(std::string(packed.begin() + last_block, packed.end()));
  file.U8(0).U8(0x3B);
  ASSERT_LE(last_block, 255u);
  const Store store = Decoded(file.String());
  ASSERT_TRUE(store);
  EXPECT_EQ(PixelsOf(store), GreyPixels(Bytes(kPixels, kSymbol)));
}

TEST(GifReader, RefusesFramesThatItsDataCannotHold) {
  FileBytes file;
  file.Text("GIF89a").U16(60000).U16(60000).U8(0).U8(0).U8(0);
  EXPECT_EQ(RefusalOf(ImageData(Descriptor(file, 0, 0, 60000, 60000), {1, 2}).String()), Refusal::TooLarge);
  FileBytes wide;
  wide.Text("GIF89a").U16(12000).U16(2000).U8(0).U8(0).U8(0);
  const testkit::LogCapture log;
  EXPECT_EQ(RefusalOf(ImageData(Descriptor(wide, 0, 0, 12000, 2000), {1, 2}).String()), Refusal::TooLarge);
  EXPECT_THAT(log.Lines(), LogsLine("Can not load gif image. ERROE: Image data out of range"));
}

TEST(GifReader, LogsWhyItRefuses) {
  const std::string valid = Grey("89a", 2, 1, {200, 100});
  FileBytes outside;
  outside.Text("GIF89a").U16(2).U16(2).U8(0).U8(0).U8(0);
  struct Case {
    std::string bytes;
    const char* reason;
    Refusal refusal;
  };
  const Case cases[] = {
      {ImageData(Descriptor(outside, 1, 0, 2, 1), {1, 2}).String(), "Sub image out of range", Refusal::Corrupt},
      {valid.substr(0, valid.size() - 4), "Unexpected end of file", Refusal::Truncated},
      {valid.substr(0, 15), "Unexpected end of file", Refusal::Truncated},
  };
  for (const Case& c : cases) {
    const testkit::LogCapture log;
    EXPECT_EQ(RefusalOf(c.bytes), c.refusal) << c.reason;
    EXPECT_THAT(log.Lines(), LogsLine("Can not load gif image. ERROE: "s + c.reason));
  }
  const testkit::LogCapture log;
  const FileBytes other = FileBytes().Text("GIX89a").Zeros(20);
  EXPECT_EQ(ImageGIF::Read(other.Buffer(), other.Size()).refusal, Refusal::Corrupt);
  EXPECT_FALSE(ImageGIF::Create(other.Buffer(), other.Size()));
  EXPECT_THAT(log.Lines(), LogsLine("Can not load gif image. ERROE: Not gif image"));
}

TEST(GifWriter, WritesTheColoursOfTheSurfaceInOrderOfAppearance) {
  const Store one = StoreOf("A8R8G8B8"_format, 2, 1, {1, 2, 3, 4, 1, 2, 3, 9});
  const std::string file = Written(one, ImageFormat::GIF);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.substr(0, 6), "GIF89a");
  // Red, green and blue of entry 0, then nothing but zeros in both tables.
  EXPECT_EQ(ByteString(file.substr(13, 3)), (Bytes{3, 2, 1}));
  EXPECT_EQ(file.substr(16, 765), std::string(765, '\0'));
  EXPECT_EQ(file.substr(13, 768), file.substr(799, 768));
  EXPECT_EQ(file.substr(781, 8), "\x21\xF9\x04\x00\x05\x00\x00\x00"s);
  EXPECT_EQ(file.back(), '\x3B');
  EXPECT_EQ(PixelsOf(Decoded(file)), (Bytes{3, 2, 1, 3, 2, 1}));

  // The same colours in another layout, with padded rows: the same tables.
  const Store rgb = StoreOf("B8G8R8"_format, 2, 1, {3, 2, 1, 3, 2, 1});
  EXPECT_EQ(Written(rgb, ImageFormat::GIF).substr(0, 1568), file.substr(0, 1568));
  const Store padded = SurfaceDataBitmap::Create(2, 2, "B8G8R8"_format, kFourByteRows);
  std::memcpy(padded->Buffer(), "\x01\x02\x03\x04\x05\x06\x00\x00\x07\x08\x09\x0A\x0B\x0C", 14);
  EXPECT_EQ(PixelsOf(Decoded(Written(padded, ImageFormat::GIF))), PixelsOf(padded));
}

Store Colours(std::size_t count, std::uint64_t width, std::uint64_t height) {
  Bytes pixels;
  for (std::size_t i = 0; i < width * height; ++i) {
    const std::size_t colour = i % count;
    pixels.insert(pixels.end(), {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8), 7});
  }
  return StoreOf("B8G8R8"_format, width, height, pixels);
}

TEST(GifWriter, WritesUpTo256Colours) {
  const Store full = Colours(256, 256, 1);
  EXPECT_EQ(PixelsOf(Decoded(Written(full, ImageFormat::GIF))), PixelsOf(full));

  struct Case {
    std::size_t colours;
    const char* message;
  };
  const Case cases[] = {
      {257, "Can not convert format B8G8R8 to gif. ERROR: Color palette overflow 257"},
      {1001, "Can not convert format B8G8R8 to gif. ERROR: Color palette overflow  > 1000"},
  };
  for (const Case& c : cases) {
    const testkit::LogCapture log;
    EXPECT_EQ(Written(Colours(c.colours, c.colours, 2), ImageFormat::GIF), "");
    EXPECT_THAT(log.Lines(), LogsLine(c.message));
  }
  const testkit::LogCapture log;
  EXPECT_EQ(Written(RowOf("R5G6B5"_format, {1, 2}), ImageFormat::GIF), "");
  EXPECT_EQ(Written(Colours(1, 65536, 1), ImageFormat::GIF), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format R5G6B5 to gif"));
}

TEST(GifWriter, RoundTripsFramesOfEveryLength) {
  // Long runs of one colour make the longest strings, and the table fills and starts again many times over.
  for (std::uint64_t rows = 1; rows <= 160; rows += 3) {
    const Store flat = Colours(1, 64, rows);
    EXPECT_EQ(PixelsOf(Decoded(Written(flat, ImageFormat::GIF))), PixelsOf(flat)) << rows;
  }
  const Store varied = Colours(200, 333, 250);
  EXPECT_EQ(PixelsOf(Decoded(Written(varied, ImageFormat::GIF))), PixelsOf(varied));
}

}  // namespace
}  // namespace halvo::image
