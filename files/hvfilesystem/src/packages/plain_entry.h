// Entries whose contents lie in their archive as they are. Each result gets an input of its own on the archive.
#pragma once

#include "hvfilesystem/file.h"
#include "packages/checked_stream.h"

namespace halvo::filesystem {

/// The empty handle for an empty entry and when the archive cannot be opened again: load those into memory. With a
/// check, the stream's reads are checked as `HVCheckedStreamFile` says.
std::shared_ptr<HVFile> OpenEntryAsStream(io::Input& archive, std::uint64_t offset, std::uint64_t size,
                                          std::unique_ptr<ContentCheck> check = nullptr);

/// The empty handle when the archive cannot be opened again.
std::shared_ptr<HVStream> OpenEntryAsZip(io::Input& archive, std::uint64_t offset, std::uint64_t size);

}  // namespace halvo::filesystem
