// Windows and OS/2 bitmaps.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// Accepted and ignored: the writer never compresses.
HVIMAGE_API extern const int ISF_BMP_DEFAULT;
HVIMAGE_API extern const int ISF_BMP_SAVE_RLE;

/// A Windows or OS/2 bitmap of 1, 4, 8, 16, 24 or 32 bits, plain, RLE8 or RLE4, decoded top row first. Indexed pixels
/// become R8G8B8 or, with palette entries of four bytes, opaque A8R8G8B8; 24 bits
/// R8G8B8. 16 and 32 bits follow the file's masks: 5-6-5 stays R5G6B5, 5-5-5 becomes A1R5G5B5 and 8-8-8 A8R8G8B8,
/// and any other masks are scaled to A8R8G8B8. Alpha is the alpha mask's field; a file that names no alpha mask has
/// alpha only when some pixel sets the bits that no colour mask claims, and X1R5G5B5 or X8R8G8B8 otherwise. Pixels of
/// 32 bits whose alpha is 0 everywhere become X8R8G8B8 whatever the header declares. Pixels
/// that run lengths skip are 0, and so is every pixel of a file that ends where its pixels would start.
class HVIMAGE_API ImageBMP final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// A read takes the store, at most 32 bytes for each stored byte or 510 for each byte of run lengths, two bytes of
  /// which write at most 255 pixels, and for run lengths a plane of indices. Pixels that run lengths skip, and those of
  /// a file that ends at its pixels, may add at most `kMostBlankBytes` to the store and the plane together, whole
  /// rows counted.
  static constexpr ReadMemory kReadMemory = {640, kMostBlankBytes + (5 << 20)};

  explicit ImageBMP(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::BMP; }
};

/// The file, or an empty pointer for a format it cannot write.
/// An uncompressed bottom-up file of 16, 24 or 32 bits, from A1R5G5B5, A1B5G5R5, R5G6B5, B5G6R5, R8G8B8, B8G8R8,
/// A8R8G8B8, A8B8G8R8, X8R8G8B8, X8B8G8R8 and the sRGB A8R8G8B8, A8B8G8R8 and X8R8G8B8; an empty pointer, logged,
/// for any other format or a file above 4 GiB. The header is the plain one of 40 bytes, with the three colour masks of
/// 5-6-5 or 1-5-5-5 behind it for 16 bits; every pixel goes into the file as it stands, its alpha too, and padding as
/// zero.
HVIMAGE_API std::shared_ptr<char> ToImageBMP(const SurfaceData* data, std::size_t* size);

}  // namespace halvo::image
