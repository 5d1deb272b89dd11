/*
 * Checks reading and writing of Radiance pictures on small inputs whose results can be worked out
 * by hand. The reader tests join a text header to raw scanline bytes, decode them and compare the
 * pixels as floats, or expect a refusal together with its log line. The writer tests start from
 * float surfaces and compare the bytes written, or decode the output again with the reader checked
 * here. A fault in the reader can therefore fail writer tests too.
 */
#include <cmath>
#include <limits>

#include "hvimage/image_hdr.h"
#include "raster_files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

// The format argument is a whole header line, so a case can replace it with another format or with
// a line that names none. The empty line after it ends the header, and the resolution line must
// follow directly.
std::string Radiance(const std::string& resolution, const Bytes& scanlines,
                     const std::string& format = "FORMAT=32-bit_rle_rgbe") {
  return "#?RADIANCE\n# made by hand\n" + format + "\n\n" + resolution + "\n" +
         std::string(scanlines.begin(), scanlines.end());
}

std::vector<float> Floats(const Store& store) {
  const Bytes bytes = PixelsOf(store);
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

TEST(HdrReader, DecodesFlatAndRunLengthScanlines) {
  struct Case {
    const char* name;
    std::string file;
    std::string size;
    std::vector<float> values;
  };
  // A component is its mantissa times 2^(exponent - 136): with exponent 129 that divides by 128,
  // so 128 gives 1 and 64 gives 0.5.
  const Bytes half = {128, 64, 0, 129};  // 1, 0.5, 0
  // In the encoded case 2, 2, 0, 5 marks a scanline of width 5, and the components follow one
  // after another. A count above 128 is a run: 0x85 repeats the next byte five times. A smaller
  // count precedes literals: 0x02 takes 1 and 2, then 0x83 repeats 3 three times, so blue is 1, 2,
  // 3, 3, 3 over 128. In the swapped resolution line the first number is still the height, hence
  // 1x2.
  const Case cases[] = {
      {"flat", Radiance("-Y 1 +X 1", half), "1x1 B32fG32fR32f", {1, 0.5f, 0}},
      {"numbers in order, words ignored",
       Radiance("+X 2 -Y 1", Repeated(half, 2)),
       "1x2 B32fG32fR32f",
       {1, 0.5f, 0, 1, 0.5f, 0}},
      {"zero exponent", Radiance("-Y 1 +X 1", {255, 255, 255, 0}), "1x1 B32fG32fR32f", {0, 0, 0}},
      {"encoded",
       Radiance("-Y 1 +X 5", {2, 2, 0, 5, 0x85, 128, 0x85, 64, 0x02, 1, 2, 0x83, 3, 0x85, 129}),
       "5x1 B32fG32fR32f",
       {1, 0.5f, 0.5f / 64, 1, 0.5f, 1.0f / 64, 1, 0.5f, 1.5f / 64, 1, 0.5f, 1.5f / 64, 1, 0.5f, 1.5f / 64}},
  };
  for (const Case& c : cases) {
    const Store store = Decoded(c.file);
    ASSERT_TRUE(store) << c.name;
    EXPECT_EQ(Describe(store), c.size) << c.name;
    EXPECT_EQ(Floats(store), c.values) << c.name;
  }
}

TEST(HdrReader, ReadsOtherScanlinesAsFlat) {
  const Store repeat = Decoded(Radiance("-Y 1 +X 2", {128, 64, 0, 129, 1, 1, 1, 2}));
  ASSERT_TRUE(repeat);
  // The bytes 1, 1, 1, 2 are an ordinary pixel here, not a repeat of the one before: 1 * 2^(2 -
  // 136) is 2^-134.
  EXPECT_EQ(Floats(repeat)[3], std::ldexp(1.0f, -134));

  // The marker of an encoded scanline names another width.
  Bytes marked = {2, 2, 0, 5};
  marked.resize(6 * 4, 0);
  const Store flat = Decoded(Radiance("-Y 1 +X 6", marked));
  ASSERT_TRUE(flat);
  // The marker says 5 but the row has 6 pixels, so its own four bytes become the first pixel, with
  // mantissa 2 and exponent 5.
  EXPECT_EQ(Floats(flat)[0], std::ldexp(2.0f, 5 - 136));
}

TEST(HdrReader, LogsWhyItRefuses) {
  struct Case {
    std::string file;
    const char* reason;
    Refusal refusal = Refusal::Corrupt;
  };
  // In the two run-length cases 0x89 asks for a run of 9 in a row of 8, and a count of 0 would
  // make no progress.
  const Case cases[] = {
      {Radiance("-Y 1 +X 1", {1, 1, 1, 1}, "FORMAT=32-bit_rle_xyze"), "Unsupported hdr image format",
       Refusal::NotSupported},
      {Radiance("-Y 1 +X 1", {1, 1, 1, 1}, "EXPOSURE=1"), "Unsupported hdr image format", Refusal::NotSupported},
      {Radiance("-Y two +X 1", {1, 1, 1, 1}), "Invalid Image size"},
      {Radiance("-Y 0 +X 1", {}), "Invalid Image size"},
      {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", "Invalid Image size"},
      {Radiance("-Y 1 +X 8", {2, 2, 0, 8, 0x89, 1, 0, 0, 0, 0, 0, 0}), "rle scanline error"},
      {Radiance("-Y 1 +X 8", {2, 2, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0}), "rle scanline error"},
      {Radiance("-Y 2 +X 1", {1, 1, 1, 1}), "unexpected end of file", Refusal::Truncated},
      {Radiance("-Y 30000 +X 30000", Bytes(64, 1)), "unexpected end of file", Refusal::Truncated},
  };
  for (const Case& c : cases) {
    const testkit::LogCapture log;
    EXPECT_EQ(RefusalOf(c.file), c.refusal) << c.reason;
    EXPECT_THAT(log.Lines(), LogsLine(std::string("Read .hdr file failed. Error message: ") + c.reason));
  }
}

TEST(HdrWriter, WritesRgbeWithTheHeaderText) {
  const std::string header = "#?RADIANCE\nPRIMARIES=0 0 0 0 0 0 0 0\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n";
  const std::string file = Written(RowOf("B32fG32fR32f"_format, F32({1.0f, 0.5f, 0.25f})), ImageFormat::HDR);
  // The largest component sets the shared exponent: 1.0 is 0.5 * 2^1, stored as 1 + 128 = 0x81,
  // and the mantissas are the values times 128.
  EXPECT_EQ(file, header + std::string("\x80\x40\x20\x81"));

  // Below 1e-32, negative and NaN give zeros; infinity the largest value there is.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // In the last pixel infinity takes the top exponent, 255, beside which 2 scales down to 0.
  const Store odd = RowOf("B32fG32fR32f"_format, F32({1e-33f, 0, 0, -1, nan, -infinity, infinity, 2, 0}));
  const std::string odd_file = Written(odd, ImageFormat::HDR);
  EXPECT_EQ(ByteString(odd_file.substr(odd_file.find("+X 3\n") + 5)), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255}));
}

TEST(HdrWriter, EncodesRunsOnlyWhereOtherReadersExpectThem) {
  // In memory each pixel is blue 0.125, green 0.25, red 1.0. The file puts red first, and 138 is
  // 128 + 10, a run across the whole row.
  const Store red = RowOf("R32fG32fB32f"_format, Repeated(F32({0.125f, 0.25f, 1.0f}), 10));
  const std::string file = Written(red, ImageFormat::HDR, ISF_HDR_RLE);
  const std::string scanline = file.substr(file.find("+X 10\n") + 6);
  // Blue is the last component named, the first in memory.
  EXPECT_EQ(ByteString(scanline), (Bytes{2, 2, 0, 10, 138, 128, 138, 32, 138, 16, 138, 129}));
  EXPECT_EQ(Floats(Decoded(file)), Floats(Decoded(Written(red, ImageFormat::HDR))));

  const Store narrow = RowOf("R32fG32fB32f"_format, Repeated(F32({0.125f, 0.25f, 1.0f}), 5));
  const std::string flat = Written(narrow, ImageFormat::HDR, ISF_HDR_RLE);
  // At width 5 the flag has no effect: five flat pixels of four bytes follow the resolution line,
  // although the reader accepts an encoded row that narrow.
  EXPECT_EQ(flat.size(), flat.find("+X 5\n") + 5 + 5 * 4);

  const Store noise = Noise("A16fB16fG16fR16f"_format, 40, 3);
  const Store decoded = Decoded(Written(noise, ImageFormat::HDR, ISF_HDR_RLE));
  ASSERT_TRUE(decoded);
  // Shared-exponent pixels lose precision, so the encoded file is compared with the flat one and
  // not with the source.
  EXPECT_EQ(Floats(decoded), Floats(Decoded(Written(noise, ImageFormat::HDR))));
}

TEST(HdrWriter, TakesRedGreenAndBlueByName) {
  const std::vector<float> expected = {0.5f, 0.25f, 0.125f};
  struct Case {
    PixelFormatDescriptor format;
    Bytes pixel;
  };
  // Each pixel holds red 0.5, green 0.25 and blue 0.125 in its format's memory order, the last
  // named component first. The halves 0x3800, 0x3400 and 0x3000 are those same values, and the
  // fourth value is alpha, which is dropped.
  const Case cases[] = {
      {"B32fG32fR32f"_format, F32({0.5f, 0.25f, 0.125f})},
      {"R32fG32fB32f"_format, F32({0.125f, 0.25f, 0.5f})},
      {"A32fR32fG32fB32f"_format, F32({0.125f, 0.25f, 0.5f, 7})},
      {"A16fB16fG16fR16f"_format, U16({0x3800, 0x3400, 0x3000, 0x3C00})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Floats(Decoded(Written(RowOf(c.format, c.pixel), ImageFormat::HDR))), expected) << ToString(c.format);
  }
  // A missing blue is written as 0, whereas a lone red component below spreads to all three as
  // grey.
  EXPECT_EQ(Floats(Decoded(Written(RowOf("G32fR32f"_format, F32({0.25f, 0.5f})), ImageFormat::HDR))),
            (std::vector<float>{0.25f, 0.5f, 0}));
  EXPECT_EQ(Floats(Decoded(Written(RowOf("R16f"_format, U16({0x3800})), ImageFormat::HDR))),
            (std::vector<float>{0.5f, 0.5f, 0.5f}));

  const testkit::LogCapture log;
  EXPECT_EQ(Written(RowOf("B8G8R8"_format, {1, 2, 3}), ImageFormat::HDR), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format B8G8R8 to hdr"));
}

}  // namespace
}  // namespace halvo::image
