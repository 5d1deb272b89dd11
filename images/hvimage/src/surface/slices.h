// Going between a volume store and the surfaces that it is made of.
#pragma once

#include <vector>

#include "hvimage/surface.h"
#include "hvimage/volume_data.h"

namespace halvo::image {

/// Joins `make(0)` to `make(count - 1)` into a new store. Stops with `VolumeData::Null` at the first that is null.
template <class Make>
std::shared_ptr<VolumeData> JoinSlices(std::uint64_t count, Make make) {
  std::vector<std::shared_ptr<SurfaceData>> slices;
  for (std::uint64_t i = 0; i < count; ++i) {
    slices.push_back(make(i));
    if (!slices.back()) return VolumeData::Null;
  }
  return VolumeData::Create(slices);
}

inline std::shared_ptr<VolumeData> JoinSurfaces(const std::vector<std::shared_ptr<Surface>>& surfaces) {
  return JoinSlices(surfaces.size(), [&](std::uint64_t i) { return surfaces[i] ? surfaces[i]->Data() : nullptr; });
}

/// None without a sliceable store.
inline std::vector<std::shared_ptr<Surface>> SurfacesOver(const std::shared_ptr<VolumeData>& data) {
  std::vector<std::shared_ptr<Surface>> surfaces;
  if (!data || !data->IsSliceable()) return surfaces;
  for (std::uint64_t i = 0; i < data->Depth(); ++i) surfaces.push_back(std::make_shared<Surface>(data->GetSlice(i)));
  return surfaces;
}

/// A level over the store, or null without one.
template <class Level, class Store>
std::shared_ptr<Level> LevelOver(std::shared_ptr<Store> data) {
  return data ? std::make_shared<Level>(std::move(data)) : nullptr;
}

/// The store of the next smaller level. Null at 1 x 1.
std::shared_ptr<SurfaceData> HalvedStore(const std::shared_ptr<SurfaceData>& data, FilterType filter);

/// Changes every level, also after one has refused, and says whether none did.
template <class Levels, class Change>
bool ChangeAll(const Levels& levels, Change change) {
  bool all = true;
  for (const auto& level : levels) all &= level && change(*level);
  return all;
}

}  // namespace halvo::image
