/*
 * Manages a list of mip levels that starts with the base and in which a missing level is a null
 * entry. Questions about size, type and format go to the base level alone. Flipping, relabelling
 * and converting refuse a list with gaps, which MakeComplete can fill by halving each level from
 * the one before it. Changes in place reach the level objects themselves, so others who hold the
 * same levels see them too.
 */
#include "hvimage/pyramid.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "surface/slices.h"

namespace halvo::image {
namespace {

using Levels = std::vector<std::shared_ptr<Mipmap>>;

// Counts how often the longest side can be halved, rounding down, until it is 1, and adds the
// base. For 640 x 480, bit_width(640) is 10: 640, 320, 160, 80, 40, 20, 10, 5, 2, 1. The 1 in the
// maximum makes a size of zero count as one level.
std::uint32_t CountLevels(std::uint64_t width, std::uint64_t height, std::uint64_t depth) {
  return static_cast<std::uint32_t>(std::bit_width(std::max({width, height, depth, std::uint64_t{1}})));
}

// Without a base the answer is value-initialised: 0 for a size, false for IsArray.
template <class Answer>
Answer AskBase(const Pyramid& pyramid, Answer (Mipmap::*question)() const) {
  const std::shared_ptr<Mipmap> base = pyramid.GetBaseMipmap();
  return base ? std::invoke(question, base) : Answer{};
}

}  // namespace

std::uint32_t CalcCompleteMipCount(std::uint32_t width, std::uint32_t height) { return CountLevels(width, height, 1); }

std::uint32_t CalcCompleteMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
  return CountLevels(width, height, depth);
}

constinit const std::shared_ptr<Pyramid> Pyramid::Null;

std::shared_ptr<Pyramid> Pyramid::Make(std::shared_ptr<Mipmap> level, ImageOrigin origin) {
  return Make(Levels{std::move(level)}, origin);
}

std::shared_ptr<Pyramid> Pyramid::Make(Levels levels, ImageOrigin origin) {
  return std::make_shared<Pyramid>(Pyramid(std::move(levels), origin));
}

// The base is tested here because CountLevels would answer 1 for the zero sizes of a missing one.
std::uint64_t Pyramid::LevelsComplete() const { return GetBaseMipmap() ? CountLevels(Width(), Height(), Depth()) : 0; }

std::shared_ptr<Mipmap> Pyramid::GetMipmap(std::uint64_t level) const {
  return level < levels_.size() ? levels_[level] : Mipmap::Null;
}

std::shared_ptr<Surface> Pyramid::GetSurface(std::uint64_t level, std::uint64_t index) const {
  const std::shared_ptr<Mipmap> mipmap = GetMipmap(level);
  return mipmap ? mipmap->GetSurface(index) : Surface::Null;
}

std::uint64_t Pyramid::Width() const { return AskBase(*this, &Mipmap::Width); }
std::uint64_t Pyramid::Height() const { return AskBase(*this, &Mipmap::Height); }
std::uint64_t Pyramid::Depth() const { return AskBase(*this, &Mipmap::Depth); }
std::uint64_t Pyramid::ArrayLength() const { return AskBase(*this, &Mipmap::ArrayLength); }
bool Pyramid::IsArray() const { return AskBase(*this, &Mipmap::IsArray); }
MipmapType Pyramid::Type() const { return AskBase(*this, &Mipmap::Type); }
PixelFormatDescriptor Pyramid::Format() const { return AskBase(*this, &Mipmap::Format); }

bool Pyramid::HasGap() const { return std::find(levels_.begin(), levels_.end(), nullptr) != levels_.end(); }

bool Pyramid::MakeComplete(FilterType filter) {
  if (IsComplete()) return true;
  if (!GetBaseMipmap()) return false;

  // Works on a copy of the list, so that a level which cannot be made leaves the pyramid's own
  // list untouched.
  Levels levels = levels_;
  levels.resize(LevelsComplete());
  for (std::size_t i = 1; i < levels.size(); ++i) {
    // Going up from 1 means the level before is there by now, whether it was present or has just
    // been made.
    if (!levels[i]) levels[i] = levels[i - 1]->DowngradeCopy(filter);
    if (!levels[i]) return false;
  }
  levels_ = std::move(levels);
  return true;
}

bool Pyramid::MakeSizePowerOfTwo(FilterType filter) {
  return std::all_of(levels_.begin(), levels_.end(), [filter](const std::shared_ptr<Mipmap>& level) {
    // Gaps are passed over, not refused. The first level that fails ends the walk, and those
    // before it keep their new size.
    return !level || level->IsSizePowerOfTwo() || level->MakeSizePowerOfTwo(filter);
  });
}

bool Pyramid::Reinterpret(PixelFormatDescriptor format) {
  const auto relabel = [format](const std::shared_ptr<Mipmap>& level) { return level->Reinterpret(format); };
  // The test for gaps must come first, since the lambda follows each pointer unchecked.
  return !HasGap() && std::all_of(levels_.begin(), levels_.end(), relabel);
}

bool Pyramid::FlipHorizontal() { return !HasGap() && ChangeAll(levels_, std::mem_fn(&Mipmap::FlipHorizontal)); }

bool Pyramid::FlipVertical() {
  if (HasGap() || !ChangeAll(levels_, std::mem_fn(&Mipmap::FlipVertical))) return false;
  // Reached only when all levels have flipped, so the origin keeps describing the rows. An origin
  // other than these two stays as it is.
  if (origin_ == ImageOrigin::Top) {
    origin_ = ImageOrigin::Bottom;
  } else if (origin_ == ImageOrigin::Bottom) {
    origin_ = ImageOrigin::Top;
  }
  return true;
}

bool Pyramid::Skip(std::uint64_t count) {
  // At least one level must remain: of 5 levels, 4 can be skipped but not 5.
  if (count >= levels_.size()) return false;
  levels_.erase(levels_.begin(), levels_.begin() + static_cast<std::ptrdiff_t>(count));
  return true;
}

std::shared_ptr<Pyramid> Pyramid::Face(CubeFace face) const {
  if (Type() != MipmapType::Cube) return Null;
  Levels faces;
  for (const std::shared_ptr<Mipmap>& level : levels_) {
    // The cast gives null for a gap as well as for a level of another class. Either becomes a gap
    // at the same index, so the level numbers still match.
    const auto* cube = dynamic_cast<const Cube*>(level.get());
    faces.push_back(cube ? cube->GetFace(face) : Surface::Null);
  }
  return Make(std::move(faces), ImageOrigin::Top);
}

std::shared_ptr<Pyramid> Pyramid::ConvertCopy(PixelFormatDescriptor format) const {
  if (HasGap()) return Null;
  Levels converted;
  for (const std::shared_ptr<Mipmap>& level : levels_) {
    converted.push_back(level->ConvertCopy(format));
    if (!converted.back()) return Null;
  }
  return Make(std::move(converted), origin_);
}

}  // namespace halvo::image
