// Any bytes, as a small store of a format chosen from them, maybe converted to another, through a writer and save
// flags chosen from them; what the writer makes goes back through the factory, within its reader's bound of memory.
#include "choices.h"
#include "hvimage/image_bmp.h"
#include "hvimage/image_exr.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_gif.h"
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_png.h"
#include "hvimage/image_texture.h"
#include "hvimage/image_tga.h"
#include "hvimage/image_webp.h"
#include "hvimage/surface_data.h"
#include "testkit/fuzz.h"

namespace halvo::image {
namespace {

constexpr unsigned kLongestSide = 64;
constexpr ImageFormat kWriters[] = {ImageFormat::BMP, ImageFormat::JPG, ImageFormat::PNG,
                                    ImageFormat::TGA, ImageFormat::GIF, ImageFormat::WEBP,
                                    ImageFormat::EXR, ImageFormat::HDR, ImageFormat::DDS};

volatile unsigned sink = 0;

using fuzz::Choices;

PixelFormatDescriptor AnyFormat(Choices& choose) { return choose.Format(/*packed=*/false); }

/// A compression, a level with or without interlacing, a quality, or any word at all.
int Flags(Choices& choose) {
  switch (choose.Below(4)) {
    case 0: return static_cast<int>(choose.Below(12));
    case 1:
      return static_cast<int>(choose.Below(10)) | (choose.Below(2) ? ISF_PNG_INTERLACED : 0) |
             (choose.Below(2) ? 256 : 0);
    case 2: return 128 << choose.Below(5);
    default: return choose.Word<std::int32_t>();
  }
}

/// The bound that the header of the reader of each written format states.
ReadMemory BoundOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::BMP: return ImageBMP::kReadMemory;
    case ImageFormat::JPG: return ImageJPG::kReadMemory;
    case ImageFormat::PNG: return ImagePNG::kReadMemory;
    case ImageFormat::TGA: return ImageTGA::kReadMemory;
    case ImageFormat::GIF: return ImageGIF::kReadMemory;
    case ImageFormat::WEBP: return ImageWEBP::kReadMemory;
    case ImageFormat::EXR: return ImageEXR::kReadMemory;
    case ImageFormat::HDR: return ImageHDR::kReadMemory;
    default: return ImageTexture::kReadMemory;
  }
}

void Exercise(bytes::View input) {
  Choices choose(input);
  const PixelFormatDescriptor format = AnyFormat(choose);
  const unsigned width = 1 + choose.Below(kLongestSide);
  const unsigned height = 1 + choose.Below(kLongestSide);
  std::shared_ptr<SurfaceData> store = SurfaceDataBitmap::Create(width, height, format, choose.Below(4));
  const ImageFormat writer = kWriters[choose.Below(std::size(kWriters))];
  const int flags = Flags(choose);
  if (!store || choose.Rest().empty()) return;
  for (std::size_t i = 0; i < store->Size(); ++i) store->Buffer()[i] = static_cast<char>(input[i % input.size()]);
  if (choose.Below(2)) store = store->ConvertCopy(AnyFormat(choose));
  if (!store) return;

  std::uint64_t size = 0;
  const std::shared_ptr<char> file = store->ToImage(writer, &size, flags);
  if (!file) return;
  unsigned sum = 0;
  for (std::uint64_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(file.get()[i]);
  std::shared_ptr<Image> image;
  testkit::CheckPeakHeap(BoundOf(writer).For(size), "reading back what a writer made",
                         [&] { image = ImageFactory::Instance()->Create(file, size); });
  if (image) sum += static_cast<unsigned>(image->Width() + image->Height());
  sink = sum;
}

}  // namespace
}  // namespace halvo::image

HALVO_FUZZ_TARGET(input) { halvo::image::Exercise(halvo::bytes::AsBytes(input)); }
