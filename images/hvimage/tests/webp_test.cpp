#include "hvimage/image_webp.h"
#include "raster_files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

Bytes Channel(const Bytes& pixels, std::size_t index, std::size_t step) {
  Bytes values;
  for (std::size_t i = index; i < pixels.size(); i += step) values.push_back(pixels[i]);
  return values;
}

TEST(Webp, ReadsWhatItWritesWithAlphaOrWithout) {
  Bytes rgba;
  for (int i = 0; i < 32 * 16; ++i) {
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i % 32 * 8), 90, 160, static_cast<std::uint8_t>(i / 2)});
  }
  const Store alpha = StoreOf("A8R8G8B8"_format, 32, 16, rgba);
  const Store back = Decoded(Written(alpha, ImageFormat::WEBP));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format(), "A8R8G8B8"_format);
  EXPECT_EQ(Channel(PixelsOf(back), 3, 4), Channel(rgba, 3, 4));
  EXPECT_LE(LargestDifference(PixelsOf(back), rgba), 12);

  const Store rgb = StoreOf("R8G8B8"_format, 32, 16, Repeated({10, 100, 200}, 32 * 16));
  const Store opaque = Decoded(Written(rgb, ImageFormat::WEBP));
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->Format(), "R8G8B8"_format);
  EXPECT_LE(LargestDifference(PixelsOf(opaque), PixelsOf(rgb)), 8);
}

TEST(Webp, WritesPaddingBytesAsOpaque) {
  Store padded = StoreOf("X8R8G8B8"_format, 16, 16, Repeated({10, 100, 200, 0}, 256));
  const Store back = Decoded(Written(padded, ImageFormat::WEBP));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format(), "R8G8B8"_format);
  EXPECT_LE(LargestDifference(PixelsOf(back), Repeated({10, 100, 200}, 256)), 8);
}

TEST(Webp, IgnoresTheSaveFlags) {
  const Store store = Noise("B8G8R8"_format, 20, 20);
  EXPECT_EQ(Written(store, ImageFormat::WEBP, 0), Written(store, ImageFormat::WEBP, 12345));
}

TEST(Webp, RefusesWhatItCannotWrite) {
  EXPECT_NE(Written(Noise("R8G8B8"_format, 16383, 1), ImageFormat::WEBP), "");
  struct Case {
    Store store;
    const char* message;
  };
  const Case cases[] = {
      {Noise("R8G8B8"_format, 16384, 1), "Can not convert format R8G8B8 to webp. ERROR: Too large"},
      {Noise("A16B16G16R16"_format, 2, 2),
       "Can not convert format A16B16G16R16 to webp. ERROR: Failed to encode image"},
  };
  for (const Case& c : cases) {
    const testkit::LogCapture log;
    EXPECT_EQ(Written(c.store, ImageFormat::WEBP), "");
    EXPECT_THAT(log.Lines(), LogsLine(c.message));
  }
  EXPECT_EQ(RefusalOf(std::string("RIFF\x10\0\0\0WEBPVP8 \x04\0\0\0abcd", 24)), Refusal::Corrupt);
}

}  // namespace
}  // namespace halvo::image
