// Reading and writing 2048 x 2048 pixels of the raster formats on one thread, warm, against stb_image and Pillow, and
// the readers against the libraries that they wrap, and libspng, called directly. The WebP reader, whose decoder
// takes a worker thread, races the library on two cores.
#include <png.h>
#include <sched.h>
#include <spng.h>
#include <stb/stb_image.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cmath>

#include "benchkit/bench.h"
#include "hvimage/half.h"
#include "hvimage/image_bmp.h"
#include "hvimage/image_exr.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_tga.h"
#include "hvimage/pyramid.h"
#include "testkit/files.h"
#include "testkit/process.h"

#define HALVO_TESTS_DIR HALVO_BENCH_DIR "/../tests"
#include "../tests/pixels.h"

namespace halvo::image {
namespace {

using namespace fixtures;
using benchkit::AtMost;
using benchkit::TimesAsFast;

constexpr unsigned kSide = 2048;

/// A picture that compresses as photographs and drawings do: smooth ramps with some noise, and flat patches.
Store Picture(PixelFormatDescriptor format, unsigned side = kSide) {
  const std::uint64_t pixel_bytes = BytesPerPixel(format);
  Bytes bytes(std::uint64_t{side} * side * pixel_bytes);
  std::mt19937 random(3);
  for (unsigned y = 0; y < side; ++y) {
    for (unsigned x = 0; x < side; ++x) {
      const bool flat = (x / 256 + y / 256) % 3 == 0;
      for (std::uint64_t c = 0; c < pixel_bytes; ++c) {
        const unsigned ramp = (x + 2 * y + 64 * static_cast<unsigned>(c)) / 16;
        bytes[(std::uint64_t{y} * side + x) * pixel_bytes + c] =
            static_cast<std::uint8_t>(flat ? 90 : ramp + random() % 4);
      }
    }
  }
  return StoreOf(format, side, side, bytes);
}

/// A picture of half floats with values above 1, for the Radiance format.
Store Radiant() {
  std::vector<std::uint16_t> halves(std::uint64_t{kSide} * kSide * 3);
  for (std::size_t i = 0; i < halves.size(); ++i) halves[i] = FloatToSF16(static_cast<float>(i % 5000) / 1000.0f);
  return StoreOf("B16fG16fR16f"_format, kSide, kSide, U16(halves));
}

std::shared_ptr<char> Shared(const std::string& file) {
  std::shared_ptr<char> buffer(new char[file.size()], array_deleter<char>());
  std::memcpy(buffer.get(), file.data(), file.size());
  return buffer;
}

std::string Written(const Store& store, ImageFormat format, int flags = 0) {
  std::uint64_t size = 0;
  const auto file = store->ToImage(format, &size, flags);
  if (!file) throw std::runtime_error("the writer failed");
  return std::string(file.get(), size);
}

benchkit::Work Reading(const std::string& file) {
  return [buffer = Shared(file), size = file.size()] {
    const auto image = ImageFactory::Instance()->Create(buffer, size);
    if (!image) throw std::runtime_error("the reader failed");
    benchmark::DoNotOptimize(image->CreatePyramid(false)->GetSurface(0)->Buffer());
  };
}

benchkit::Figure TimeReading(const std::string& file) { return benchkit::Time(Reading(file)); }

/// Our reader and a peer's, run in turns.
void RaceReading(const std::string& name, const std::string& file, const benchkit::Work& peer) {
  const auto [ours, theirs] = benchkit::Race(Reading(file), peer);
  benchkit::Report(name, ours, theirs, AtMost(1));
}

benchkit::Figure TimeStb(const std::string& file, bool floats = false) {
  const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
  return benchkit::Time([&] {
    int width = 0, height = 0, channels = 0;
    void* pixels = floats ? static_cast<void*>(stbi_loadf_from_memory(bytes, static_cast<int>(file.size()), &width,
                                                                      &height, &channels, 0))
                          : static_cast<void*>(stbi_load_from_memory(bytes, static_cast<int>(file.size()), &width,
                                                                     &height, &channels, 0));
    if (!pixels) throw std::runtime_error("stb_image failed");
    stbi_image_free(pixels);
  });
}

void RequireOf(bool done, const char* peer) {
  if (!done) throw std::runtime_error(std::string(peer) + " failed");
}

// Each peer decodes into a buffer of its own in every run, as our reader does, in the file's own pixel format of 8-bit
// RGB, and with the checks that it makes by default.

benchkit::Work LibpngReading(const std::string& file) {
  return [&file] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RequireOf(png_image_begin_read_from_memory(&image, file.data(), file.size()), "libpng");
    image.format = PNG_FORMAT_RGB;
    const auto pixels = std::make_unique_for_overwrite<png_byte[]>(PNG_IMAGE_SIZE(image));
    RequireOf(png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr), "libpng");
    benchmark::DoNotOptimize(pixels.get());
  };
}

/// With its defaults, it checks the CRC of every chunk and the Adler-32 of the image data, as libpng does.
benchkit::Work SpngReading(const std::string& file) {
  return [&file] {
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    RequireOf(context && spng_set_png_buffer(context.get(), file.data(), file.size()) == 0, "libspng");
    std::size_t size = 0;
    RequireOf(spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size) == 0, "libspng");
    const auto pixels = std::make_unique_for_overwrite<unsigned char[]>(size);
    RequireOf(spng_decode_image(context.get(), pixels.get(), size, SPNG_FMT_RGB8, 0) == 0, "libspng");
    benchmark::DoNotOptimize(pixels.get());
  };
}

benchkit::Work TurboJpegReading(const std::string& file) {
  return [&file] {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    int width = 0, height = 0, subsampling = 0, colours = 0;
    RequireOf(
        decoder && tjDecompressHeader3(decoder.get(), bytes, file.size(), &width, &height, &subsampling, &colours) == 0,
        "TurboJPEG");
    const auto pixels = std::make_unique_for_overwrite<unsigned char[]>(std::size_t{3} * width * height);
    RequireOf(tjDecompress2(decoder.get(), bytes, file.size(), pixels.get(), width, 0, height, TJPF_RGB, 0) == 0,
              "TurboJPEG");
    benchmark::DoNotOptimize(pixels.get());
  };
}

/// With its worker thread, as our reader asks for it, which is the library's fastest way on more than one core.
benchkit::Work LibwebpReading(const std::string& file) {
  return [&file] {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    WebPDecoderConfig config;
    RequireOf(WebPInitDecoderConfig(&config), "libwebp");
    config.options.use_threads = 1;
    config.output.colorspace = MODE_RGB;
    const VP8StatusCode status = WebPDecode(bytes, file.size(), &config);
    benchmark::DoNotOptimize(config.output.u.RGBA.rgba);
    WebPFreeDecBuffer(&config.output);
    RequireOf(status == VP8_STATUS_OK, "libwebp");
  };
}

/// Runs `work` on the first two processors that the process may use, as a decoder with a worker thread wants, and
/// then on all of them again; on fewer than two it runs on what there is.
template <class Work>
void OnTwoCores(const Work& work) {
  cpu_set_t all;
  CPU_ZERO(&all);
  const bool known = sched_getaffinity(0, sizeof all, &all) == 0;
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; known && cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++taken;
  }
  const bool pinned = known && sched_setaffinity(0, sizeof two, &two) == 0;
  work();
  if (pinned) sched_setaffinity(0, sizeof all, &all);
}

double TimePillowReading(const std::string& file) {
  const testkit::TempDir directory;
  return std::stod(testkit::OutputOf(
      testkit::Python({HALVO_TESTS_DIR "/file_peers.py", "time-read", directory.Write("file", file)})));
}

double TimePillowWriting(const Store& store, const std::string& format, const std::string& mode,
                         const std::vector<std::string>& options = {}) {
  const testkit::TempDir directory;
  const Bytes pixels = PixelsOf(store);
  std::vector<std::string> command = {HALVO_TESTS_DIR "/file_peers.py",
                                      "time-write",
                                      format,
                                      mode,
                                      std::to_string(store->Width()),
                                      std::to_string(store->Height()),
                                      directory.Write("pixels", std::string(pixels.begin(), pixels.end()))};
  command.insert(command.end(), options.begin(), options.end());
  return std::stod(testkit::OutputOf(testkit::Python(command)));
}

benchkit::Figure TimeWriting(const Store& store, ImageFormat format, int flags = 0) {
  return benchkit::Time([&] {
    std::uint64_t size = 0;
    const auto file = store->ToImage(format, &size, flags);
    if (!file) throw std::runtime_error("the writer failed");
    benchmark::DoNotOptimize(file.get());
  });
}

HALVO_BENCHMARK(ReadBmpAndTga) {
  const std::string bmp = Written(Picture("R8G8B8"_format), ImageFormat::BMP);
  benchkit::Report("read BMP of 24 bits / stb_image", TimeReading(bmp), TimeStb(bmp), TimesAsFast(3));
  const std::string tga = Written(Picture("A8R8G8B8"_format), ImageFormat::TGA, ISF_TARGA_SAVE_RLE);
  benchkit::Report("read run-length TGA of 32 bits / stb_image", TimeReading(tga), TimeStb(tga), TimesAsFast(3));
}

HALVO_BENCHMARK(ReadRadiance) {
  const std::string hdr = Written(Radiant(), ImageFormat::HDR, ISF_HDR_RLE);
  benchkit::Report("read Radiance HDR / stb_image", TimeReading(hdr), TimeStb(hdr, true), TimesAsFast(2));
}

HALVO_BENCHMARK(ReadThroughLibraries) {
  Store few = Picture("B8G8R8"_format);
  for (std::uint64_t i = 0; i < few->Size(); ++i) few->Buffer()[i] = static_cast<char>(few->Buffer()[i] & 0xE0);
  const std::string gif = Written(few, ImageFormat::GIF);
  benchkit::Report("read GIF / Pillow", TimeReading(gif), TimePillowReading(gif), TimesAsFast(1.5));

  const Store picture = Picture("R8G8B8"_format);
  const std::string webp = Written(picture, ImageFormat::WEBP);
  benchkit::Report("read WebP / Pillow", TimeReading(webp), TimePillowReading(webp), TimesAsFast(1.2));
  OnTwoCores([&] { RaceReading("read WebP on two cores / libwebp with its thread", webp, LibwebpReading(webp)); });
  const std::string png = Written(picture, ImageFormat::PNG);
  benchkit::Report("read PNG / Pillow", TimeReading(png), TimePillowReading(png), TimesAsFast(0.95));
  RaceReading("read PNG / libpng called directly", png, LibpngReading(png));
  RaceReading("read PNG / libspng, the same checks", png, SpngReading(png));
  const std::string jpg = Written(picture, ImageFormat::JPG);
  benchkit::Report("read JPEG / Pillow", TimeReading(jpg), TimePillowReading(jpg), TimesAsFast(0.95));
  RaceReading("read JPEG / TurboJPEG called directly", jpg, TurboJpegReading(jpg));
}

HALVO_BENCHMARK(Write) {
  const Store rgba = Picture("A8R8G8B8"_format);
  benchkit::Report("write TGA of 32 bits / Pillow", TimeWriting(rgba, ImageFormat::TGA),
                   TimePillowWriting(rgba, "TGA", "RGBA"), TimesAsFast(1));
  const Store rgb = Picture("B8G8R8"_format);
  benchkit::Report("write JPEG, quality 75 / Pillow", TimeWriting(rgb, ImageFormat::JPG),
                   TimePillowWriting(rgb, "JPEG", "RGB", {"quality=75"}), TimesAsFast(1));

  // Four times the pixels should take no more than four times as long, give or take a quarter.
  const auto half_float = [](unsigned side) {
    std::vector<std::uint16_t> halves(std::uint64_t{side} * side * 4, FloatToSF16(0.5f));
    for (std::size_t i = 0; i < halves.size(); i += 7) halves[i] = FloatToSF16(static_cast<float>(i % 977));
    return StoreOf("A16fB16fG16fR16f"_format, side, side, U16(halves));
  };
  const benchkit::Figure small = TimeWriting(half_float(kSide / 2), ImageFormat::EXR, ISF_OPENEXR_ZIP);
  const benchkit::Figure large = TimeWriting(half_float(kSide), ImageFormat::EXR, ISF_OPENEXR_ZIP);
  benchkit::Report("write OpenEXR, 2048 x 2048 / 4 x 1024 x 1024", large, 4 * small, AtMost(1.25));
}

}  // namespace
}  // namespace halvo::image
