#pragma once

#include <cstdint>

#include "hvimage/pixel_format.h"

namespace halvo::image {

struct BlockGeometry {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t depth = 1;
  std::uint8_t bytes = 0;
  const std::uint8_t* filler = nullptr;
  std::uint8_t least_blocks = 0;  ///< How many an image has at least, across and down, if more than one.
};

/// A number without a format has an empty block.
const BlockGeometry& BlockOf(CompressFormat format);

/// Also empty for a block that spans several slices.
const BlockGeometry& FlatBlockOf(CompressFormat format);

}  // namespace halvo::image
