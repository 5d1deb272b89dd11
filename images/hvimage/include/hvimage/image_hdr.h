// Radiance RGBE files.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

HVIMAGE_API extern const int ISF_HDR_NOCOMPRESS;
HVIMAGE_API extern const int ISF_HDR_RLE;

/// A Radiance picture of RGBE pixels in flat or run-length encoded scanlines, decoded to B32fG32fR32f.
class HVIMAGE_API ImageHDR final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// A read takes at most 16 pixels for each byte of run lengths, 12 bytes of store and 4 of scanline each.
  static constexpr ReadMemory kReadMemory = {256, 1 << 20};

  explicit ImageHDR(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::HDR; }
};

/// The file, or an empty pointer for a format it cannot write.
/// Any one-component half float and the two-, three- and four-component half and float formats of red and green,
/// or red, green and blue (alpha dropped). Negative values and NaN become 0, values beyond the format's range its
/// largest. With ISF_HDR_RLE, scanlines of 8 to 32767 pixels are run-length encoded and the others flat, the widths
/// that other readers expect.
HVIMAGE_API std::shared_ptr<char> ToImageHDR(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
