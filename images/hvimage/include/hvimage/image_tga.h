// Truevision targa files.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

HVIMAGE_API extern const int ISF_TARGA_DEFAULT;
HVIMAGE_API extern const int ISF_TARGA_SAVE_RLE;

/// A targa file: colour-mapped, true-colour or grey, plain or run-length encoded, from any corner, decoded top row
/// first. 15 and 16 bits become A1R5G5B5 when the descriptor counts an alpha bit and X1R5G5B5 otherwise, 24 bits
/// R8G8B8, 32 bits A8R8G8B8, and grey of 8, 16 and 32 bits A8, R16 and R32. A file whose data ends before its last
/// pixel gives `Image::Null`.
class HVIMAGE_API ImageTGA final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// A read takes at most 128 pixels for each two bytes of run lengths, four bytes of store and one unpacked each.
  static constexpr ReadMemory kReadMemory = {512, 1 << 20};

  explicit ImageTGA(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::TGA; }
};

/// The file, or an empty pointer for a format it cannot write.
/// A bottom-up true-colour or grey file, run-length encoded when `flags` has ISF_TARGA_SAVE_RLE. It takes one integer
/// component of 8, 16 or 32 bits, three of 8, four of 8 and four of 1, 5, 5 and 5, and puts their channels in the
/// file's order; an empty pointer, logged, for any other format (float components included) or a side above 65535.
/// The descriptor counts eight alpha bits for 32 bits and for grey, one for 1-5-5-5 with alpha, none otherwise.
/// Padding is written as opaque, so that pictures without alpha read back opaque.
HVIMAGE_API std::shared_ptr<char> ToImageTGA(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
