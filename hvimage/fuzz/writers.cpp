// Any bytes, as a small store of a format chosen from them, maybe converted to another, through a writer and save
// flags chosen from them; what the writer makes goes back through the factory.
#include "bytes/reader.h"
#include "hvimage/format_codes.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_png.h"
#include "hvimage/surface_data.h"
#include "testkit/fuzz.h"

namespace halvo::image {
namespace {

constexpr unsigned kLongestSide = 64;
constexpr ImageFormat kWriters[] = {ImageFormat::BMP, ImageFormat::JPG, ImageFormat::PNG,
                                    ImageFormat::TGA, ImageFormat::GIF, ImageFormat::WEBP,
                                    ImageFormat::EXR, ImageFormat::HDR, ImageFormat::DDS};

volatile unsigned sink = 0;

class Choices {
 public:
  explicit Choices(bytes::View input) : in_(input) {}

  unsigned Below(unsigned limit) { return in_.Read<std::uint8_t>().value_or(0) % limit; }
  bytes::View Rest() const { return in_.Rest(); }

  /// Mostly one that is in use, since random bits seldom make a format that a writer takes.
  PixelFormatDescriptor Format() {
    switch (Below(3)) {
      case 0: return FromVulkanFormat(Below(185));
      case 1: return FromHalvoFormat(Below(43));
      default: return PixelFormatDescriptor{in_.Read<std::uint64_t>().value_or(0)};
    }
  }

  /// A compression, a level with or without interlacing, a quality, or any word at all.
  int Flags() {
    switch (Below(4)) {
      case 0: return static_cast<int>(Below(12));
      case 1: return static_cast<int>(Below(10)) | (Below(2) ? ISF_PNG_INTERLACED : 0) | (Below(2) ? 256 : 0);
      case 2: return 128 << Below(5);
      default: return in_.Read<std::int32_t>().value_or(0);
    }
  }

 private:
  bytes::Reader in_;
};

void Exercise(bytes::View input) {
  Choices choose(input);
  const PixelFormatDescriptor format = choose.Format();
  const unsigned width = 1 + choose.Below(kLongestSide);
  const unsigned height = 1 + choose.Below(kLongestSide);
  std::shared_ptr<SurfaceData> store = SurfaceDataBitmap::Create(width, height, format, choose.Below(4));
  const ImageFormat writer = kWriters[choose.Below(std::size(kWriters))];
  const int flags = choose.Flags();
  if (!store || choose.Rest().empty()) return;
  for (std::size_t i = 0; i < store->Size(); ++i) store->Buffer()[i] = static_cast<char>(input[i % input.size()]);
  if (choose.Below(2)) store = store->ConvertCopy(choose.Format());
  if (!store) return;

  std::uint64_t size = 0;
  const std::shared_ptr<char> file = store->ToImage(writer, &size, flags);
  if (!file) return;
  unsigned sum = 0;
  for (std::uint64_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(file.get()[i]);
  const std::shared_ptr<Image> image = ImageFactory::Instance()->Create(file, size);
  if (image) sum += static_cast<unsigned>(image->Width() + image->Height());
  sink = sum;
}

}  // namespace
}  // namespace halvo::image

HALVO_FUZZ_TARGET(input) { halvo::image::Exercise(halvo::bytes::AsBytes(input)); }
