#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hvio2/export.h"
#include "hvio3/file_stream.h"

namespace halvo::hvio {

/// Where a path leads. A path that names a device of its own stays on that device.
enum class FileSystemType : int {
  /// Reading goes through the device "res:", but writing goes to the plain folder "res" of the working directory. The
  /// two need not be the same place.
  kResource = 1,
  /// The path is used as it is.
  kDirect = 2,
};

/// The file stream of hvio3, for paths that mean resources unless the call says otherwise. A type other than the two
/// reads like `kResource` and writes like `kDirect`. It owns, fails and locks as its base does.
class HVIO2_API FileStream : public hvio3::FileStream {
 public:
  using enum FileSystemType;

  bool OpenRead(std::string_view path, FileSystemType type = kResource);
  /// Unlike all the others, this one takes the path as it is by default.
  bool OpenNew(std::string_view path, FileSystemType type = kDirect);

  static bool Exists(std::string_view path, FileSystemType type = kResource);
  static bool ReadAllText(std::string_view path, std::string& text, FileSystemType type = kResource);
  static bool ReadAllBinary(std::string_view path, std::vector<std::uint8_t>& data, FileSystemType type = kResource);
  static bool ReadAllBinary(std::string_view path, std::shared_ptr<char>& data, std::size_t& size,
                            FileSystemType type = kResource);

  static bool WriteAllBinary(std::string_view path, const void* data, std::size_t size,
                             FileSystemType type = kResource);
  static bool WriteAllText(std::string_view path, const std::string& text, FileSystemType type = kResource);
  static bool WriteAllText(std::string_view path, const char* text, std::size_t length,
                           FileSystemType type = kResource);
};

}  // namespace halvo::hvio
