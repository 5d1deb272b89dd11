// Files that other programs wrote decode to the pixels that those programs read, and they read what we write.
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_png.h"
#include "hvimage/image_tga.h"
#include "peers.h"
#include "raster_files.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::image {
namespace {

using namespace fixtures;

// Gives only whether the command ended well; what it prints is not looked at.
bool Runs(std::vector<std::string> command) { return testkit::Run({std::move(command)}).Succeeded(); }

// The answer is kept in a static, so a run of many tests starts Python for this question just
// once.
bool HasPillow() {
  static const bool has = testkit::Run(testkit::Python({"-c", "import PIL"})).Succeeded();
  return has;
}

// `command -v` is built into the shell, hence `sh -c`. The name goes into the shell's text
// unquoted, so it must be a single plain word.
bool HasTool(const std::string& name) { return Runs({"sh", "-c", "command -v " + name + " >/dev/null"}); }

// A macro, since GTEST_SKIP returns from the function that it stands in: inside a helper it would
// end the helper, and the test would run on without its tool.
#define REQUIRE_TOOL(available, name) \
  if (!(available)) GTEST_SKIP() << name << " is not installed"

/// Pillow's name for the layout of a store, and the store's pixels in Pillow's order: red first, padding dropped.
/// Without `alpha`, four-byte pixels lose their fourth byte too.
std::pair<std::string, Bytes> InPillowOrder(const Store& store, bool alpha = true) {
  const Bytes pixels = PixelsOf(store);
  PixelFormatDescriptor format = store->Format();
  // The format is only renamed, the pixels stay: the branches below then skip the fourth byte and
  // answer "RGB".
  if (!alpha && format == "A8R8G8B8"_format) format = "X8R8G8B8"_format;
  if (format == "A1"_format) return {"1", pixels};
  if (format == "A8"_format) return {"L", pixels};
  if (format == "A8L8"_format) return {"LA", pixels};
  if (format == "B8G8R8"_format) return {"RGB", pixels};
  if (format == "A8B8G8R8"_format) return {"RGBA", pixels};
  Bytes ordered;
  const bool four = BytesPerPixel(format) == 4;
  // What gets here is taken to have blue first and three or four bytes a pixel. The bytes 10, 20,
  // 30, 40 become 30, 20, 10, 40 for A8R8G8B8, and 30, 20, 10 for X8R8G8B8. Writing the bound as
  // `i + 2 < size` keeps empty pixels from wrapping the unsigned size.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += four ? 4 : 3) {
    ordered.insert(ordered.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
    if (format == "A8R8G8B8"_format) ordered.push_back(pixels[i + 3]);
  }
  return {format == "A8R8G8B8"_format ? "RGBA" : "RGB", ordered};
}

// The script prints raw pixels in `mode`, so the caller picks the layout that it can compare with
// its own.
Bytes PillowReads(const std::string& path, const std::string& mode) {
  const std::string output = testkit::OutputOf(testkit::Python({HALVO_TESTS_DIR "/file_peers.py", "read", path, mode}));
  return ByteString(output);
}

/// Pillow writes the pixels, of `mode`, in `format`, and gives the file.
std::string PillowWrites(const testkit::TempDir& directory, const std::string& format, const std::string& mode,
                         std::uint64_t width, std::uint64_t height, const Bytes& pixels,
                         const std::vector<std::string>& options = {}) {
  // The pixels travel in a file, as they may hold zero bytes, which a command line can't carry.
  // Each call uses the same name for it, so calls that share a directory share this file too.
  const std::string raw = directory.Write("pixels.raw", std::string(pixels.begin(), pixels.end()));
  const std::string path = directory / ("peer." + format);
  std::vector<std::string> command = {
      HALVO_TESTS_DIR "/file_peers.py", "write", path, format, mode, std::to_string(width),
      std::to_string(height),           raw};
  // The options, such as "quality=90", have to follow the seven fixed arguments.
  command.insert(command.end(), options.begin(), options.end());
  testkit::OutputOf(testkit::Python(command));
  return testkit::ReadFile(path);
}

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform and
// a failure can be repeated. Each byte is the low eight bits of one draw.
Bytes NoiseBytes(std::size_t count, unsigned seed = 7) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

/// Pixels that lossy coders keep well: smooth ramps.
Bytes Smooth(std::uint64_t width, std::uint64_t height, std::size_t channels) {
  Bytes bytes;
  // The samples are interleaved and the rows have no padding. Pixel (10, 5) gets 30 + 10 + 60 =
  // 100 in channel 1.
  for (std::uint64_t y = 0; y < height; ++y) {
    for (std::uint64_t x = 0; x < width; ++x) {
      for (std::size_t c = 0; c < channels; ++c)
        bytes.push_back(static_cast<std::uint8_t>((x * 3 + y * 2 + c * 60) % 256));
    }
  }
  return bytes;
}

struct PillowCase {
  const char* format;
  const char* mode;
  // Zero stands for one bit a pixel, with each row filled up to whole bytes.
  std::size_t channels;
  std::vector<std::string> options;
  // Also picks the pixels: zero takes noise, where any wrong byte shows, and anything else takes
  // the smooth ramps.
  int tolerance;
};

// Pillow writes a file, and both sides decode that same file. The pixels that went in are not
// compared, so what Pillow loses while writing does not matter here.
TEST(RasterPeers, PillowsFilesDecodeToWhatPillowReads) {
  REQUIRE_TOOL(HasPillow(), "Pillow");
  // An odd width brings out row padding: 37 pixels of three bytes make 111 bytes, which a bitmap
  // fills up to 112, and 37 single bits take five bytes with three bits left over.
  constexpr std::uint64_t kWidth = 37, kHeight = 23;
  const PillowCase cases[] = {
      {"BMP", "RGB", 3, {}, 0},
      {"BMP", "P", 1, {}, 0},
      {"BMP", "1", 0, {}, 0},
      {"TGA", "RGB", 3, {}, 0},
      {"TGA", "RGBA", 4, {}, 0},
      {"TGA", "RGBA", 4, {"compression=tga_rle"}, 0},
      {"TGA", "L", 1, {"compression=tga_rle"}, 0},
      {"TGA", "P", 1, {}, 0},
      {"PNG", "RGB", 3, {}, 0},
      {"PNG", "RGBA", 4, {}, 0},
      {"PNG", "L", 1, {}, 0},
      {"PNG", "LA", 2, {}, 0},
      {"PNG", "P", 1, {}, 0},
      {"PNG", "1", 0, {}, 0},
      {"GIF", "P", 1, {}, 0},
      {"GIF", "P", 1, {"interlace=0"}, 0},
      {"JPEG", "RGB", 3, {"quality=90"}, 1},
      {"JPEG", "L", 1, {"quality=90"}, 1},
      {"WEBP", "RGB", 3, {"lossless=true"}, 0},
      {"WEBP", "RGBA", 4, {"lossless=true"}, 0},
      {"WEBP", "RGB", 3, {"quality=80"}, 2},
  };
  for (const PillowCase& c : cases) {
    const testkit::TempDir directory;
    // With one bit a pixel a row takes (37 + 7) / 8 = 5 bytes, so the picture takes 5 * 23 = 115.
    const std::size_t size = c.channels ? kWidth * kHeight * c.channels : (kWidth + 7) / 8 * kHeight;
    const Bytes pixels = c.tolerance ? Smooth(kWidth, kHeight, c.channels) : NoiseBytes(size);
    const std::string file = PillowWrites(directory, c.format, c.mode, kWidth, kHeight, pixels, c.options);
    const std::string name = std::string(c.format) + " " + c.mode + (c.options.empty() ? "" : " " + c.options[0]);
    const Store ours = Decoded(file);
    ASSERT_TRUE(ours) << name;
    // A bitmap's palette may say transparent where Pillow sees no alpha at all.
    const auto [mode, in_order] = InPillowOrder(ours, std::string(c.format) != "BMP");
    // The mode comes from our store, so Pillow is asked for the layout that our reader chose.
    Bytes theirs = PillowReads(directory.Write("file", file), mode);
    Bytes mine = in_order;
    if (mode == "1") {
      // Only the pixels of the last byte of a row count, not the bits after them.
      const std::uint8_t used = static_cast<std::uint8_t>(0xFF00 >> (kWidth % 8));
      // For a width of 37 the mask is the low byte of 0xFF00 >> 5, which is 0xF8, the top five
      // bits. The loop visits bytes 4, 9, 14 and so on, the last of each row. Both sums rely on a
      // width that is not a multiple of 8.
      for (std::size_t i = kWidth / 8; i < mine.size() && i < theirs.size(); i += (kWidth + 7) / 8) {
        mine[i] &= used, theirs[i] &= used;
      }
    }
    EXPECT_LE(LargestDifference(mine, theirs), c.tolerance) << name;
  }
}

// Each file has to pass twice: our reader and Pillow must agree on it, and where the format loses
// nothing the pixels must also equal the source.
TEST(RasterPeers, PillowReadsWhatWeWrite) {
  REQUIRE_TOOL(HasPillow(), "Pillow");
  struct Case {
    ImageFormat format;
    PixelFormatDescriptor source;
    int flags;
    // Anything but zero marks a lossy format: the source becomes a ramp, and the comparison with
    // the source is left out.
    int tolerance;
  };
  const Case cases[] = {
      {ImageFormat::BMP, "R8G8B8"_format, 0, 0},
      {ImageFormat::BMP, "B8G8R8"_format, 0, 0},
      {ImageFormat::TGA, "A8R8G8B8"_format, 0, 0},
      {ImageFormat::TGA, "A8R8G8B8"_format, ISF_TARGA_SAVE_RLE, 0},
      {ImageFormat::TGA, "R8G8B8"_format, ISF_TARGA_SAVE_RLE, 0},
      {ImageFormat::TGA, "A8"_format, 0, 0},
      {ImageFormat::PNG, "R8G8B8"_format, 0, 0},
      {ImageFormat::PNG, "A8B8G8R8"_format, ISF_PNG_INTERLACED + 9, 0},
      {ImageFormat::PNG, "A8"_format, 0, 0},
      {ImageFormat::PNG, "A8L8"_format, 0, 0},
      {ImageFormat::GIF, "B8G8R8"_format, 0, 0},
      {ImageFormat::JPG, "A8R8G8B8"_format, ISF_JPEG_QUALITYSUPERB, 1},
      {ImageFormat::WEBP, "A8R8G8B8"_format, 0, 2},
  };
  for (const Case& c : cases) {
    const std::uint64_t width = 29, height = 17;
    Store source = Noise(c.source, width, height);
    // The mask keeps the top two bits of a byte, which leaves four values a channel and at most 4
    // * 4 * 4 = 64 colours. That is within GIF's 256, so this case can be held to the exact
    // comparison too.
    if (c.format == ImageFormat::GIF) {
      // Few enough colours.
      for (std::size_t i = 0; i < source->Size(); ++i) source->Buffer()[i] &= 0xC0;
    }
    if (c.tolerance) {
      const std::size_t channels = BytesPerPixel(c.source);
      // The ramps have no row padding, so the store must have none either, or this would read past
      // their end. Both lossy cases use four bytes a pixel, where a row of 29 * 4 = 116 bytes is
      // already a multiple of four.
      std::memcpy(source->Buffer(), Smooth(width, height, channels).data(), source->Size());
    }
    const std::string file = Written(source, c.format, c.flags);
    ASSERT_FALSE(file.empty()) << ToString(c.source);
    // What we read back stands for what we wrote, for the lossy formats too.
    const Store ours = Decoded(file);
    ASSERT_TRUE(ours) << ToString(c.source);
    const auto [mode, in_order] = InPillowOrder(ours);
    const testkit::TempDir directory;
    EXPECT_LE(LargestDifference(in_order, PillowReads(directory.Write("file", file), mode)), c.tolerance)
        << ImageFactory::FormatToString(c.format) << " " << ToString(c.source);
    // Only the bytes in Pillow's order are compared, not the formats, so our reader may give back
    // blue first what was written red first.
    if (!c.tolerance) {
      EXPECT_EQ(in_order, InPillowOrder(source).second) << ToString(c.source);
    }
  }
}

/// The pixels as ImageMagick reads them, taking a Radiance file's linear values as they are.
std::string MagickPixels(const std::string& path, const std::string& layout) {
  // `-set` relabels the values without changing them, where `-colorspace` would convert them. The
  // "-" sends the raw samples to standard output.
  return testkit::OutputOf({{"convert", path, "-set", "colorspace", "sRGB", "-depth", "8", layout + ":-"}});
}

TEST(RasterPeers, ImageMagickAgreesWithUs) {
  REQUIRE_TOOL(HasTool("convert"), "ImageMagick");
  const testkit::TempDir directory;
  const Bytes rgb = NoiseBytes(31 * 19 * 3);
  const std::string raw = directory.Write("pixels.rgb", std::string(rgb.begin(), rgb.end()));
  // ImageMagick's files. Its targa files are not among them: it stores their top row first while their header says
  // bottom row first, which Pillow reads as we do.
  for (const char* format : {"bmp", "gif"}) {
    // GIF keeps at most 256 colours, so ImageMagick's own reading is what counts.
    const std::string path = directory / (std::string("magick.") + format);
    // Raw samples carry no header, so size and depth have to be given ahead of the input.
    testkit::OutputOf({{"convert", "-size", "31x19", "-depth", "8", "rgb:" + raw, path}});
    const Store ours = Decoded(testkit::ReadFile(path));
    ASSERT_TRUE(ours) << format;
    // ImageMagick is asked for three bytes a pixel, so a store of ours with alpha would fail here
    // by its length alone.
    EXPECT_EQ(InPillowOrder(ours).second, ByteString(MagickPixels(path, "rgb"))) << format;
  }
  // Our files.
  const Store source = StoreOf("B8G8R8"_format, 31, 19, rgb);
  // B8G8R8 has red first in memory, as the raw samples do, so the noise itself is the expected
  // answer.
  for (const ImageFormat format : {ImageFormat::BMP, ImageFormat::PNG}) {
    const std::string path = directory.Write("ours." + ImageFactory::FormatToString(format), Written(source, format));
    EXPECT_EQ(ByteString(MagickPixels(path, "rgb")), rgb) << ImageFactory::FormatToString(format);
  }
}

TEST(RasterPeers, ImageMagickReadsOurRadianceFilesAndWeReadItsOwn) {
  REQUIRE_TOOL(HasTool("convert"), "ImageMagick");
  const testkit::TempDir directory;
  std::vector<float> values;
  // The values run from 0 to 96 / 96 = 1 and start again, so none is cut off when it is turned
  // into a byte.
  for (int i = 0; i < 23 * 11 * 3; ++i) values.push_back(static_cast<float>(i % 97) / 96.0f);
  const Store source = StoreOf("B32fG32fR32f"_format, 23, 11, F32(values));
  for (const int flags : {ISF_HDR_NOCOMPRESS, ISF_HDR_RLE}) {
    const std::string path = directory.Write("ours.hdr", Written(source, ImageFormat::HDR, flags));
    const Bytes theirs = ByteString(MagickPixels(path, "rgb"));
    Bytes expected;
    for (const float value : values) expected.push_back(static_cast<std::uint8_t>(std::lround(value * 255)));
    // A Radiance pixel has three eight-bit mantissas under one shared exponent. Where a channel is
    // 1.0 the step is 1/128, about two of the 255 steps of a byte, so an exact match can't be
    // asked for.
    EXPECT_LE(LargestDifference(theirs, expected), 3) << flags;
  }
  const std::string path = directory / "magick.hdr";
  // A P6 file is a short text header, one whitespace byte and the raw samples. Here those are 759
  // bytes of 128, one even grey, so this half does not test the order of the channels.
  const std::string ppm = directory.Write("ramp.ppm", "P6 23 11 255\n" + std::string(23 * 11 * 3, '\x80'));
  testkit::OutputOf({{"convert", ppm, path}});
  const Store ours = Decoded(testkit::ReadFile(path));
  ASSERT_TRUE(ours);
  Bytes ours_in_bytes;
  const Bytes floats = PixelsOf(ours);
  for (std::size_t i = 0; i < floats.size(); i += 4) {
    float value;
    std::memcpy(&value, &floats[i], 4);
    // Without the clamp a value slightly above 1 would wrap: 1.01 gives 258, which is 2 as a byte.
    ours_in_bytes.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)));
  }
  EXPECT_LE(LargestDifference(ours_in_bytes, ByteString(MagickPixels(path, "rgb"))), 1);
}

TEST(RasterPeers, WebPToolsAgreeWithUs) {
  REQUIRE_TOOL(HasTool("cwebp") && HasTool("dwebp") && HasPillow(), "cwebp and dwebp");
  const testkit::TempDir directory;
  constexpr std::uint64_t kWidth = 41, kHeight = 27;
  const Bytes rgba = Smooth(kWidth, kHeight, 4);
  const std::string png = directory.Write("source.png", PillowWrites(directory, "PNG", "RGBA", kWidth, kHeight, rgba));
  for (const char* quality : {"-lossless", "-q"}) {
    const std::string path = directory / "theirs.webp";
    std::vector<std::string> command = {"cwebp", "-quiet", quality};
    // `-q` takes a number as its argument, so it must follow at once, before the input file.
    if (std::string(quality) == "-q") command.push_back("75");
    command.insert(command.end(), {png, "-o", path});
    testkit::OutputOf({command});
    const Store ours = Decoded(testkit::ReadFile(path));
    ASSERT_TRUE(ours) << quality;
    const std::string pam = directory / "theirs.pam";
    testkit::OutputOf({{"dwebp", "-quiet", path, "-pam", "-o", pam}});
    const std::string decoded = testkit::ReadFile(pam);
    // A PAM file ends with its samples, so the last 41 * 27 * 4 = 4428 bytes are the pixels and
    // the header needs no parsing. The match is exact for the lossy file too, as both sides decode
    // the same data.
    EXPECT_EQ(InPillowOrder(ours).second, ByteString(decoded.substr(decoded.size() - kWidth * kHeight * 4))) << quality;
  }
  // Ours, read by theirs: the padding byte of X8R8G8B8 means opaque.
  Store padded = StoreOf("X8R8G8B8"_format, kWidth, kHeight, rgba);
  // Zero would mean fully transparent if the writer passed the padding on as alpha, so the check
  // for 255 below would catch it.
  for (std::size_t i = 3; i < padded->Size(); i += 4) padded->Buffer()[i] = 0;
  const std::string path = directory.Write("ours.webp", Written(padded, ImageFormat::WEBP));
  const std::string pam = directory / "ours.pam";
  testkit::OutputOf({{"dwebp", "-quiet", path, "-pam", "-o", pam}});
  const std::string decoded = testkit::ReadFile(pam);
  const Bytes theirs = ByteString(decoded.substr(decoded.size() - kWidth * kHeight * 4));
  for (std::size_t i = 3; i < theirs.size(); i += 4) ASSERT_EQ(theirs[i], 255) << i;
  const Store ours = Decoded(testkit::ReadFile(path));
  ASSERT_TRUE(ours);
  // With no alpha in the file, our reader is to give a three-byte format and not an opaque
  // four-byte one.
  EXPECT_EQ(ours->Format(), "R8G8B8"_format);
}

}  // namespace
}  // namespace halvo::image
