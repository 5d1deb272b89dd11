// What the readers that decode a file into pixels of their own have in common.
#pragma once

#include <cstdint>
#include <memory>

#include "hvimage/image.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// The decoded-size cap: the biggest store, in bytes, that a decoding reader makes. A file that asks for more gives
/// `Image::Null` and one log line that names both sizes. The default, 1 GiB, holds a 16384 x 16384 texture of
/// four-byte pixels and an 8192 x 4096 environment map of four 32-bit floats a pixel.
inline constexpr std::uint64_t kDefaultLargestDecodedImage = std::uint64_t{1} << 30;

/// The cap in force. Any thread may read and set it.
HVIMAGE_API std::uint64_t LargestDecodedImage();
HVIMAGE_API void SetLargestDecodedImage(std::uint64_t bytes);

/// Whatever the cap, no reader asks for more memory than its file can encode: `per_file_byte` bytes for each byte of
/// the file, plus `fixed`, which also covers the pixels that a format lets a file leave blank. Each reader's header
/// states its own as `kReadMemory`.
struct ReadMemory {
  std::uint64_t per_file_byte;
  std::uint64_t fixed;

  constexpr std::uint64_t For(std::uint64_t file_size) const { return per_file_byte * file_size + fixed; }
};

/// What the readers allow a file to leave blank (pixels of a background, of a run that skips them, or of a file that
/// stores none), in bytes of the decoded store: 16 MiB, such as 2048 x 2048 four-byte pixels.
inline constexpr std::uint64_t kMostBlankBytes = std::uint64_t{1} << 24;

/// One picture, decoded into a store of its own whose first row is the top one. The image keeps nothing of the file.
///
/// Immutable once made: threads may use it together. Each `CreatePyramid(false)` wraps the store into a new surface,
/// so all the pyramids share its pixels; `CreatePyramid(true)` gives `Pyramid::Null`.
class HVIMAGE_API ImageDecoded : public Image {
 public:
  std::shared_ptr<Pyramid> CreatePyramid(bool alpha) override;
  MipmapType Type() const override;
  bool IsArray() const override { return false; }
  bool HasSeparateAlpha() const override { return false; }
  std::size_t Width() const override { return pixels_->Width(); }
  std::size_t Height() const override { return pixels_->Height(); }

  const std::shared_ptr<SurfaceData>& Pixels() const { return pixels_; }

 protected:
  /// `pixels` is not null.
  explicit ImageDecoded(std::shared_ptr<SurfaceData> pixels) : pixels_(std::move(pixels)) {}

 private:
  std::shared_ptr<SurfaceData> pixels_;
};

}  // namespace halvo::image
