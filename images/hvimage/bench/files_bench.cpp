// Reading texture containers of 2048 x 2048 pixels on one thread. They view the file's bytes, so reading one costs a
// small part of copying its pixels once.
#include <cstring>
#include <vector>

#include "../tests/file_bytes.h"
#include "benchkit/bench.h"
#include "hvimage/image_dds.h"
#include "hvimage/image_ktx.h"
#include "hvimage/image_pvr.h"
#include "hvimage/pyramid.h"

#define HALVO_TESTS_DIR HALVO_BENCH_DIR "/../tests"
#include "../tests/pixels.h"

namespace halvo::image {
namespace {

using namespace fixtures;

constexpr unsigned kSide = 2048;
/// Reading takes microseconds, so each run reads and copies this many times.
constexpr int kRepeats = 50;
/// Of one copy of the pixels.
constexpr double kLargestShare = 0.05;

struct File {
  std::shared_ptr<char> bytes;
  std::uint64_t size = 0;
};

// The writer fills in the size and returns the buffer; null ends the benchmark, so a failed writer
// is never timed.
template <class Writer>
File Written(Writer writer, PixelFormatDescriptor format) {
  const auto pyramid = Pyramid::Make(std::make_shared<Surface>(Noise(format, kSide, kSide)), ImageOrigin::Top);
  File file;
  file.bytes = writer(pyramid.get(), &file.size);
  if (!file.bytes) throw std::runtime_error("the writer failed");
  return file;
}

// Puts the blocks straight after a handmade header, so the sizes in that header must match kSide.
File Built(const FileBytes& header, PixelFormatDescriptor format) {
  const Store blocks = Noise(format, kSide, kSide);
  FileBytes file = header;
  // The explicit length keeps the zero bytes within the noise, at which a plain C string would
  // end.
  file.Text(std::string(blocks->Buffer(), blocks->Size()));
  return {file.Buffer(), file.Size()};
}

void ReportReading(const std::string& name, const File& file) {
  // Allocated once, outside the timing, so the peer pays for the copying alone.
  std::vector<char> copy(file.size);
  const auto [ours, peer] = benchkit::Race(
      [&] {
        for (int i = 0; i < kRepeats; ++i) {
          const auto image = ImageFactory::Instance()->Create(file.bytes, file.size);
          if (!image) throw std::runtime_error("the reader failed");
          // Goes as far as the first surface's pixels, so that a reader which puts work off until
          // then is charged for it.
          benchmark::DoNotOptimize(image->CreatePyramid(false)->GetSurface(0)->Buffer());
        }
      },
      [&] {
        for (int i = 0; i < kRepeats; ++i) {
          std::memcpy(copy.data(), file.bytes.get(), file.size);
          benchmark::DoNotOptimize(copy.data());
        }
      });
  // Both sides repeat equally often, so the ratio holds for one file: with a limit of 0.05, 50
  // reads may take as long as 2.5 copies.
  benchkit::Report("read " + name + " / one copy of its bytes", ours, peer, benchkit::AtMost(kLargestShare));
}

HALVO_BENCHMARK(ReadContainers) {
  ReportReading("DDS of DXT1",
                Written([](const Pyramid* p, std::size_t* s) { return ToImageDDS(p, s); }, "DXT1"_format));
  ReportReading("KTX of ETC1", Written(&ToImageKTX, "ETC1"_format));
  ReportReading("PVR of PVRTC", Written(&ToImagePVR, "PVRTC_4bpp_RGBA"_format));
  // The header takes 6 + 5 x 2 = 16 bytes. PKM gives the padded size before the true one, and they
  // agree here because 2048 is a multiple of 4.
  ReportReading("PKM of ETC1",
                Built(FileBytes().Text("PKM 10").U16Big(0).U16Big(kSide).U16Big(kSide).U16Big(kSide).U16Big(kSide),
                      "ETC1"_format));
  ReportReading(
      "ASTC of 4 x 4 blocks",
      Built(FileBytes().U32(0x5CA1AB13).U8(4).U8(4).U8(1).U24(kSide).U24(kSide).U24(1), "ASTC_RGBA_4x4"_format));
}

}  // namespace
}  // namespace halvo::image
