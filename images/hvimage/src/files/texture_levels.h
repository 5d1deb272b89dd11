// What the readers and writers of texture containers share: views of levels inside a file, and the sizes of a chain.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "hvimage/pyramid.h"
#include "hvimage/surface.h"
#include "hvimage/volume.h"

namespace halvo::image {

/// The sizes of one level.
struct LevelExtent {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t depth = 1;

  bool operator==(const LevelExtent&) const = default;
};

/// The extent of `level` of a chain whose level 0 is `base`.
LevelExtent ExtentOfLevel(const LevelExtent& base, std::uint64_t level);

PixelFormatDescriptor CompressedDescriptor(CompressFormat format);

/// Hands out views of the levels of a file, one after another from a position. Each view lies inside the file and
/// spans at least one byte; where one would not, the call gives nothing and the cursor stays where it was.
class LevelCursor {
 public:
  LevelCursor(std::shared_ptr<char> buffer, std::uint64_t size, std::uint64_t position)
      : buffer_(std::move(buffer)), size_(size), position_(position) {}

  std::uint64_t Position() const { return position_; }
  std::uint64_t Remaining() const { return position_ <= size_ ? size_ - position_ : 0; }
  [[nodiscard]] bool Skip(std::uint64_t count);

  std::shared_ptr<SurfaceDataSharedMemory> TakeStore(PixelFormatDescriptor format, std::uint64_t width,
                                                     std::uint64_t height, unsigned alignment);
  std::shared_ptr<Surface> TakeSurface(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                       unsigned alignment);
  std::shared_ptr<VolumeData> TakeVolume(PixelFormatDescriptor format, const LevelExtent& extent, unsigned alignment);

 private:
  std::shared_ptr<char> buffer_;
  std::uint64_t size_;
  std::uint64_t position_;
};

/// One level of a kind other than CubeArray at the cursor: a surface, a volume, six faces (each padded to four bytes
/// with `pad_faces`) or the elements of an array, one after another. Nothing when it does not lie within the file.
std::shared_ptr<Mipmap> TakeLevel(LevelCursor& cursor, MipmapType type, PixelFormatDescriptor format,
                                  const LevelExtent& extent, std::uint64_t elements, unsigned alignment,
                                  bool pad_faces);

/// A store of zero bytes of a compressed format: what an image of no pixels shows, whose blocks the file does not
/// hold. Null where those blocks would take more than `kMostBlankBytes`, as a picture 0 high and millions wide would.
std::shared_ptr<SurfaceDataSharedMemory> ZeroedStore(PixelFormatDescriptor format, std::uint64_t width,
                                                     std::uint64_t height);

/// Whether every level of the pyramid is there and has the extent that halving level 0 gives; the writers lay out a
/// file by that rule, so other levels would not fit it.
bool HasHalvingLevels(const Pyramid& pyramid);

/// Whether every face, element or slice of the level has the level's own size and format.
bool IsUniform(const Mipmap& level);

/// Pixels as a writer finds them in a level.
struct Plane {
  const char* bytes = nullptr;
  std::uint64_t size = 0;
  std::uint64_t pitch = 0;
  std::uint64_t rows = 0;
  bool compressed = false;
};

Plane PlaneOf(const SurfaceData& store);
/// All the slices or elements, one after another.
Plane PlaneOf(const Volume& volume);
Plane PlaneOf(const SurfaceArray& array);

/// Copies the plane into `out` with rows `pitch` apart: whole where its rows are already so or it holds blocks,
/// else row by row. Never reads or writes past either end; bytes of `out` that the plane does not reach stay as
/// they were.
void CopyPlane(const Plane& plane, std::uint64_t pitch, std::span<char> out);

/// A new file buffer of `size` bytes, zeroed, owned with the library's array deleter. Null when memory runs out.
std::shared_ptr<char> NewFileBuffer(std::uint64_t size);

}  // namespace halvo::image
