/*
 * Takes views of texture levels out of one file buffer, and lays the pixels of levels out again
 * for writing. For reading, TakeLevel picks the shape of a level and draws on a LevelCursor, whose
 * position moves on by the size of what was taken, so levels have to be asked for in file order.
 * For writing, HasHalvingLevels and IsUniform test the shape of a picture, PlaneOf reduces a level
 * to a pointer, a pitch and a row count, and CopyPlane moves the bytes.
 */
#include "files/texture_levels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "bytes/checked.h"
#include "hvimage/image_decoded.h"

namespace halvo::image {

LevelExtent ExtentOfLevel(const LevelExtent& base, std::uint64_t level) {
  if (level == 0) return base;
  // Past 64 halvings every side is 1, and a larger shift would be undefined.
  const unsigned shift = static_cast<unsigned>(std::min<std::uint64_t>(level, 63));
  // A base of 10x4x1 gives 2x1x1 at level 2: 10 >> 2 is 2, 4 >> 2 is 1, and the depth shifts to 0
  // and is raised to 1. A side of 0 stays 0 only at level 0.
  return {std::max<std::uint64_t>(1, base.width >> shift), std::max<std::uint64_t>(1, base.height >> shift),
          std::max<std::uint64_t>(1, base.depth >> shift)};
}

PixelFormatDescriptor CompressedDescriptor(CompressFormat format) {
  PixelFormatMeta meta;
  meta.SetCompression(format);
  return MakeDescriptor(meta);
}

bool LevelCursor::Skip(std::uint64_t count) {
  if (count > Remaining()) return false;
  position_ += count;
  return true;
}

std::shared_ptr<SurfaceDataSharedMemory> LevelCursor::TakeStore(PixelFormatDescriptor format, std::uint64_t width,
                                                                std::uint64_t height, unsigned alignment) {
  // The constructor takes any position, so one past the end has to be turned away before a view is
  // made from it.
  if (position_ > size_) return SurfaceDataSharedMemory::Null;
  auto store = SurfaceDataSharedMemory::Create(buffer_, position_, format, width, height, alignment);
  // Skip both tests that the view fits and moves the cursor, so it comes last. Size 0 needs its
  // own test, since skipping nothing succeeds.
  if (!store || store->Size() == 0 || !Skip(store->Size())) return SurfaceDataSharedMemory::Null;
  return store;
}

std::shared_ptr<Surface> LevelCursor::TakeSurface(PixelFormatDescriptor format, std::uint64_t width,
                                                  std::uint64_t height, unsigned alignment) {
  auto store = TakeStore(format, width, height, alignment);
  return store ? std::make_shared<Surface>(std::move(store)) : Surface::Null;
}

std::shared_ptr<VolumeData> LevelCursor::TakeVolume(PixelFormatDescriptor format, const LevelExtent& extent,
                                                    unsigned alignment) {
  // The volume makes a view of each slice, so the file has to hold them all before they are made.
  const std::uint64_t slice = BytesTotal(format, extent.width, extent.height, kPackedRows);
  // Both sizes are worked out from the format alone. With slices of 64 bytes and a depth of 4, at
  // least 256 bytes must remain; a product that overflows is refused too.
  const std::uint64_t whole = BytesTotal(format, extent.width, extent.height, extent.depth, kPackedRows);
  const auto slices = bytes::Product(slice, extent.depth);
  if (position_ > size_ || (slice == 0 && whole == 0) || (slice != 0 && (!slices || *slices > Remaining())) ||
      whole > Remaining()) {
    return VolumeData::Null;
  }
  auto volume = VolumeData::Create(buffer_, position_, format, extent.width, extent.height, extent.depth, alignment);
  // The test above assumed packed rows; `alignment` may make the volume larger, so its real size
  // is checked again here.
  if (!volume || volume->Size() == 0 || !Skip(volume->Size())) return VolumeData::Null;
  return volume;
}

std::shared_ptr<Mipmap> TakeLevel(LevelCursor& cursor, MipmapType type, PixelFormatDescriptor format,
                                  const LevelExtent& extent, std::uint64_t elements, unsigned alignment,
                                  bool pad_faces) {
  switch (type) {
    case MipmapType::Surface: return cursor.TakeSurface(format, extent.width, extent.height, alignment);
    case MipmapType::Volume: {
      auto volume = cursor.TakeVolume(format, extent, alignment);
      return volume ? std::make_shared<Volume>(std::move(volume)) : Mipmap::Null;
    }
    case MipmapType::Cube: {
      std::array<std::shared_ptr<Surface>, Cube::kFaceCount> faces;
      for (auto& face : faces) {
        face = cursor.TakeSurface(format, extent.width, extent.height, alignment);
        // Padding rounds a face up to four bytes: 10 bytes skip 2 more, 8 skip none. The last face
        // needs its padding in the file as well. A failure here leaves the cursor behind the faces
        // already taken, so the caller can't retry from it.
        if (!face || (pad_faces && !cursor.Skip((4 - face->Size() % 4) % 4))) return Mipmap::Null;
      }
      return Cube::Create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    }
    case MipmapType::SurfaceArray: {
      // The elements are read as the slices of a volume, so `elements` stands in for the depth and
      // `extent.depth` is ignored.
      auto volume = cursor.TakeVolume(format, {extent.width, extent.height, elements}, alignment);
      if (!volume) return Mipmap::Null;
      auto array = std::make_shared<SurfaceArray>(std::move(volume));
      return array->Count() == 0 ? Mipmap::Null : array;
    }
    case MipmapType::CubeArray: break;
  }
  return Mipmap::Null;
}

std::shared_ptr<SurfaceDataSharedMemory> ZeroedStore(PixelFormatDescriptor format, std::uint64_t width,
                                                     std::uint64_t height) {
  const std::uint64_t size = BytesTotal(format, width, height, kPackedRows);
  // Tested before allocating, because the sides come from the caller and may ask for a huge block.
  if (size > kMostBlankBytes) return SurfaceDataSharedMemory::Null;
  std::shared_ptr<char> zeros = NewFileBuffer(size);
  if (!zeros) return SurfaceDataSharedMemory::Null;
  return SurfaceDataSharedMemory::Create(std::move(zeros), 0, format, width, height, kPackedRows);
}

bool HasHalvingLevels(const Pyramid& pyramid) {
  const std::shared_ptr<Mipmap> base = pyramid.GetBaseMipmap();
  if (!base) return false;
  const LevelExtent first{base->Width(), base->Height(), base->Depth()};
  for (std::uint64_t level = 0; level < pyramid.LevelsCurrent(); ++level) {
    const std::shared_ptr<Mipmap> mipmap = pyramid.GetMipmap(level);
    if (!mipmap || mipmap->Type() != base->Type() || mipmap->ArrayLength() != base->ArrayLength()) return false;
    // Compared with level 0 and not with the level before: a 16x4 base needs 4x1 at level 2.
    if (LevelExtent{mipmap->Width(), mipmap->Height(), mipmap->Depth()} != ExtentOfLevel(first, level)) return false;
    if (mipmap->Format() != base->Format()) return false;
  }
  return true;
}

bool IsUniform(const Mipmap& level) {
  for (std::uint64_t index = 0; index < level.GetSurfaceCount(); ++index) {
    const auto surface = level.GetSurface(index);
    // A missing surface is passed over, so true does not mean that every face is there.
    if (!surface) continue;
    if (surface->Width() != level.Width() || surface->Height() != level.Height() ||
        surface->Format() != level.Format()) {
      return false;
    }
  }
  return true;
}

Plane PlaneOf(const SurfaceData& store) {
  return {store.Buffer(), store.Size(), store.BytesPerRow(), store.Height(), store.IsCompressed()};
}

// Counting the slices into the rows lets CopyPlane treat the volume as one tall picture: 8 rows by
// 4 slices are 32 rows. This relies on the slices lying one after another at the same pitch.
Plane PlaneOf(const Volume& volume) {
  return {volume.Buffer(), volume.Size(), volume.BytesPerRow(), volume.Height() * volume.Depth(),
          volume.IsCompressed()};
}

Plane PlaneOf(const SurfaceArray& array) {
  return {array.Buffer(), array.Size(), array.BytesPerRow(), array.Height() * array.ArrayLength(),
          array.IsCompressed()};
}

void CopyPlane(const Plane& plane, std::uint64_t pitch, std::span<char> out) {
  if (plane.bytes == nullptr) return;
  // Blocks are copied whole whatever `pitch` says, since `rows` counts pixel rows and not rows of
  // blocks.
  if (plane.compressed || plane.pitch == pitch) {
    std::memcpy(out.data(), plane.bytes, std::min<std::uint64_t>(plane.size, out.size()));
    return;
  }
  // With a source pitch of 12 and a target pitch of 10, 10 bytes a row are copied, and row 3 goes
  // from offset 36 to 30.
  const std::uint64_t row_bytes = std::min(plane.pitch, pitch);
  for (std::uint64_t row = 0; row < plane.rows; ++row) {
    const auto source = bytes::Product(row, plane.pitch);
    const auto target = bytes::Product(row, pitch);
    // A row that does not fit whole is dropped, not cut. Offsets only grow, so no later row could
    // fit either and the loop can end.
    if (!source || !target || !bytes::Fits(*source, row_bytes, plane.size) ||
        !bytes::Fits(*target, row_bytes, out.size())) {
      return;
    }
    std::memcpy(out.data() + *target, plane.bytes + *source, row_bytes);
  }
}

std::shared_ptr<char> NewFileBuffer(std::uint64_t size) {
  const auto length = bytes::Narrow<std::size_t>(size);
  if (!length) return nullptr;
  // The trailing parentheses zero the array, which ZeroedStore relies on. A size of 0 still gets
  // one byte, so null is left to mean failure.
  char* bytes = new (std::nothrow) char[*length == 0 ? 1 : *length]();
  if (bytes == nullptr) return nullptr;
  return std::shared_ptr<char>(bytes, array_deleter<char>());
}

}  // namespace halvo::image
