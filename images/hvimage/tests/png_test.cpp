/*
 * Checks PNG reading against a folder of sample files and against files that the project's writer
 * made, some rebuilt chunk by chunk to reach a certain case. The writer is checked by looking at
 * header bytes at fixed offsets and by decoding its files again. PNG is lossless, so pixels must
 * come back exactly, apart from known changes of channel order or format.
 */
#include <zlib.h>

#include <filesystem>

#include "hvimage/image_png.h"
#include "raster_files.h"
#include "testkit/files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

constexpr std::size_t kSignature = 8;
// The header chunk follows the signature: 4 bytes of length, 4 of type, 13 of data and 4 of check
// sum, so it ends at 8 + 25 = 33.
constexpr std::size_t kHeaderChunkEnd = kSignature + 8 + 13 + 4;

/// A chunk with its length and check sum, to put into a file that our writer made.
std::string Chunk(const std::string& type, const std::string& data) {
  FileBytes chunk;
  // The 32-bit length is written as two halves with the upper one 0, so `data` must stay below
  // 65536 bytes.
  chunk.U16Big(0).U16Big(static_cast<std::uint16_t>(data.size())).Text(type).Text(data);
  const auto* checked = reinterpret_cast<const Bytef*>(chunk.String().data() + 4);
  // The check sum covers type and data but not the length, hence the start at byte 4.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, checked, static_cast<uInt>(4 + data.size())));
  return chunk.U16Big(crc >> 16).U16Big(crc & 0xFFFF).String();
}

TEST(PngReader, LoadsThePngSuiteAndRefusesItsCorruptFiles) {
  const auto corpus = testkit::Corpus("pngsuite");
  if (!corpus) GTEST_SKIP() << "no pngsuite";
  int valid = 0, corrupt = 0;
  for (const char* folder : {"primary", "16bit", "corrupt"}) {
    for (const auto& entry : std::filesystem::directory_iterator(*corpus / folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".png") continue;
      const std::string bytes = testkit::ReadFile(entry.path());
      if (name[0] == 'x') {
        // A damaged signature leaves the bytes of no format that the factory knows.
        const bool signature = name.starts_with("xs") || name.starts_with("xcr") || name.starts_with("xlf");
        EXPECT_EQ(RefusalOf(bytes), signature ? Refusal::NotSupported : Refusal::Corrupt) << name;
        ++corrupt;
        continue;
      }
      const auto image = Load(bytes);
      ++valid;
      ASSERT_TRUE(image) << name;
      EXPECT_EQ(image->Format(), ImageFormat::PNG);
      // "s05n3p02" is 5 x 5 pixels; the others of the suite are 32 x 32.
      const std::size_t side = name[0] == 's' ? std::stoul(name.substr(1, 2)) : 32;
      EXPECT_EQ(image->Width(), side) << name;
      EXPECT_EQ(image->Height(), side) << name;
    }
  }
  // Guards against a corpus that is empty or only partly there, with which the loop would pass
  // without checking much.
  EXPECT_GT(valid, 50);
  EXPECT_GT(corrupt, 10);
}

TEST(PngReader, ChoosesTheFormatByColourTypeDepthAndTransparency) {
  const std::string grey = Written(RowOf("A8"_format, {1, 2, 3}), ImageFormat::PNG);
  const Store plain = Decoded(grey);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Format(), "A8"_format);

  // Grey 2 is transparent.
  const std::string transparent =
      grey.substr(0, kHeaderChunkEnd) + Chunk("tRNS", std::string("\0\2", 2)) + grey.substr(kHeaderChunkEnd);
  // The transparency chunk has to come before the image data, so it goes right behind the header.
  // For grey it holds one 16-bit sample, here 2.
  const Store with_alpha = Decoded(transparent);
  ASSERT_TRUE(with_alpha);
  EXPECT_EQ(with_alpha->Format(), "A8L8"_format);
  // Pairs of grey and alpha: only the pixel of grey 2 gets alpha 0.
  EXPECT_EQ(PixelsOf(with_alpha), (Bytes{1, 255, 2, 0, 3, 255}));

  const Store deep = Noise("R16G16B16"_format, 5, 3);
  const Store back = Decoded(Written(deep, ImageFormat::PNG));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format(), "R16G16B16"_format);
  EXPECT_EQ(PixelsOf(back), PixelsOf(deep));
}

TEST(PngReader, RefusesSizesThatItsDataCannotHold) {
  // A 30000 x 30000 header in front of the data of 4 x 4 pixels.
  const std::string file = Written(Noise("R8G8B8"_format, 4, 4), ImageFormat::PNG);
  FileBytes header;
  // Width and height take 32 bits each. The 5 bytes after them, from depth to interlacing, are
  // copied from the real header, where they start 16 bytes into the chunk.
  header.U16Big(0).U16Big(30000).U16Big(0).U16Big(30000).Text(file.substr(kSignature + 16, 5));
  // Chunk computes a fitting check sum, so the refusal comes from the size and not from a damaged
  // header.
  const std::string huge = file.substr(0, kSignature) + Chunk("IHDR", header.String()) + file.substr(kHeaderChunkEnd);
  EXPECT_EQ(RefusalOf(huge), Refusal::Truncated);
}

TEST(PngReader, LogsTheLibrarysErrors) {
  const std::string file = Written(Noise("R8G8B8"_format, 4, 4), ImageFormat::PNG);
  const testkit::LogCapture log;
  EXPECT_EQ(RefusalOf(file.substr(0, kHeaderChunkEnd)), Refusal::Truncated);
  EXPECT_THAT(log.Lines(), LogsLine("PNG Error: Read error: invalid or corrupted PNG file"));
}

TEST(PngWriter, WritesEachFormatAsTheNearestPngLayout) {
  struct Case {
    PixelFormatDescriptor source;
    int colour_type, depth;
    PixelFormatDescriptor read_back;
  };
  // Colour type 0 is grey, 2 is RGB, 4 is grey with alpha and 6 is RGB with alpha. The reader has
  // one format for each layout, so a source in another channel order comes back in the reader's
  // order.
  const Case cases[] = {
      {"A8"_format, 0, 8, "A8"_format},
      {"R8"_format, 0, 8, "A8"_format},
      {"A16"_format, 0, 16, "R16"_format},
      {"A8L8"_format, 4, 8, "A8L8"_format},
      {"B8G8R8"_format, 2, 8, "R8G8B8"_format},
      {"R8G8B8"_format, 2, 8, "R8G8B8"_format},
      {"A8B8G8R8"_format, 6, 8, "A8R8G8B8"_format},
      {"A16B16G16R16"_format, 6, 16, "A16R16G16B16"_format},
  };
  for (const Case& c : cases) {
    const Store source = Noise(c.source, 7, 5);
    const std::string file = Written(source, ImageFormat::PNG);
    ASSERT_GT(file.size(), kHeaderChunkEnd) << ToString(c.source);
    // In the header's data, width and height fill bytes 0 to 7, depth is byte 8 and colour type
    // byte 9.
    EXPECT_EQ(file[kSignature + 8 + 8], c.depth) << ToString(c.source);
    EXPECT_EQ(file[kSignature + 8 + 9], c.colour_type) << ToString(c.source);
    const Store back = Decoded(file);
    ASSERT_TRUE(back) << ToString(c.source);
    EXPECT_EQ(back->Format(), c.read_back);
    // Grey of one component is written as it lies, whatever its letter.
    const bool as_it_lies = c.read_back == c.source || ChannelCount(c.source) == 1;
    const Store expected = as_it_lies ? source : source->ConvertCopy(c.read_back);
    EXPECT_EQ(PixelsOf(back), PixelsOf(expected)) << ToString(c.source);
  }
}

TEST(PngWriter, WritesFloatsAndSrgbPixelsAsTheirValues) {
  // Half floats become 16-bit integers first, rather than having their bits taken for them.
  const Store halves = RowOf("R16f"_format, U16({0x0000, 0x3800, 0x3C00}));
  // The bits stand for 0, 0.5 and 1, so the file must hold what converting these to 16-bit
  // integers gives.
  const Store back = Decoded(Written(halves, ImageFormat::PNG));
  ASSERT_TRUE(back);
  EXPECT_EQ(PixelsOf(back), PixelsOf(halves->ConvertCopy("R16"_format)));

  // sRGB pixels are written as they are, whatever their channel order.
  const Bytes pixel = {10, 20, 30, 40};
  const Bytes as_stored = PixelsOf(Decoded(Written(RowOf("s_A8R8G8B8"_format, pixel), ImageFormat::PNG)));
  EXPECT_EQ(as_stored, pixel);
  // Read back as A8R8G8B8, so the first and third bytes trade places and alpha stays put.
  EXPECT_EQ(PixelsOf(Decoded(Written(RowOf("s_A8B8G8R8"_format, pixel), ImageFormat::PNG))), (Bytes{30, 20, 10, 40}));
  const Bytes padded = PixelsOf(Decoded(Written(RowOf("s_X8R8G8B8"_format, pixel), ImageFormat::PNG)));
  ASSERT_EQ(padded.size(), 4u);
  // The X byte carries no value, so what comes back as alpha is left out of the comparison.
  EXPECT_EQ(Bytes(padded.begin(), padded.begin() + 3), (Bytes{10, 20, 30}));
}

TEST(PngWriter, HeedsTheSaveFlags) {
  Bytes smooth;
  // The ramp repeats in every row, which compresses well and lets the levels differ in size.
  for (int i = 0; i < 64 * 64; ++i) smooth.insert(smooth.end(), {static_cast<std::uint8_t>(i % 64), 0, 0});
  const Store store = StoreOf("R8G8B8"_format, 64, 64, smooth);
  const std::string stored = Written(store, ImageFormat::PNG, ISF_PNG_Z_NO_COMPRESSION);
  // The compression level and the interlacing flag are added into one value.
  const std::string best = Written(store, ImageFormat::PNG, ISF_PNG_Z_BEST_COMPRESSION + ISF_PNG_INTERLACED);
  const std::string fast = Written(store, ImageFormat::PNG, ISF_PNG_Z_BEST_SPEED);
  // Without compression the file holds all 64 * 64 * 3 = 12288 bytes plus a filter byte per row
  // and the chunks around them.
  EXPECT_GT(stored.size(), smooth.size());
  EXPECT_LT(best.size(), fast.size());
  EXPECT_EQ(best[kSignature + 8 + 12], 1);  // Adam7
  EXPECT_EQ(stored[kSignature + 8 + 12], 0);
  for (const std::string& file : {stored, best, fast}) EXPECT_EQ(PixelsOf(Decoded(file)), smooth);
}

}  // namespace
}  // namespace halvo::image
