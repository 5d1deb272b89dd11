// What the zip opener and the virtual file system's zip packages share. Only local headers are read, and the data
// descriptor of an entry whose header leaves its checksum to one: not the central directory or zip64 records. Every
// road that reads an entry whole compares its CRC-32.
#pragma once

#include <functional>
#include <memory>

#include "hvio/stream.h"

namespace halvo::io {

struct ZipEntry {
  std::uint64_t offset;  ///< Of the data, in the archive's input.
  std::uint32_t compressed_size;
  std::uint32_t uncompressed_size;
  std::uint16_t method;
  std::uint16_t flags;
  std::uint16_t dos_time;
  std::uint16_t dos_date;
  std::uint32_t crc32;  ///< Of the contents, as zlib computes it.

  bool IsEncrypted() const { return flags & 1; }
  /// Whether the contents lie in the archive as they are, all of them.
  bool IsStored() const { return method == 0 && uncompressed_size <= compressed_size; }
};

using ZipVisitor = std::function<void(std::string&& name, const ZipEntry& entry)>;

/// Visits the entries of the archive that takes `size` bytes at `offset` of an input. The walk ends at the first thing
/// that is not a local header, and at an entry that does not fit or whose header leaves its sizes open.
HVIO_API void WalkZipHeaders(Input& archive, std::uint64_t offset, std::uint64_t size, const ZipVisitor& visit);

/// An entry's contents, as `NewSharedBytes` makes them. Empty on failure; a method that is not known, a deflated entry
/// above its ceiling (hvio/entry_ceiling.h), data that do not inflate to the entry's size and contents that fail their
/// CRC are logged under `name`. Several threads may read from one archive at once.
HVIO_API std::shared_ptr<char> ReadZipEntry(Input& archive, const ZipEntry& entry, const std::string& name);

/// Whether contents match their entry's CRC-32; logs under `name` when they do not.
HVIO_API bool MatchesZipChecksum(const char* contents, const ZipEntry& entry, const std::string& name);

}  // namespace halvo::io
