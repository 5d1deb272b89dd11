// What the readers and writers of the raster formats share.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "files/outcome.h"
#include "hvimage/image_decoded.h"
#include "hvimage/log_channel.h"
#include "hvimage/pixel_size.h"
#include "hvlogbase/log.h"

namespace halvo::image::raster {

/// Whether a store of `bytes` stays within the decoded-size cap; logs the refusal when it does not.
bool WithinCap(std::uint64_t bytes);

/// A store with four-byte rows for a decoded image, or `Null` when it would pass the decoded-size cap (logged) or
/// memory runs out. Its pixels are uninitialised.
std::shared_ptr<SurfaceDataBitmap> NewPicture(std::uint64_t width, std::uint64_t height, PixelFormatDescriptor format);

/// The same, with every byte zero, for the readers that may leave pixels unset.
std::shared_ptr<SurfaceDataBitmap> NewBlankPicture(std::uint64_t width, std::uint64_t height,
                                                   PixelFormatDescriptor format);

/// A new array for a file, owned the way that the writers hand files out; empty when memory runs out.
std::shared_ptr<char> NewFile(std::uint64_t size);

/// The result of a writer that builds its file in a buffer of its own: a copy of `bytes`.
std::shared_ptr<char> CopyFile(std::span<const std::uint8_t> bytes, std::size_t* size);

/// A reader's last step: the image of what `decode` makes of the file, or the reason that it refuses the file;
/// memory running out is `TooLarge`. The reader's share of the file goes before the image is made, since a decoded
/// image keeps only its pixels.
template <class DecodedImage, class Decoder>
ImageRead CreateDecoded(std::shared_ptr<char> file, Decoder decode) {
  if (!file) return Refusal::Truncated;
  Outcome<std::shared_ptr<SurfaceData>> pixels = Refusal::TooLarge;
  try {
    pixels = decode(file.get());
  } catch (const std::bad_alloc&) {
  }
  file.reset();
  if (!pixels) return pixels.Reason();
  if (!*pixels) return Refusal::TooLarge;
  return std::shared_ptr<Image>(std::make_shared<DecodedImage>(std::move(*pixels)));
}

/// The row `y` of a store.
inline const std::uint8_t* Row(const SurfaceData& store, std::uint64_t y) {
  return reinterpret_cast<const std::uint8_t*>(store.Buffer()) + y * store.BytesPerRow();
}
inline std::uint8_t* Row(SurfaceData& store, std::uint64_t y) {
  return reinterpret_cast<std::uint8_t*>(store.Buffer()) + y * store.BytesPerRow();
}

/// The bytes of the pixels of a row, without its padding.
inline std::uint64_t PixelBytes(const SurfaceData& store) {
  return BytesPerRow(store.Format(), store.Width(), kPackedRows);
}

}  // namespace halvo::image::raster
