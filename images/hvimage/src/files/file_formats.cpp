#include "files/file_format.h"

#include <algorithm>
#include <array>
#include <string>

#include "format/name_table.h"

namespace halvo::image {
namespace {

constexpr const FileFormat* kFileFormats[] = {
    &kPngFile, &kTgaFile, &kBmpFile,  &kJpgFile,      &kDdsFile,  &kKtxFile, &kPvrFile,
    &kPkmFile, &kGifFile, &kAstcFile, &kCompBlksFile, &kWebpFile, &kExrFile, &kHdrFile,
};

constexpr std::string_view kUnknownName = "UNKNOWN";

/// The names, indexed by the formats' numbers, which run without a gap from `UNKNOWN`.
using Names = std::array<std::string, std::size(kFileFormats) + 1>;

Names MakeNames() {
  Names names;
  names[static_cast<std::size_t>(ImageFormat::UNKNOWN)] = kUnknownName;
  for (const FileFormat* record : kFileFormats) names.at(static_cast<std::size_t>(record->format)) = record->name;
  return names;
}

// Filled at load, from records that are constant before any code runs.
const Names kNames = MakeNames();

}  // namespace

std::span<const FileFormat* const> FileFormats() { return kFileFormats; }

const FileFormat* FindFileFormat(ImageFormat format) {
  const auto found = std::find_if(std::begin(kFileFormats), std::end(kFileFormats),
                                  [format](const FileFormat* record) { return record->format == format; });
  return found == std::end(kFileFormats) ? nullptr : *found;
}

const std::string& ImageFormatName(ImageFormat format) { return NameOf(kNames, format); }

}  // namespace halvo::image
