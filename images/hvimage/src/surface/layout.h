// What the stores need to know about sizes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "hvimage/surface_data.h"

namespace halvo::image {

/// 0 counts.
constexpr bool IsPowerOfTwo(std::uint64_t value) { return (value & (value - 1)) == 0; }

/// Gives nothing when a size overflows. A format without a size gives a layout of no bytes.
std::optional<SurfaceLayout> MakeLayout(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                        unsigned alignment);

/// Whether the format has a size, and an image of it lies within the layout's rows and bytes.
bool Fits(const SurfaceLayout& layout);

/// Whether each row of the store can be read as pixels of so many bits, whatever its format says.
bool HasRowsOf(const SurfaceData& store, std::uint64_t bits_per_pixel);

/// Changes the layout's format, if the new one spends as many bits on a pixel and fits.
bool Relabel(SurfaceLayout& layout, PixelFormatDescriptor format);

/// Uninitialised bytes, or null when memory runs out.
std::shared_ptr<char> NewSharedBuffer(std::uint64_t size);

}  // namespace halvo::image
