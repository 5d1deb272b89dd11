/*
 * Allocates the pixel stores and file buffers that image code fills, and holds the process-wide
 * cap on decoded size. A picture's byte count is tested against the cap before its store is
 * created, so an oversized request allocates no pixels. File buffers are not held to that cap.
 */
#include "hvimage/image_decoded.h"

#include <atomic>
#include <cinttypes>
#include <new>

#include "hvimage/pyramid.h"
#include "hvimage/surface.h"
#include "raster.h"

namespace halvo::image {

std::shared_ptr<Pyramid> ImageDecoded::CreatePyramid(bool alpha) {
  if (alpha) return Pyramid::Null;
  return Pyramid::Make(std::make_shared<Surface>(pixels_), Origin());
}

MipmapType ImageDecoded::Type() const { return MipmapType::Surface; }

namespace {

// Relaxed order is enough: the number stands alone and publishes no other data.
std::atomic<std::uint64_t> largest_decoded_image{kDefaultLargestDecodedImage};

}  // namespace

std::uint64_t LargestDecodedImage() { return largest_decoded_image.load(std::memory_order_relaxed); }

void SetLargestDecodedImage(std::uint64_t bytes) { largest_decoded_image.store(bytes, std::memory_order_relaxed); }

namespace raster {

bool WithinCap(std::uint64_t bytes) {
  // Read once, so the test and the log line agree even if another thread changes the cap.
  const std::uint64_t cap = LargestDecodedImage();
  if (bytes <= cap) return true;
  log::LogError(LogChannel, "Image of %" PRIu64 " bytes is larger than the decoded-size cap of %" PRIu64 " bytes",
                bytes, cap);
  return false;
}

std::shared_ptr<SurfaceDataBitmap> NewPicture(std::uint64_t width, std::uint64_t height, PixelFormatDescriptor format) {
  const std::uint64_t size = BytesTotal(format, width, height, kFourByteRows);
  // A zero size is refused before the cap test, so it logs nothing.
  if (size == 0 || !WithinCap(size)) return SurfaceDataBitmap::Null;
  return SurfaceDataBitmap::Create(width, height, format, kFourByteRows);
}

std::shared_ptr<SurfaceDataBitmap> NewBlankPicture(std::uint64_t width, std::uint64_t height,
                                                   PixelFormatDescriptor format) {
  auto store = NewPicture(width, height, format);
  if (store) std::memset(store->Buffer(), 0, store->Size());
  return store;
}

std::shared_ptr<char> NewFile(std::uint64_t size) {
  // The bytes start uninitialised. A zero size still gives a non-null pointer, so null means
  // failure alone.
  char* bytes = new (std::nothrow) char[size];
  if (!bytes) return nullptr;
  return std::shared_ptr<char>(bytes, array_deleter<char>());
}

// On failure `*size` keeps its old value.
std::shared_ptr<char> CopyFile(std::span<const std::uint8_t> bytes, std::size_t* size) {
  std::shared_ptr<char> file = NewFile(bytes.size());
  if (!file) return nullptr;
  std::memcpy(file.get(), bytes.data(), bytes.size());
  *size = bytes.size();
  return file;
}

}  // namespace raster
}  // namespace halvo::image
