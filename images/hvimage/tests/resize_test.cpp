/*
 * Checks how surfaces are resampled, against pixels worked out by hand, against Pillow and against
 * the resizer itself. Tables of expected pixels go through `ExpectLine`, which tries each line
 * both across and down, by way of `Resized` and so without added conversions; other tests call
 * `RescaleCopy`. Which engine does the work is state outside the tests: a `SimdEngine` switches it
 * for its scope and leaves the scalar engine behind. The two engines place their samples
 * differently, so each has a table of its own.
 */
#include <gmock/gmock.h>

#include "hvimage/resize.h"
#include "peers.h"
#include "testkit/log_capture.h"

namespace halvo::image {
namespace {

using namespace fixtures;
using enum FilterType;

// 1.0 as a 16-bit float: the biased exponent 15 above ten mantissa bits of zero.
constexpr std::uint16_t kHalfOne = 0x3C00;

// Its destructor sets the scalar engine and not whatever was there before, so two of these must
// not be nested.
class SimdEngine {
 public:
  // The object's own address serves as the handler, which lets a test see that its own
  // registration is the one in force.
  SimdEngine() { SetResizeAccelerationMethod(ResizeAcceleration::Simd, this); }
  ~SimdEngine() { SetResizeAccelerationMethod(ResizeAcceleration::Scalar, nullptr); }
};

/// Without the conversions that `RescaleCopy` may add.
Store Resized(const Store& source, unsigned width, unsigned height, FilterType filter) {
  // `Resize` is told no row distance for its output, so the store has to have the rows that it
  // writes. A refusal becomes a null store.
  const Store result = SurfaceDataBitmap::Create(width, height, source->Format(), kFourByteRows);
  return source->Resize(result->Buffer(), width, height, filter) ? result : nullptr;
}

// Both lists hold bare pixels without row padding, and the length of `out` sets the size to
// resample to.
struct Line {
  PixelFormatDescriptor format;
  Bytes in, out;
  FilterType filter = Bilinear;
};

/// Resamples the pixels as a row, and then as each of many columns.
void ExpectLine(const Line& line) {
  SCOPED_TRACE(ToString(line.format));
  // 259 is 256 + 3, so code that takes 4, 8 or 16 pixels at a time has some left over, and those
  // must come out like the rest.
  constexpr unsigned kColumns = 259;
  const std::size_t pixel_bytes = BytesPerPixel(line.format);
  const unsigned length = line.out.size() / pixel_bytes;
  EXPECT_EQ(PixelsOf(Resized(RowOf(line.format, line.in), length, 1, line.filter)), line.out);

  // Turns the line on its side: each pixel becomes a row of 259 copies, so {0, 255} in A8 gives
  // two rows, and only the vertical direction has work to do.
  const auto as_columns = [&](const Bytes& pixels) {
    Bytes rows;
    for (auto pixel = pixels.begin(); pixel != pixels.end(); pixel += pixel_bytes) {
      const Bytes row = Repeated(Bytes(pixel, pixel + pixel_bytes), kColumns);
      rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
  };
  const Store columns = StoreOf(line.format, kColumns, line.in.size() / pixel_bytes, as_columns(line.in));
  // A failure prints one number here, not thousands of bytes.
  EXPECT_EQ(LargestDifference(PixelsOf(Resized(columns, kColumns, length, line.filter)), as_columns(line.out)), 0);
}

// From two pixels to four, the bilinear weights of the second are 0, 1/4, 3/4 and 1.
TEST(Resize, EachKindOfPixelIsFilteredInItsOwnWay) {
  // A8 cuts off fractions: 255 / 4 = 63.75 gives 63. Packed fields are weighed one by one: a
  // quarter of the way from 0x07FF to 0xF800, red is 23, green 15 and blue 7, which is 0xB9E7.
  // A2R10G10B10 rounds, so 1023 / 4 = 255.75 gives 0x100. R32f and G16fR16f come out without
  // negative values, and the latter turns infinity into 0x7BFF, the largest finite half; the
  // three-channel floats keep their negative values.
  const Line kLines[] = {
      {"A8"_format, {0, 255}, {0, 63, 191, 255}},
      {"R32"_format, U32({0, 4000000001}), U32({0, 1000000000, 3000000000, 4000000001})},
      {"G16R16"_format, U16({0, 400, 999, 0}), U16({0, 400, 249, 300, 749, 100, 999, 0})},
      {"B8G8R8"_format, {0, 8, 4, 255, 0, 4}, {0, 8, 4, 63, 6, 4, 191, 2, 4, 255, 0, 4}},
      {"A8R8G8B8"_format, U32({0x00080400, 0x04000CFF}), U32({0x00080400, 0x0106063F, 0x03020ABF, 0x04000CFF})},
      {"B16G16R16"_format, U16({0, 0, 8, 65535, 0, 0}), U16({0, 0, 8, 16383, 0, 6, 49151, 0, 2, 65535, 0, 0})},
      {"B32G32R32"_format, U32({0, 0, 8, ~0u, 0, 0}), U32({0, 0, 8, 0x3FFFFFFF, 0, 6, 0xBFFFFFFF, 0, 2, ~0u, 0, 0})},
      {"R5G6B5"_format, U16({0xF800, 0x07FF}), U16({0xF800, 0xB9E7, 0x3DF7, 0x07FF})},
      {"A1R5G5B5"_format, U16({0x001F, 0xFC00}), U16({0x001F, 0x1C17, 0xDC07, 0xFC00})},
      {"A2R10G10B10"_format, U32({0, 0xC00003FF}), U32({0, 0x40000100, 0x800002FF, 0xC00003FF})},  // Rounded.
      {"R32f"_format, F32({-8, 8}), F32({0, 0, 4, 8})},
      {"B32fG32fR32f"_format, F32({-8, 0, 1, 8, 0, 1}), F32({-8, 0, 1, -4, 0, 1, 4, 0, 1, 8, 0, 1})},
      {"G16fR16f"_format, U16({0xC000, 0x7C00, 0x4000, 0x7C00}),
       U16({0, 0x7BFF, 0, 0x7BFF, kHalfOne, 0x7BFF, 0x4000, 0x7BFF})},
      {"B16fG16fR16f"_format, U16({0xC000, 0, 1, 0x4000, 0, 1}),
       U16({0xC000, 0, 1, 0xBC00, 0, 1, kHalfOne, 0, 1, 0x4000, 0, 1})},
      // 1 and 5 in the lowest field, which makes 1, 2, 4 and 5.
      {"B10fG11fR11f"_format, U32({0x3C0, 0x450}), U32({0x3C0, 0x400, 0x440, 0x450})},
      {"R11fG11fB10f"_format, U32({0x1E0, 0x228}), U32({0x1E0, 0x200, 0x220, 0x228})},
      // Unequal components.
      {"D24S8"_format, U32({0x00000000, 0x00010008}), U32({0x00000000, 0x00004002, 0x0000C006, 0x00010008})},
      {"D15S1"_format, U16({0x0000, 0x0101}), U16({0x0000, 0x0040, 0x00C1, 0x0101})},
      // Signed components.
      {"R8s"_format, {248, 8}, {248, 252, 4, 8}},
      {"G16sR16s"_format, I16({-8, 8, 8, -8}), I16({-8, 8, -4, 4, 4, -4, 8, -8})},
      {"A8sB8sG8sR8s"_format, U32({0xF8, 0x08}), U32({0xF8, 0xFC, 0x04, 0x08})},
      {"B8sG8sR8s"_format, {248, 0, 0, 8, 0, 0}, {248, 0, 0, 252, 0, 0, 4, 0, 0, 8, 0, 0}},
  };
  for (const Line& line : kLines) ExpectLine(line);
}

TEST(Resize, WeighsAndRoundsAsStoredTexturesExpect) {
  // Halving stretches the bilinear triangle to a radius of 2. The first output centre lies at 1.0,
  // so the pixels at 0.5, 1.5 and 2.5 weigh 0.75, 0.75 and 0.25, and over their sum of 1.75 that
  // is 3/7, 3/7 and 1/7. The shortfall turns 255 into 254, yet the single alpha bit of A1R5G5B5
  // has to stay set.
  const Line kLines[] = {
      // The weights 3/7, 3/7 and 1/7 fall short of 1, as fixed-point numbers and as doubles.
      {"A8R8G8B8"_format, Bytes(16, 255), Bytes(8, 254)},
      {"A8"_format, Bytes(4, 255), Bytes(2, 254)},
      {"A1R5G5B5"_format, Repeated(U16({0x8000}), 4), Repeated(U16({0x8000}), 2)},
      {"A8"_format, {1, 2, 3}, {1, 1, 2, 2, 3, 3}, Box},
      // The overshoot at an edge is clamped.
      {"A8"_format, {0, 0, 255, 255}, {0, 0, 0, 51, 203, 255, 255, 255}, CatmullRom},
      // The undershoot lies between 0 and the smallest code.
      {"R16f"_format, U16({0, 0, 0x0100, 0x0100}), U16({0, 0, 0, 0x0034, 0x00CC, 0x0111, 0x0105, 0x00FF}), CatmullRom},
  };
  for (const Line& line : kLines) ExpectLine(line);
}

TEST(Resize, TheCubicsThatPillowLacksHaveTheirPublishedShapes) {
  // Doubling an impulse samples the kernel at 1.75, 1.25, 0.75 and 0.25.
  const std::pair<FilterType, std::array<float, 4>> kCases[] = {
      {BSpline, {1 / 384.0f, 27 / 384.0f, 121 / 384.0f, 235 / 384.0f}},
      {Bicubic, {-17 / 1152.0f, -27 / 1152.0f, 295 / 1152.0f, 901 / 1152.0f}},
  };
  // Nine pixels of three channels, with the impulse in the middle one, so that no kernel sampled
  // below reaches past an edge and has its weights scaled up again.
  std::vector<float> impulse(3 * 9);
  impulse[3 * 4] = 1;
  for (const auto& [filter, kernel] : kCases) {
    const Store result = Resized(RowOf("B32fG32fR32f"_format, F32(impulse)), 18, 1, filter);
    // Output pixel 5 has its centre at 5.5 / 2 = 2.75, which is 1.75 from the impulse at 4.5.
    // Pixels 6, 7 and 8 follow in steps of 0.5.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(reinterpret_cast<float*>(result->Buffer())[3 * (5 + i)], kernel[i], 1e-6);
  }
}

TEST(Resize, StrongReductionsKeepWhiteWhite) {
  for (const auto format : {"A8R8G8B8"_format, "A1R5G5B5"_format}) {
    const Bytes white(BytesPerPixel(format), 255);
    // Going from 1000 to 10 stretches the triangle over 200 pixels, so many tiny weights are added
    // up, and their rounding errors must not darken the result.
    ExpectLine({format, Repeated(white, 1000), Repeated(white, 10), Bilinear});
  }
  for (const FilterType filter : {Box, Bicubic, Bilinear, BSpline, CatmullRom, Lanczos3}) {
    EXPECT_EQ(PixelsOf(Resized(RowOf("B8G8R8"_format, Bytes(3 * 4096, 255)), 1, 1, filter)), Bytes(3, 255));
  }
}

TEST(Resize, AgreesWithPillow) {
  // Pillow's BICUBIC is the Catmull-Rom curve, so it is paired with that and not with our
  // `Bicubic`.
  const std::pair<FilterType, const char*> kFilters[] = {
      {Box, "BOX"}, {Bilinear, "BILINEAR"}, {CatmullRom, "BICUBIC"}, {Lanczos3, "LANCZOS"}};
  const struct {
    PixelFormatDescriptor format;
    const char* mode;
    unsigned width, height;
  } kCases[] = {
      {"X8B8G8R8"_format, "RGBX", 100, 60}, {"X8B8G8R8"_format, "RGBX", 25, 15}, {"B8G8R8"_format, "RGB", 71, 17},
      {"B8G8R8"_format, "RGB", 77, 191},    {"L8"_format, "L", 29, 43},          {"X8B8G8R8"_format, "RGBX", 333, 120},
  };
  for (const auto& c : kCases) {
    // From 200 by 120 the sizes cover shrinking, growing, one direction of each (77 by 191) and a
    // height that stays as it is (333 by 120).
    const Store source = Noise(c.format, 200, 120);
    for (const auto& [filter, name] : kFilters) {
      const Bytes theirs =
          PeerPixels(source, "resize", {c.mode, std::to_string(c.width), std::to_string(c.height), name});
      EXPECT_LE(LargestDifference(PixelsOf(source->RescaleCopy(c.width, c.height, filter)), theirs), 3)
          << name << ' ' << c.mode << ' ' << c.width << 'x' << c.height;
    }
  }
}

TEST(Resize, ReadsRowsAtTheSourcesOwnDistance) {
  const Store packed = Noise("B8G8R8"_format, 5, 6);
  // Going to R8G8B8 and back keeps the pixels and changes only the row distance; five pixels take
  // 15 bytes, which is no multiple of four. The assertion below keeps the test from comparing two
  // equal layouts.
  const Store padded = packed->ConvertCopy("R8G8B8"_format)->ConvertCopy("B8G8R8"_format);
  ASSERT_NE(packed->BytesPerRow(), padded->BytesPerRow());
  for (const unsigned width : {2, 5, 9}) {
    for (const unsigned height : {3, 6, 7}) {
      EXPECT_EQ(LargestDifference(PixelsOf(Resized(packed, width, height, Lanczos3)),
                                  PixelsOf(Resized(padded, width, height, Lanczos3))),
                0);
    }
  }
  // At an unchanged size each centre meets a source centre, and the Lanczos kernel is zero at all
  // other whole distances, so the pixels come back as they were.
  EXPECT_EQ(PixelsOf(Resized(packed, 5, 6, Lanczos3)), PixelsOf(packed));
}

TEST(Resize, FiltersPixelsOfLessThanAByte) {
  // The high half of a byte is the left pixel, so 0x0F is 0 and 15. The values between, 3.75 and
  // 11.25, are rounded to 4 and 11.
  EXPECT_EQ(PixelsOf(Resized(RowOf("L4"_format, {0x0F}), 4, 1, Bilinear)), (Bytes{0x04, 0xBF}));
  // The rows 101 and 011 become 110011 and 001111, each twice, with the two unused low bits zero.
  EXPECT_EQ(PixelsOf(Resized(StoreOf("R1"_format, 3, 2, {0xA0, 0x60}), 6, 4, Box)), (Bytes{0xCC, 0xCC, 0x3C, 0x3C}));
}

TEST(Resize, FailsWhereItWouldWriteNothingOrNonsense) {
  // Run once for each engine. Every format is tried with only the width changed and then only the
  // height, so that neither direction can let it through.
  const auto expect_failures = [] {
    for (const auto format : {"D24"_format, "R8f"_format, "G8fR8f"_format, "R4G4B4"_format, "B16sG16sR16s"_format,
                              "D24fS8"_format, "E5fB9fG9fR9f"_format}) {
      EXPECT_FALSE(Noise(format, 4, 4)->RescaleCopy(2, 4, Bilinear)) << ToString(format);
      EXPECT_FALSE(Noise(format, 4, 4)->RescaleCopy(4, 2, Bilinear)) << ToString(format);
    }
    EXPECT_FALSE(Noise("A8"_format, 4, 4)->RescaleCopy(2, 0, Bilinear));
    EXPECT_FALSE(SurfaceDataBitmap::Create(4, 0, "A8"_format, 0)->RescaleCopy(2, 2, Bilinear));
    EXPECT_FALSE(Noise("A8"_format, 4, 4)->RescaleCopy(2, 2, static_cast<FilterType>(6)));
  };
  const testkit::LogCapture log;
  expect_failures();
  const SimdEngine simd;
  expect_failures();

  // The format has to be refused before anything is written, as there is no buffer to write to.
  EXPECT_FALSE(Noise("DXT5"_format, 4, 4)->Resize(nullptr, 2, 2, Box));
  // The capture began before both rounds, so this also says that none of the failures above logged
  // a line.
  EXPECT_THAT(log.Lines(), testing::ElementsAre("Can not resize surface. WARNING: format DXT5"));
}

// From two pixels to four, the weights of the second are 0, 1/2, 1 and 1.
TEST(SimdResize, BlendsTwoSamples) {
  const SimdEngine simd;
  EXPECT_EQ(GetResizeAccelerationHandler(), &simd);
  // Samples lie at x times the ratio of the sizes, held at the last pixel: 0, 0.5, 1 and 1.5 for
  // two pixels to four. Shrinking doesn't average: eight to two reads positions 0 and 4, which
  // gives 1 and 5. In R32 the sum of 2 and 0xFFFFFFFF needs more than 32 bits before it is halved
  // to 0x80000000. The last three rows show the scalar engine's results, such as the quarter steps
  // 0, 4, 12, 16.
  const Line kLines[] = {
      {"A8"_format, {0, 255}, {0, 127, 255, 255}},
      {"A8"_format, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 5}},
      {"R8s"_format, {128, 126}, {128, 255, 126, 126}},
      {"B8G8R8"_format, {1, 2, 3}, Repeated({1, 2, 3}, 3)},
      {"A8R8G8B8"_format, U32({0x00080400, 0x04000CFF}), U32({0x00080400, 0x0204087F, 0x04000CFF, 0x04000CFF})},
      {"A8R8G8B8"_format, U32({0, 0xFF, 0}), U32({0, 0x7F, 0xFF, 0x7F, 0, 0})},
      {"G16sR16s"_format, I16({-8, 8, 4, -4}), I16({-8, 8, -2, 2, 4, -4, 4, -4})},
      {"R32"_format, U32({2, ~0u}), U32({2, 0x80000000, ~0u, ~0u})},
      {"R32f"_format, F32({-8, 4}), F32({-8, -2, 4, 4})},
      {"G16fR16f"_format, U16({0, 0xC000, 0x4000, 0}), U16({0, 0xC000, kHalfOne, 0xBC00, 0x4000, 0, 0x4000, 0})},
      // What it leaves to the scalar engine.
      {"A8"_format, {1, 3}, {1, 1, 3, 3}, Box},
      {"R5G6B5"_format, U16({0, 16}), U16({0, 4, 12, 16})},
      {"B32G32R32"_format, U32({0, 0, 0, 16, 0, 0}), U32({0, 0, 0, 4, 0, 0, 12, 0, 0, 16, 0, 0})},
  };
  for (const Line& line : kLines) ExpectLine(line);
}

}  // namespace
}  // namespace halvo::image
