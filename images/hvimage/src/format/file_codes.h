// The codes and names that only image files use.
#pragma once

#include <string>

#include "format/code_table.h"
#include "hvimage/format_literal.h"
#include "hvimage/image.h"

namespace halvo::image {

/// What `ImageFactory` offers as the common format, and what awkward formats are resampled in.
inline constexpr PixelFormatDescriptor kDefaultPixelFormat = "A8R8G8B8"_format;

/// Several codes share a descriptor; `CodeOf` gives the smallest.
extern const FormatTable DxgiFormatTable;

// Version 3 of the PVR format.
extern const CodeTable<char, ComponentType> PvrChannelTable;
extern const CodeTable<std::uint32_t, CompressFormat> PvrCompressedFormatTable;

}  // namespace halvo::image
