// The codes and names that only image files use.
#pragma once

#include <string>

#include "format/code_table.h"
#include "hvimage/format_literal.h"

namespace halvo::image {

/// Several codes share a descriptor; `CodeOf` gives the smallest.
extern const FormatTable DxgiFormatTable;

// Version 3 of the PVR format.
extern const CodeTable<char, ComponentType> PvrChannelTable;
extern const CodeTable<std::uint32_t, CompressFormat> PvrCompressedFormatTable;

}  // namespace halvo::image
