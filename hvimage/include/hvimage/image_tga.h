// Truevision targa files.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

HVIMAGE_API extern const int ISF_TARGA_DEFAULT;
HVIMAGE_API extern const int ISF_TARGA_SAVE_RLE;

class HVIMAGE_API ImageTGA final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);

  explicit ImageTGA(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::TGA; }
};

/// The file, or an empty pointer for a format it cannot write.
HVIMAGE_API std::shared_ptr<char> ToImageTGA(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
