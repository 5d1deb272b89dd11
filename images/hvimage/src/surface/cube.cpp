/*
 * Keeps the six faces of a cube as surfaces and builds new cubes from them. A conversion joins the
 * six converted face stores into one volume store and lays the new faces over its slices, whereas
 * halving gives each face a store of its own. Changes in place run over the faces one by one. An
 * array of cubes is one volume store with the faces of the cubes end to end, six slices to a cube.
 */
#include "hvimage/cube.h"

#include <algorithm>
#include <functional>

#include "hvimage/log_channel.h"
#include "hvlogbase/log.h"
#include "surface/slices.h"

namespace halvo::image {
namespace {

// Takes a plain pointer that may be null, so that an empty entry in a list of cubes gives a null
// store just as a missing face does. JoinSlices stops at that null and the whole join comes to
// nothing.
std::shared_ptr<SurfaceData> StoreOfFace(const Cube* cube, std::uint64_t index) {
  const std::shared_ptr<Surface> face = cube ? cube->GetSurface(index) : Surface::Null;
  return face ? face->Data() : SurfaceData::Null;
}

/// `target` is a format or a converter.
template <class Target>
std::shared_ptr<VolumeData> ConvertFaces(const Cube& cube, Target target) {
  return JoinSlices(Cube::kFaceCount, [&](std::uint64_t i) {
    const std::shared_ptr<SurfaceData> store = StoreOfFace(&cube, i);
    return store ? store->ConvertCopy(target) : SurfaceData::Null;
  });
}

std::shared_ptr<VolumeData> JoinFaces(const std::vector<std::shared_ptr<Cube>>& cubes) {
  return JoinSlices(cubes.size() * Cube::kFaceCount, [&](std::uint64_t i) {
    // Slice 8 comes from cube 8 / 6 = 1 and face 8 % 6 = 2, the third face of the second cube.
    return StoreOfFace(cubes[i / Cube::kFaceCount].get(), i % Cube::kFaceCount);
  });
}

}  // namespace

constinit const std::shared_ptr<Cube> Cube::Null;

std::shared_ptr<Cube> Cube::Create(std::shared_ptr<Surface> positive_x, std::shared_ptr<Surface> negative_x,
                                   std::shared_ptr<Surface> positive_y, std::shared_ptr<Surface> negative_y,
                                   std::shared_ptr<Surface> positive_z, std::shared_ptr<Surface> negative_z) {
  Faces faces = {std::move(positive_x), std::move(negative_x), std::move(positive_y),
                 std::move(negative_y), std::move(positive_z), std::move(negative_z)};
  if (std::find(faces.begin(), faces.end(), nullptr) != faces.end()) {
    log::CLogError(LogChannel, "Cube must be created with six non-null surface");
    return Null;
  }
  return std::make_shared<Cube>(Cube(std::move(faces)));
}

// Reads the first six slices without asking for the depth, so the store has to hold one slice for
// each face, as the one from ConvertFaces does.
std::shared_ptr<Cube> Cube::OverSlices(const std::shared_ptr<VolumeData>& data) {
  if (!data) return Null;
  Faces faces;
  for (std::size_t i = 0; i < kFaceCount; ++i) faces[i] = std::make_shared<Surface>(data->GetSlice(i));
  return std::make_shared<Cube>(Cube(std::move(faces)));
}

std::shared_ptr<Cube> Cube::HalvedCopy(FilterType filter) const {
  Faces faces;
  for (std::size_t i = 0; i < kFaceCount; ++i) {
    faces[i] = LevelOver<Surface>(HalvedStore(StoreOfFace(this, i), filter));
    // One face that cannot be halved spoils the copy. A face of 1 x 1 counts as such, so null also
    // marks the end of a chain of levels.
    if (!faces[i]) return Null;
  }
  return std::make_shared<Cube>(Cube(std::move(faces)));
}

std::shared_ptr<Surface> Cube::GetSurface(std::uint64_t index) const {
  return index < kFaceCount ? faces_[index] : Surface::Null;
}

bool Cube::Downgrade(FilterType filter) {
  const std::shared_ptr<Cube> halved = HalvedCopy(filter);
  if (!halved) return false;
  // Replaces the pointers once all six halves exist, so a failure leaves the cube as it was.
  // Surfaces fetched earlier keep their old size.
  faces_ = halved->faces_;
  return true;
}

std::shared_ptr<Mipmap> Cube::DowngradeCopy(FilterType filter) const { return HalvedCopy(filter); }

bool Cube::FlipVertical() { return ChangeAll(faces_, std::mem_fn(&Surface::FlipVertical)); }
bool Cube::FlipHorizontal() { return ChangeAll(faces_, std::mem_fn(&Surface::FlipHorizontal)); }

bool Cube::Reinterpret(PixelFormatDescriptor format) {
  return ChangeAll(faces_, [format](Surface& face) { return face.Reinterpret(format); });
}

bool Cube::MakeSizePowerOfTwo(FilterType filter) {
  return ChangeAll(faces_, [filter](Surface& face) { return face.MakeSizePowerOfTwo(filter); });
}

std::shared_ptr<Cube> Cube::CubeConvertCopy(PixelFormatDescriptor format) const {
  return OverSlices(ConvertFaces(*this, format));
}

std::shared_ptr<Cube> Cube::CubeConvertCopy(const Converter* converter) const {
  return OverSlices(ConvertFaces(*this, converter));
}

std::shared_ptr<Mipmap> Cube::ConvertCopy(PixelFormatDescriptor format) const { return CubeConvertCopy(format); }

// A null cube in the list makes the join null, which leaves the array without elements and an
// error in the log.
CubeArray::CubeArray(const std::vector<std::shared_ptr<Cube>>& cubes) : SurfaceArray(JoinFaces(cubes)) {}

}  // namespace halvo::image
