/*
 * Keeps a volume as one buffer with its slices one after another, each also seen through a surface
 * view into that buffer. One Create wraps bytes it is given, the other allocates a buffer and
 * copies separate surfaces in; both check the total size before CreateViews adds up offsets
 * unchecked. Flips within a slice go through the views, while FlipDepth swaps whole slices in the
 * buffer. Formats with deep blocks get no views from the wrapping Create, so GetSlice gives Null
 * and the flips refuse.
 */
#include "hvimage/volume_data.h"

#include <algorithm>
#include <functional>

#include "bytes/checked.h"
#include "format/checked_size.h"
#include "surface/layout.h"
#include "surface/pool.h"
#include "surface/rows.h"
#include "surface/slices.h"

namespace halvo::image {
namespace {

bool CanBeCopiedInto(const SurfaceData* source, const SurfaceLayout& slice) {
  if (!source || source->Format() != slice.format) return false;
  if (source->Width() != slice.width || source->Height() != slice.height) return false;
  // Compressed stores are copied as one run, so they need at least the slice's bytes; others are
  // copied by rows, and may pad them differently.
  return source->IsCompressed() ? source->Size() >= slice.size : HasRowsOf(*source, BitsPerPixel(slice.format));
}

void CopyPixels(const SurfaceData& source, SurfaceData& target) {
  if (source.IsCompressed()) {
    // The target's size counts here, because the source may be larger.
    std::copy_n(source.Buffer(), target.Size(), target.Buffer());
  } else {
    CopyRows(RowsOf(source), RowsOf(target), target.Height());
  }
}

}  // namespace

constinit const std::shared_ptr<VolumeData> VolumeData::Null;

std::shared_ptr<VolumeData> VolumeData::Create(std::shared_ptr<char> buffer, std::uint64_t start,
                                               PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                               std::uint64_t depth, unsigned alignment) {
  const auto slice = MakeLayout(format, width, height, alignment);
  const auto size = CheckedBytesTotal(Unpack(format), width, height, depth, alignment);
  // The end of the data has to fit in 64 bits as well, since the views start at offsets from
  // start_.
  if (!slice || !size || !bytes::Sum(start, *size)) return Null;

  VolumeData volume;
  volume.buffer_ = std::move(buffer);
  volume.start_ = start;
  volume.size_ = *size;
  volume.slice_ = *slice;
  volume.depth_ = depth;
  volume.sliceable_ = !HasDeepBlocks(GetCompressFormat(format));
  if (volume.IsCompressed()) volume.slice_.bytes_per_row = 0;
  if (volume.sliceable_ && !volume.CreateViews(alignment)) return Null;
  return MoveToPool(std::move(volume), VolumeDataDeleter());
}

std::shared_ptr<VolumeData> VolumeData::Create(const std::vector<std::shared_ptr<SurfaceData>>& slices) {
  if (slices.empty() || !slices[0]) return Null;
  const auto slice = MakeLayout(slices[0]->Format(), slices[0]->Width(), slices[0]->Height(), kFourByteRows);
  const auto size = slice ? bytes::Product(slice->size, slices.size()) : std::nullopt;
  const auto matches = [&](const std::shared_ptr<SurfaceData>& store) { return CanBeCopiedInto(store.get(), *slice); };
  // size is empty whenever slice is, so testing it first keeps the predicate from dereferencing an
  // empty layout.
  if (!size || !std::all_of(slices.begin(), slices.end(), matches)) return Null;

  VolumeData volume;
  volume.buffer_ = NewSharedBuffer(*size);
  volume.size_ = *size;
  volume.slice_ = *slice;
  volume.depth_ = slices.size();
  if (!volume.buffer_ || !volume.CreateViews(kFourByteRows)) return Null;
  for (std::size_t i = 0; i < slices.size(); ++i) CopyPixels(*slices[i], *volume.slices_[i]);
  return std::make_shared<VolumeData>(std::move(volume));
}

bool VolumeData::CreateViews(unsigned alignment) {
  // reserve would throw for a depth beyond max_size, so such a depth is answered with false.
  if (depth_ > slices_.max_size()) return false;
  slices_.reserve(depth_);
  for (std::uint64_t i = 0; i < depth_; ++i) {
    // With start_ at 16 and slices of 64 bytes, slice 2 begins at byte 144.
    const std::uint64_t start = start_ + i * BytesPerSlice();
    slices_.push_back(SurfaceDataSharedMemory::Create(buffer_, start, Format(), Width(), Height(), alignment));
    if (!slices_.back()) return false;
  }
  return true;
}

std::shared_ptr<SurfaceDataSharedMemory> VolumeData::GetSlice(std::uint64_t index) const {
  return index < slices_.size() ? slices_[index] : SurfaceDataSharedMemory::Null;
}

bool VolumeData::IsCompressed() const { return image::IsCompressed(Format()); }

bool VolumeData::IsSizePowerOfTwo() const {
  return IsPowerOfTwo(Width()) && IsPowerOfTwo(Height()) && IsPowerOfTwo(Depth());
}

bool VolumeData::Reinterpret(PixelFormatDescriptor format) {
  if (sliceable_) return Relabel(slice_, format);
  // No two kinds of three-dimensional block spend the same bits on a pixel, so only the flags can change.
  if (GetCompressFormat(format) != GetCompressFormat(Format())) return false;
  slice_.format = format;
  return true;
}

std::shared_ptr<VolumeData> VolumeData::ConvertCopy(PixelFormatDescriptor format) const {
  // Without views the count is zero, and the lambda never indexes slices_.
  return JoinSlices(slices_.size(), [&](std::uint64_t i) { return slices_[i]->ConvertCopy(format); });
}

std::shared_ptr<VolumeData> VolumeData::RescaleCopy(std::uint64_t, std::uint64_t, std::uint64_t, FilterType) const {
  return Null;
}

bool VolumeData::FlipVertical() {
  // A sliceable volume of depth 0 succeeds, with nothing to flip.
  return sliceable_ && std::all_of(slices_.begin(), slices_.end(), std::mem_fn(&SurfaceData::FlipVertical));
}

bool VolumeData::FlipHorizontal() {
  return sliceable_ && std::all_of(slices_.begin(), slices_.end(), std::mem_fn(&SurfaceData::FlipHorizontal));
}

bool VolumeData::FlipDepth() {
  if (!sliceable_) return false;
  const BasicRows<char> slices{Buffer(), BytesPerSlice()};
  // Whole slices trade bytes with their mirror, so compressed blocks need no decoding. At depth 5,
  // slices 0 and 4 swap, then 1 and 3, and slice 2 stays.
  for (std::uint64_t z = 0; z < depth_ / 2; ++z) std::swap_ranges(slices[z], slices[z + 1], slices[depth_ - 1 - z]);
  return true;
}

}  // namespace halvo::image
