// GIF files: the first frame of one.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// The first frame of a GIF file of either version, whose extensions are skipped, opaque, on a B8G8R8 canvas of the
/// logical screen: the background colour where the file has a global colour table, else 0, wherever the frame does not
/// reach.
class HVIMAGE_API ImageGIF final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// A read takes the indices that the frame's LZW data can give, at most 2731 a byte, the canvas for them, a canvas
  /// of at most `kMostBlankBytes` beyond them, and the codec's table of strings.
  static constexpr ReadMemory kReadMemory = {11 * 1024, kMostBlankBytes + (9 << 20)};

  explicit ImageGIF(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::GIF; }
};

/// The file, or an empty pointer for a format it cannot write.
/// A GIF89a file of one frame in an exact palette of at most 256 colours, from B8G8R8, R8G8B8 and the four-byte
/// formats A8B8G8R8, X8R8G8B8 and A8R8G8B8 (their fourth byte ignored) and their sRGB forms. An empty pointer,
/// logged, for more colours, another format, or a side above 65535.
HVIMAGE_API std::shared_ptr<char> ToImageGIF(const SurfaceData* data, std::size_t* size);

}  // namespace halvo::image
