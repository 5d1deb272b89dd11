#pragma once

#include "hvfilesystem/file.h"

namespace halvo::filesystem {

/// Part of an input as a memory file; the empty handle unless all of it can be read.
inline std::shared_ptr<HVFile> ReadIntoMemory(io::Input& input, std::uint64_t offset, std::uint64_t size) {
  auto file = std::make_shared<HVMemoryFile>(size);
  if (!input.ReadExactlyAt(offset, file->Buffer(), size)) return nullptr;
  return file;
}

}  // namespace halvo::filesystem
