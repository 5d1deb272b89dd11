/*
 * Wraps decoded pixels as an image and gives the raster readers and writers their memory. A reader
 * gets a store from NewPicture or NewBlankPicture, which refuse empty and oversized pictures
 * before allocating, and the image made from it hands the same store to each pyramid. NewFile and
 * CopyFile hold the bytes of a written file and report a failed allocation as null.
 */
#include "hvimage/image_decoded.h"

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

namespace raster {

std::shared_ptr<SurfaceDataBitmap> NewPicture(std::uint64_t width, std::uint64_t height, PixelFormatDescriptor format) {
  const std::uint64_t size = BytesTotal(format, width, height, kFourByteRows);
  // The size is computed in 64 bits and checked before Create, so a header that claims huge sides
  // costs no memory. Callers must expect null.
  if (size == 0 || size > kLargestDecodedImage) return SurfaceDataBitmap::Null;
  return SurfaceDataBitmap::Create(width, height, format, kFourByteRows);
}

std::shared_ptr<SurfaceDataBitmap> NewBlankPicture(std::uint64_t width, std::uint64_t height,
                                                   PixelFormatDescriptor format) {
  auto store = NewPicture(width, height, format);
  if (store) std::memset(store->Buffer(), 0, store->Size());
  return store;
}

// Does not throw when memory runs out. The array deleter matches new[]; the default one of
// shared_ptr<char> would call plain delete.
std::shared_ptr<char> NewFile(std::uint64_t size) {
  char* bytes = new (std::nothrow) char[size];
  if (!bytes) return nullptr;
  return std::shared_ptr<char>(bytes, array_deleter<char>());
}

// When the allocation fails, the size is left unwritten, so look at the pointer first.
std::shared_ptr<char> CopyFile(std::span<const std::uint8_t> bytes, std::size_t* size) {
  std::shared_ptr<char> file = NewFile(bytes.size());
  if (!file) return nullptr;
  std::memcpy(file.get(), bytes.data(), bytes.size());
  *size = bytes.size();
  return file;
}

}  // namespace raster
}  // namespace halvo::image
