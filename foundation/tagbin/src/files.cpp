/*
 * Reads and writes whole files in binary mode, and reports failure by an empty optional or false.
 */
#include "tagbin/files.h"

#include <fstream>

#include "platform/paths.h"

namespace halvo::tagbin {

std::optional<std::string> ReadWholeFile(std::string_view path) {
  std::ifstream file(platform::HostPath(path), std::ios::binary);
  std::string contents;
  while (file) {
    char block[1 << 14];
    file.read(block, sizeof block);
    contents.append(block, file.gcount());
  }
  // The last, short block sets `eof` and is still appended. A failed open or a read error leaves
  // it unset.
  if (!file.eof()) return std::nullopt;
  return contents;
}

bool WriteWholeFile(std::string_view path, std::string_view contents) {
  std::ofstream file(platform::HostPath(path), std::ios::binary);
  file << contents;
  // Closing flushes the buffer, so a late write error still shows in `good`.
  file.close();
  return file.good();
}

}  // namespace halvo::tagbin
