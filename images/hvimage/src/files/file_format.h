// One record for each image file format: how its files are recognised, read and written, and its name. Each record
// lives at the end of its format's file; the list in file_formats.cpp registers them in the order of detection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hvimage/image.h"
#include "hvimage/refusal.h"

namespace halvo::image {

class Pyramid;
class SurfaceData;

/// Immutable records, so any number of threads may read them together.
struct FileFormat {
  using Detect = bool (*)(const char* data, std::size_t size);
  using Reader = ImageRead (*)(std::shared_ptr<char> buffer, std::size_t size);
  /// The flags go to the writers that take them; the others ignore them.
  using SurfaceWriter = std::shared_ptr<char> (*)(const SurfaceData* data, std::size_t* size, int flags);
  using ChainWriter = std::shared_ptr<char> (*)(const Pyramid* pyramid, std::size_t* size);

  ImageFormat format;
  std::string_view name;
  Detect detect;
  Reader read;
  SurfaceWriter write;      ///< null where no file holds a single store
  ChainWriter write_chain;  ///< null where no file holds a whole chain
};

/// The record's form of a writer that takes no flags.
template <std::shared_ptr<char> (*Writer)(const SurfaceData*, std::size_t*)>
std::shared_ptr<char> WithoutFlags(const SurfaceData* data, std::size_t* size, int) {
  return Writer(data, size);
}

/// The formats in the order in which they are tested on a file: the tests of TGA and of the formats after it are
/// weak, so the strong ones go first.
std::span<const FileFormat* const> FileFormats();

/// The record of `format`, or null for `UNKNOWN` and for a number that is no format.
const FileFormat* FindFileFormat(ImageFormat format);

/// Such as "PNG", or "UNKNOWN". Throws std::out_of_range for a number that is no `ImageFormat`.
const std::string& ImageFormatName(ImageFormat format);

/// Whether `size` bytes hold `expected` at `offset`.
inline bool Holds(const char* data, std::size_t size, std::size_t offset, std::string_view expected) {
  return offset <= size && expected.size() <= size - offset &&
         std::memcmp(data + offset, expected.data(), expected.size()) == 0;
}

extern const FileFormat kPngFile;
extern const FileFormat kTgaFile;
extern const FileFormat kBmpFile;
extern const FileFormat kJpgFile;
extern const FileFormat kDdsFile;
extern const FileFormat kKtxFile;
extern const FileFormat kPvrFile;
extern const FileFormat kPkmFile;
extern const FileFormat kGifFile;
extern const FileFormat kAstcFile;
extern const FileFormat kCompBlksFile;
extern const FileFormat kWebpFile;
extern const FileFormat kExrFile;
extern const FileFormat kHdrFile;

}  // namespace halvo::image
