#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hvimage/surface_data.h"

namespace halvo::image {

/// A stack of equal slices in one shared buffer, with a view of each. Copies share the buffer and the views.
///
/// It fails, and may be used by threads, as a `SurfaceData` does.
class HVIMAGE_API VolumeData {
 public:
  static const std::shared_ptr<VolumeData> Null;

  /// The caller makes sure that `buffer` holds `Size` bytes from `start` on. `Null` when a size overflows.
  /// The object comes from a pool of the library's, so it must not outlive the library.
  static std::shared_ptr<VolumeData> Create(std::shared_ptr<char> buffer, std::uint64_t start,
                                            PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                            std::uint64_t depth, unsigned alignment);

  /// Copies the stores into a new buffer with four-byte rows. `Null` unless there are some, of one size and format.
  static std::shared_ptr<VolumeData> Create(const std::vector<std::shared_ptr<SurfaceData>>& slices);

  char* Buffer() { return buffer_.get() + start_; }
  const char* Buffer() const { return buffer_.get() + start_; }
  const std::shared_ptr<char>& SharedBuffer() const { return buffer_; }
  std::uint64_t Start() const { return start_; }

  std::uint64_t Size() const { return size_; }
  PixelFormatDescriptor Format() const { return slice_.format; }
  std::uint64_t Width() const { return slice_.width; }
  std::uint64_t Height() const { return slice_.height; }
  std::uint64_t Depth() const { return depth_; }
  /// 0 for compressed blocks in a buffer of the caller's.
  std::uint64_t BytesPerRow() const { return slice_.bytes_per_row; }
  /// 0 when the volume is not sliceable.
  std::uint64_t BytesPerSlice() const { return slice_.size; }

  /// False for the three-dimensional ASTC formats, whose blocks span slices. Such a volume has no views, and can be
  /// neither flipped nor converted.
  bool IsSliceable() const { return sliceable_; }
  /// `SurfaceDataSharedMemory::Null` past the last view.
  std::shared_ptr<SurfaceDataSharedMemory> GetSlice(std::uint64_t index) const;

  bool IsCompressed() const;
  bool IsSizePowerOfTwo() const;

  /// As `SurfaceData::Reinterpret`. The views keep their format; `Volume::Reinterpret` relabels them too.
  bool Reinterpret(PixelFormatDescriptor format);

  std::shared_ptr<VolumeData> ConvertCopy(PixelFormatDescriptor format) const;
  /// Always `Null`: volumes cannot be resampled.
  std::shared_ptr<VolumeData> RescaleCopy(std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                                          FilterType filter) const;

  bool FlipVertical();
  bool FlipHorizontal();
  bool FlipDepth();

 private:
  VolumeData() = default;

  bool CreateViews(unsigned alignment);

  std::shared_ptr<char> buffer_;
  std::uint64_t start_ = 0;
  std::uint64_t size_ = 0;
  SurfaceLayout slice_;
  std::uint64_t depth_ = 0;
  bool sliceable_ = true;
  std::vector<std::shared_ptr<SurfaceDataSharedMemory>> slices_;
};

}  // namespace halvo::image
