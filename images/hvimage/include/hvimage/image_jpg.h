// JPEG files.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

// One quality level; any other value counts as NORMAL.
HVIMAGE_API extern const int ISF_JPEG_QUALITYSUPERB;
HVIMAGE_API extern const int ISF_JPEG_QUALITYGOOD;
HVIMAGE_API extern const int ISF_JPEG_QUALITYNORMAL;
HVIMAGE_API extern const int ISF_JPEG_QUALITYAVERAGE;
HVIMAGE_API extern const int ISF_JPEG_QUALITYBAD;

/// A grey, colour or CMYK JPEG file, decoded to B8G8R8. Files of two components give `Image::Null`.
class HVIMAGE_API ImageJPG final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// A read takes at most 64 pixels for each bit of the file, counted in whole MCUs as the decoder takes memory for
  /// them, which the size tests check right after the header, and for each of them its output and the coefficients
  /// of four components; no file passes 100 scans.
  static constexpr ReadMemory kReadMemory = {6 * 1024, 2 << 20};

  explicit ImageJPG(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::JPG; }
};

/// The file, or an empty pointer for a format it cannot write. Its bytes are released with free.
/// A baseline file of 16-, 24- or 32-bit RGB (alpha and padding dropped), at qualities 95, 85, 75, 50 and 25
/// for the five flags from SUPERB to BAD.
HVIMAGE_API std::shared_ptr<char> ToImageJPG(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
