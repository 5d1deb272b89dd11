/*
 * Passes volume operations on to a shared VolumeData, answering false or Null when there is none,
 * and hands out slices as surfaces built over that same data.
 */
#include "hvimage/volume.h"

#include "surface/slices.h"

namespace halvo::image {

constinit const std::shared_ptr<Volume> Volume::Null;

// surfaces_ has to be initialised before data_, since the move empties the parameter; the order of
// the member declarations decides that, not this list.
Volume::Volume(std::shared_ptr<VolumeData> data) : surfaces_(SurfacesOver(data)), data_(std::move(data)) {}
Volume::Volume(const std::vector<std::shared_ptr<Surface>>& slices) : Volume(JoinSurfaces(slices)) {}

std::shared_ptr<Surface> Volume::GetSurface(std::uint64_t index) const {
  return index < surfaces_.size() ? surfaces_[index] : Surface::Null;
}

bool Volume::FlipVertical() { return data_ && data_->FlipVertical(); }
bool Volume::FlipHorizontal() { return data_ && data_->FlipHorizontal(); }
bool Volume::FlipDepth() { return data_ && data_->FlipDepth(); }

bool Volume::Reinterpret(PixelFormatDescriptor format) {
  // The surfaces are relabelled only once the data has accepted the format.
  return data_ && data_->Reinterpret(format) &&
         ChangeAll(surfaces_, [format](Surface& slice) { return slice.Reinterpret(format); });
}

std::shared_ptr<Volume> Volume::VolumeConvertCopy(PixelFormatDescriptor format) const {
  return data_ ? LevelOver<Volume>(data_->ConvertCopy(format)) : Null;
}

std::shared_ptr<Mipmap> Volume::ConvertCopy(PixelFormatDescriptor format) const { return VolumeConvertCopy(format); }

}  // namespace halvo::image
