// OpenEXR files.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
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

/// A single-part scan-line or tiled OpenEXR file of R, G and B, R, G, B and A, Y, or Y and A channels. Half samples
/// become B16fG16fR16f or A16fB16fG16fR16f, float samples the 32-bit float forms and unsigned ones B32G32R32 or
/// A32B32G32R32; Y goes to red, green and blue.
class HVIMAGE_API ImageEXR final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// Each chunk's packed size is checked against the file and its unpacked size against what its compression can give
  /// of it, at most 66048 bytes a byte for DWA and at most 1376 for the others. A read takes the store, at most three
  /// times what the chunks unpack to, and as much again for the library's buffers.
  static constexpr ReadMemory kReadMemory = {6 * 66048, 8 << 20};

  explicit ImageEXR(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::EXR; }
};

/// The file, or an empty pointer for a format it cannot write.
/// R, G and B, and A for four components, as half, float or unsigned-integer samples, from B16G16R16, R16G16B16,
/// B32G32R32, R32G32B32, B16fG16fR16f, R16fG16fB16f, B32fG32fR32f, R32fG32fB32f, A32B32G32R32, A16fB16fG16fR16f,
/// A16fR16fG16fB16f, A32fB32fG32fR32f and A32fR32fG32fB32f. The 16-bit integers of B16G16R16 and R16G16B16 are
/// widened to the file's 32-bit samples; four 16-bit integers (A16B16G16R16 and its kin) are refused. `flags` names the
/// compression, from ISF_OPENEXR_NONE to ISF_OPENEXR_DWAB; any other value is refused.
HVIMAGE_API std::shared_ptr<char> ToImageEXR(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
