/*
 * Maps resource paths to file names: reading adds the device res: unless the type is kDirect,
 * while writing adds the plain folder res only for kResource.
 */
#pragma once

#include <string>
#include <string_view>

#include "hvio2/file_stream.h"
#include "hvio3/path.h"

namespace halvo::hvio {

inline std::string PathForReading(std::string_view path, FileSystemType type = FileSystemType::kResource) {
  return type == FileSystemType::kDirect ? std::string(path) : hvio3::FormatPath(hvio3::AppendPath("res:", path));
}

inline std::string PathForWriting(std::string_view path, FileSystemType type) {
  // Without the colon, res is an ordinary folder under the current directory.
  return type == FileSystemType::kResource ? hvio3::FormatPath(hvio3::AppendPath("res", path)) : std::string(path);
}

}  // namespace halvo::hvio
