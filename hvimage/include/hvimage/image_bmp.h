// Windows and OS/2 bitmaps.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// Accepted and ignored: the writer never compresses.
HVIMAGE_API extern const int ISF_BMP_DEFAULT;
HVIMAGE_API extern const int ISF_BMP_SAVE_RLE;

class HVIMAGE_API ImageBMP final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);

  explicit ImageBMP(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::BMP; }
};

/// The file, or an empty pointer for a format it cannot write.
HVIMAGE_API std::shared_ptr<char> ToImageBMP(const SurfaceData* data, std::size_t* size);

}  // namespace halvo::image
