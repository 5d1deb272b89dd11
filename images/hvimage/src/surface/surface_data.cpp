/*
 * Moves whole pixels about in a store that offers plain rows: it flips them in place or copies
 * them into a larger bitmap with a border. Each operation first asks MovablePixelBytes and refuses
 * when that gives 0. The border modes differ only in how MapIntoSource maps a position back to a
 * source pixel, for rows and columns alike.
 */
#include "hvimage/surface_data.h"

#include <algorithm>
#include <cstring>

#include "bytes/checked.h"
#include "format/checked_size.h"
#include "surface/layout.h"
#include "surface/rows.h"

namespace halvo::image {
namespace {

/// 0 unless single pixels of the store can be moved about.
std::uint64_t MovablePixelBytes(const SurfaceData& store) {
  const std::uint64_t pixel_bytes = WholeBytesPerPixel(store.Format());
  return HasRowsOf(store, pixel_bytes * 8) ? pixel_bytes : 0;
}

/// The source pixel that `position` shows, on an axis where `size` pixels lie behind `border` others.
std::uint64_t MapIntoSource(std::uint64_t position, std::uint64_t border, std::uint64_t size, BorderMode mode) {
  // With 4 pixels behind a border of 2, positions 0 and 7 are clamped to 2 and 5 and so show
  // pixels 0 and 3.
  if (mode == BorderMode::Clamp) return std::clamp(position, border, border + size - 1) - border;
  const std::uint64_t period = mode == BorderMode::Mirror ? 2 * size : size;
  // Adding a period first keeps the unsigned difference from wrapping. For size 4 and border 2,
  // position 0 shows pixel 2 when repeating, as (0 + 4 - 2) % 4 = 2. Mirroring has a period of 8
  // and a phase of 6, which folds back to 8 - 1 - 6 = 1. The size must not be 0.
  const std::uint64_t phase = (position + period - border % period) % period;
  return phase < size ? phase : period - 1 - phase;
}

}  // namespace

constinit const std::shared_ptr<SurfaceData> SurfaceData::Null;

SurfaceData::~SurfaceData() = default;

bool SurfaceData::IsCompressed() const { return image::IsCompressed(Format()); }
bool SurfaceData::IsSizePowerOfTwo() const { return IsPowerOfTwo(Width()) && IsPowerOfTwo(Height()); }

bool SurfaceData::FlipVertical() {
  if (MovablePixelBytes(*this) == 0) return false;
  const Rows rows = RowsOf(*this);
  const std::uint64_t height = Height();
  // Swaps whole rows with their padding. The middle row of an odd height stays where it is.
  for (std::uint64_t y = 0; y < height / 2; ++y) std::swap_ranges(rows[y], rows[y + 1], rows[height - 1 - y]);
  return true;
}

bool SurfaceData::FlipHorizontal() {
  const std::uint64_t pixel_bytes = MovablePixelBytes(*this);
  if (pixel_bytes == 0) return false;
  const Rows rows = RowsOf(*this);
  const std::uint64_t width = Width();
  for (std::uint64_t y = 0, height = Height(); y < height; ++y) {
    for (std::uint64_t x = 0; x < width / 2; ++x) {
      std::uint8_t* left = rows[y] + x * pixel_bytes;
      // Pixels trade places as a whole, so the bytes inside each keep their order.
      std::swap_ranges(left, left + pixel_bytes, rows[y] + (width - 1 - x) * pixel_bytes);
    }
  }
  return true;
}

std::shared_ptr<SurfaceData> SurfaceData::ApplyBorderCopy(std::uint64_t border_x, std::uint64_t border_y,
                                                          BorderMode mode) const {
  const std::uint64_t pixel_bytes = MovablePixelBytes(*this);
  const std::uint64_t width = Width();
  const std::uint64_t height = Height();
  const auto new_width = bytes::Sum(border_x, width, border_x);
  const auto new_height = bytes::Sum(border_y, height, border_y);
  // An empty side has no pixel to repeat, and MapIntoSource would divide by it.
  if (pixel_bytes == 0 || width == 0 || height == 0 || !new_width || !new_height) return Null;
  // MapIntoSource would treat a value outside the enumeration as Repeat.
  if (mode < BorderMode::Clamp || mode > BorderMode::Repeat) return Null;

  std::shared_ptr<SurfaceData> result = SurfaceDataBitmap::Create(*new_width, *new_height, Format(), kPackedRows);
  if (!result) return Null;

  const ConstRows source = RowsOf(*this);
  const Rows target = RowsOf(*result);
  for (std::uint64_t y = 0; y < *new_height; ++y) {
    const std::uint8_t* row = source[MapIntoSource(y, border_y, height, mode)];
    const auto copy_pixels = [&](std::uint64_t x, std::uint64_t count) {
      const std::uint64_t source_x = MapIntoSource(x, border_x, width, mode);
      std::memcpy(target[y] + x * pixel_bytes, row + source_x * pixel_bytes, count * pixel_bytes);
    };
    // In each mode position border_x maps to source pixel 0 and the rest follow in order, so the
    // middle is one copy. Border pixels may run backwards or stand still and go one at a time.
    copy_pixels(border_x, width);
    for (std::uint64_t x = 0; x < border_x; ++x) {
      copy_pixels(x, 1);
      copy_pixels(border_x + width + x, 1);
    }
  }
  return result;
}

}  // namespace halvo::image
