// Converting, decoding and resizing 2048 x 2048 pixels on one thread. Both sides allocate their result in every run,
// except that Mesa reads back into one buffer.
#include <astcenc.h>

#include "allocations.h"
#include "benchkit/bench.h"
#include "hvimage/format_codes.h"
#include "hvimage/resize.h"

#define HALVO_TESTS_DIR HALVO_BENCH_DIR "/../tests"
#include "../tests/peers.h"

namespace halvo::image {
namespace {

using namespace fixtures;
using benchkit::AtMost;
using benchkit::TimesAsFast;

constexpr unsigned kSide = 2048;
constexpr unsigned kHalf = kSide / 2;
constexpr std::size_t kPixelBytes = 4;
constexpr auto kRgba = "A8B8G8R8"_format;

// Throws on null, so a failed operation cannot pass for a fast one, and shows the pixels to the
// optimiser as used, so the work is not dropped.
void Keep(const Store& result) {
  if (!result) throw std::runtime_error("the operation failed");
  benchmark::DoNotOptimize(result->Buffer());
}

// The result dies at the end of the statement within the timed work, so each run pays for
// allocating and freeing it too.
benchkit::Figure TimeConversion(const Store& source) {
  return benchkit::Time([&] { Keep(source->ConvertCopy(kRgba)); });
}

// The peer measures itself and answers in text. std::stod throws if that does not begin with a
// number, so a broken answer ends the benchmark.
double TimePeer(const Store& source, const std::string& job, const std::vector<std::string>& arguments = {}) {
  return std::stod(AskPeer("time", source, job, arguments));
}

HALVO_BENCHMARK(ChannelSwap) {
  const Store source = Noise("A8R8G8B8"_format, kSide, kSide);
  benchkit::Report("swap red and blue / Pillow", TimeConversion(source), TimePeer(source, "swap"), TimesAsFast(2));
}

HALVO_BENCHMARK(DecodeDxt) {
  const Store dxt1 = Noise("DXT1"_format, kSide, kSide);
  benchkit::Report("decode DXT1 / Pillow", TimeConversion(dxt1), TimePeer(dxt1, "decode", {"1"}), TimesAsFast(2));
  const Store dxt5 = Noise("DXT5"_format, kSide, kSide);
  benchkit::Report("decode DXT5 / Pillow", TimeConversion(dxt5), TimePeer(dxt5, "decode", {"3"}), TimesAsFast(2));
}

HALVO_BENCHMARK(DecodeEtc) {
  for (const auto format : {"ETC2_RGB8"_format, "ETC2_RGBA8"_format}) {
    const Store blocks = Noise(format, kSide, kSide);
    const double mesa = TimePeer(blocks, "mesa", {std::to_string(ToGLCompressedFormat(format)), ToString(kRgba)});
    benchkit::Report("decode " + ToString(format) + " / Mesa's upload and read-back", TimeConversion(blocks), mesa,
                     TimesAsFast(2));
  }
}

HALVO_BENCHMARK(DecodeAstc) {
  constexpr unsigned kBlockSide = 4;
  constexpr unsigned kTileSide = 128;
  constexpr astcenc_swizzle kInOrder = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
  astcenc_config config;
  astcenc_context* context = nullptr;
  // Without the decompress-only flag, since this one context first encodes the tile and later
  // decodes for the bare side.
  astcenc_config_init(ASTCENC_PRF_LDR, kBlockSide, kBlockSide, 1, ASTCENC_PRE_FASTEST, 0, &config);
  if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS) throw std::runtime_error("no ASTC context");

  // Random bytes are mostly invalid blocks, which cost little, so these come from the encoder.
  const Store tile = Noise(kRgba, kTileSide, kTileSide);
  void* tile_pixels = tile->Buffer();
  astcenc_image tile_image = {kTileSide, kTileSide, 1, ASTCENC_TYPE_U8, &tile_pixels};
  Bytes encoded(BytesTotal("ASTC_RGBA_4x4"_format, kTileSide, kTileSide, 0));
  astcenc_compress_image(context, &tile_image, &kInOrder, encoded.data(), encoded.size(), 0);
  // Evaluates from left to right: 16 x 2048 / 128 = 256 tiles of 16384 bytes, which is exactly the
  // 512 x 512 blocks of the source. Laid end to end they do not form a tiled picture, but each
  // block decodes on its own, so the work is the same.
  const Bytes blocks = Repeated(encoded, kSide / kTileSide * kSide / kTileSide);
  const Store source = StoreOf("ASTC_RGBA_4x4"_format, kSide, kSide, blocks);

  const auto bare = [&] {
    // Allocated in each run and not zeroed, so that the bare side pays for a fresh buffer as ours
    // does, but for no needless fill.
    const auto result = std::make_unique_for_overwrite<char[]>(kSide * kSide * kPixelBytes);
    void* pixels = result.get();
    astcenc_image image = {kSide, kSide, 1, ASTCENC_TYPE_U8, &pixels};
    astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &kInOrder, 0);
    astcenc_decompress_reset(context);
  };
  const auto [ours, peer] = benchkit::Race([&] { Keep(source->ConvertCopy(kRgba)); }, bare);
  benchkit::Report("decode ASTC 4x4 / bare libastcenc", ours, peer, AtMost(1.1));
  astcenc_context_free(context);
}

// Without alpha, which Pillow would spend time multiplying in and out.
HALVO_BENCHMARK(Halve) {
  const Store source = Noise("X8B8G8R8"_format, kSide, kSide);
  const auto ours = [&](FilterType filter) {
    return benchkit::Time([&] { Keep(source->RescaleCopy(kHalf, kHalf, filter)); });
  };
  const auto pillow = [&](const char* filter) {
    return TimePeer(source, "resize", {"RGBX", std::to_string(kHalf), std::to_string(kHalf), filter});
  };
  // Measured once and used as the base of two reports, so both bilinear engines are held to the
  // same figure.
  const double pillow_bilinear = pillow("BILINEAR");
  benchkit::Report("halve, bilinear / Pillow", ours(FilterType::Bilinear), pillow_bilinear, TimesAsFast(3));
  benchkit::Report("halve, Lanczos / Pillow", ours(FilterType::Lanczos3), pillow("LANCZOS"), TimesAsFast(3));

  // The engine is a setting that outlives the call, so it is put back to Scalar below; otherwise
  // the benchmarks after this one would resize with SIMD.
  SetResizeAccelerationMethod(ResizeAcceleration::Simd, nullptr);
  benchkit::Report("halve, SIMD engine / Pillow's bilinear", ours(FilterType::Bilinear), pillow_bilinear,
                   TimesAsFast(5));
  SetResizeAccelerationMethod(ResizeAcceleration::Scalar, nullptr);
}

// A conversion may allocate its 16777216 bytes of pixels and about 16 KiB besides. The resize is
// held to a result of 1024 x 1024 pixels and an intermediate of 1024 x 2048, together 12582912
// bytes, and 3% more.
HALVO_BENCHMARK(PixelAllocations) {
  const Store source = Noise("A8R8G8B8"_format, kSide, kSide);
  Keep(source->ConvertCopy(kRgba));  // Builds the registry.
  benchkit::Report("allocated by a conversion / its result",
                   BytesAllocatedBy([&] { Keep(source->ConvertCopy(kRgba)); }), kSide * kSide * kPixelBytes,
                   AtMost(1.001), benchkit::Unit::kBytes);

  // The weights of both passes come to 3% of the two images.
  benchkit::Report("allocated by a resize / result and intermediate",
                   BytesAllocatedBy([&] { Keep(source->RescaleCopy(kHalf, kHalf, FilterType::Lanczos3)); }),
                   (kHalf * kHalf + kHalf * kSide) * kPixelBytes, AtMost(1.03), benchkit::Unit::kBytes);
}

}  // namespace
}  // namespace halvo::image
