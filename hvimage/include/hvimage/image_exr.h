// OpenEXR files.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

// The compression of the written file.
HVIMAGE_API extern const int ISF_OPENEXR_NONE;
HVIMAGE_API extern const int ISF_OPENEXR_RLE;
HVIMAGE_API extern const int ISF_OPENEXR_ZIPS;
HVIMAGE_API extern const int ISF_OPENEXR_ZIP;
HVIMAGE_API extern const int ISF_OPENEXR_PIZ;
HVIMAGE_API extern const int ISF_OPENEXR_PXR24;
HVIMAGE_API extern const int ISF_OPENEXR_B44;
HVIMAGE_API extern const int ISF_OPENEXR_B44A;
HVIMAGE_API extern const int ISF_OPENEXR_DWAA;
HVIMAGE_API extern const int ISF_OPENEXR_DWAB;

class HVIMAGE_API ImageEXR final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);

  explicit ImageEXR(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::EXR; }
};

/// The file, or an empty pointer for a format it cannot write.
HVIMAGE_API std::shared_ptr<char> ToImageEXR(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
