// PNG files.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

// A compression level, to which INTERLACED may be added.
HVIMAGE_API extern const int ISF_PNG_DEFAULT;
HVIMAGE_API extern const int ISF_PNG_Z_BEST_SPEED;
HVIMAGE_API extern const int ISF_PNG_Z_DEFAULT_COMPRESSION;
HVIMAGE_API extern const int ISF_PNG_Z_BEST_COMPRESSION;
HVIMAGE_API extern const int ISF_PNG_Z_NO_COMPRESSION;
HVIMAGE_API extern const int ISF_PNG_INTERLACED;

/// A PNG file of any colour type and depth. Grey becomes A1, A2, A4, A8 or R16; with transparency, grey of 8 bits
/// or less becomes A8L8 and anything else A16R16G16B16 or A8R8G8B8; colour becomes R8G8B8, R16G16B16, A8R8G8B8
/// or A16R16G16B16. A file gamma is corrected to a screen gamma of 2.2.
class HVIMAGE_API ImagePNG final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// A read takes at most the pixels that deflate can give, 1032 bytes for each byte, widened up to 32 times to the
  /// store's format, with a row pointer for each row; libpng keeps at most 128 ancillary chunks, none larger than the
  /// file or 1 MiB, whichever is more.
  static constexpr ReadMemory kReadMemory = {42 * 1024, 2 << 20};

  explicit ImagePNG(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::PNG; }
};

/// The file, or an empty pointer for a format it cannot write. Its bytes are released with free.
/// Grey, grey and alpha, RGB or RGBA of 8 or 16 bits, whichever is nearest the store's format; other formats are
/// converted first, half floats to 16-bit integers. sRGB pixels are written as they are.
HVIMAGE_API std::shared_ptr<char> ToImagePNG(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
