/*
 * Checks reading and writing of JPEG on files built in memory. The reading tests take files made
 * by the JPEG library directly or by the project's own writer, and damage some of them. The
 * writing tests decode what they wrote or compare file sizes. JPEG loses precision, so decoded
 * colours are compared with a small tolerance, while padding, refusals and log lines must match
 * exactly.
 */
#include "hvimage/image_jpg.h"
#include "jpeg_files.h"
#include "raster_files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

/// A baseline file of one flat colour, made by the library directly, in any colour space.
std::string FlatJpeg(J_COLOR_SPACE space, int components, const Bytes& colour, JDIMENSION side = 16) {
  // One row of `side` pixels serves for every row. Setting the file's colour space to that of the
  // input replaces the library's default, which would turn RGB into YCbCr, and quality 100 brings
  // the loss down to rounding.
  return LibraryJpeg(side, side, components, space, Repeated(colour, side), [space](jpeg_compress_struct& info) {
    jpeg_set_colorspace(&info, space);
    jpeg_set_quality(&info, 100, TRUE);
  });
}

// The store must not be null and must hold at least three bytes, so callers assert it first.
Bytes FirstPixel(const Store& store) {
  const Bytes pixels = PixelsOf(store);
  return Bytes(pixels.begin(), pixels.begin() + 3);
}

TEST(JpgReader, GivesRedGreenAndBlueOfEveryColourSpace) {
  struct Case {
    const char* name;
    std::string file;
    Bytes rgb;
  };
  // CMYK samples count as inverted, 255 meaning no ink, so each colour is scaled by the last
  // sample: 255 * 200 / 255 = 200, 128 * 200 / 255 is about 100, and 0 stays 0.
  const Case cases[] = {
      {"grey", FlatJpeg(JCS_GRAYSCALE, 1, {90}), {90, 90, 90}},
      {"colour", FlatJpeg(JCS_RGB, 3, {200, 100, 50}), {200, 100, 50}},
      {"CMYK", FlatJpeg(JCS_CMYK, 4, {255, 128, 0, 200}), {200, 100, 0}},
  };
  for (const Case& c : cases) {
    const Store store = Decoded(c.file);
    ASSERT_TRUE(store) << c.name;
    // The letters run from the highest byte down, so red lies first in memory and the pixel can be
    // compared with `rgb` as it is.
    EXPECT_EQ(store->Format(), "B8G8R8"_format);
    EXPECT_LE(LargestDifference(FirstPixel(store), c.rgb), 2) << c.name;
  }
}

TEST(JpgReader, PadsRowsWithZeros) {
  const Store store = Decoded(Written(Noise("R8G8B8"_format, 5, 2), ImageFormat::JPG));
  ASSERT_TRUE(store);
  // Five pixels of three bytes make 15, rounded up to 16, so bytes 15 and 31 are the padding of
  // the two rows.
  EXPECT_EQ(store->BytesPerRow(), 16u);
  EXPECT_EQ(store->Buffer()[15], 0);
  EXPECT_EQ(store->Buffer()[31], 0);
}

TEST(JpgReader, RefusesFilesOfTwoComponentsAndDamagedFiles) {
  EXPECT_EQ(RefusalOf(FlatJpeg(JCS_UNKNOWN, 2, {1, 2})), Refusal::NotSupported);
  const std::string file = Written(Noise("R8G8B8"_format, 64, 64), ImageFormat::JPG);
  // Cut in the middle of the data, though still ending as a file should.
  EXPECT_EQ(RefusalOf(file.substr(0, file.size() / 2) + "\xFF\xD9"), Refusal::Corrupt);
  // Asked directly, for the factory wants the end marker.
  EXPECT_EQ(ImageJPG::Read(FileBytes().Text(file.substr(0, file.size() / 2)).Buffer(), file.size() / 2).refusal,
            Refusal::Truncated);
  EXPECT_EQ(RefusalOf(std::string("\xFF\xD8\xFF\xD9", 4)), Refusal::Corrupt);
}

TEST(JpgReader, RefusesSizesThatItsDataCannotHold) {
  // The frame header of a file of 16 x 16 pixels, made to say 60000 x 60000.
  std::string file = FlatJpeg(JCS_RGB, 3, {1, 2, 3});
  const std::size_t frame = file.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // Marker, length and precision take 2 + 2 + 1 bytes; height and width follow, two bytes each,
  // and 0xEA60 is 60000.
  file.replace(frame + 5, 4, "\xEA\x60\xEA\x60");
  EXPECT_EQ(RefusalOf(file), Refusal::Truncated);
}

TEST(JpgWriter, TakesEachFormatsRedGreenAndBlue) {
  struct Case {
    PixelFormatDescriptor format;
    Bytes pixel;
    Bytes rgb;
  };
  // Narrow channels are shifted up, not stretched to 255: a full 5-bit channel gives 31 * 8 = 248
  // and a full 6-bit one 63 * 4 = 252.
  const Case cases[] = {
      {"R5G6B5"_format, U16({0xF800}), {248, 0, 0}},          {"B5G6R5"_format, U16({0xF800}), {0, 0, 248}},
      {"A1R5G5B5"_format, U16({0x7C00}), {248, 0, 0}},        {"A1B5G5R5"_format, U16({0x7C00}), {0, 0, 248}},
      {"R5G6B5"_format, U16({0xFFFF}), {248, 252, 248}},      {"R8G8B8"_format, {10, 100, 200}, {200, 100, 10}},
      {"B8G8R8"_format, {10, 100, 200}, {10, 100, 200}},      {"X8R8G8B8"_format, {10, 100, 200, 0}, {200, 100, 10}},
      {"A8B8G8R8"_format, {10, 100, 200, 0}, {10, 100, 200}},
  };
  for (const Case& c : cases) {
    const Store flat = StoreOf(c.format, 16, 16, Repeated(c.pixel, 256));
    const Store back = Decoded(Written(flat, ImageFormat::JPG, ISF_JPEG_QUALITYSUPERB));
    ASSERT_TRUE(back) << ToString(c.format);
    EXPECT_LE(LargestDifference(FirstPixel(back), c.rgb), 3) << ToString(c.format);
  }
}

TEST(JpgWriter, ChoosesTheQualityByTheFlags) {
  const Store smooth = Noise("A8R8G8B8"_format, 64, 64);
  const std::string normal = Written(smooth, ImageFormat::JPG, ISF_JPEG_QUALITYNORMAL);
  EXPECT_EQ(Written(smooth, ImageFormat::JPG, 0), normal);
  EXPECT_EQ(Written(smooth, ImageFormat::JPG, 3), normal);
  Store srgb = Noise("A8R8G8B8"_format, 64, 64);
  ASSERT_TRUE(srgb->Reinterpret("s_A8R8G8B8"_format));
  EXPECT_EQ(Written(srgb, ImageFormat::JPG, 0), normal);

  std::size_t previous = SIZE_MAX;
  // Goes from the best quality down, so each file must be smaller than the one before; the
  // starting value lets the first pass.
  for (const int flags : {ISF_JPEG_QUALITYSUPERB, ISF_JPEG_QUALITYGOOD, ISF_JPEG_QUALITYNORMAL, ISF_JPEG_QUALITYAVERAGE,
                          ISF_JPEG_QUALITYBAD}) {
    const std::size_t size = Written(smooth, ImageFormat::JPG, flags).size();
    EXPECT_LT(size, previous) << flags;
    previous = size;
  }
}

TEST(JpgWriter, RefusesOtherFormats) {
  const testkit::LogCapture log;
  EXPECT_EQ(Written(RowOf("R32f"_format, F32({1})), ImageFormat::JPG), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format R32f to jpg"));
}

}  // namespace
}  // namespace halvo::image
