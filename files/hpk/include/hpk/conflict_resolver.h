#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "hpk/export.h"

namespace halvo {

/// A conflict file: for entry ids that several archives hold, the archive that counts. See docs/packages.md.
/// Threads may share it once it is loaded.
class HPK_API HpkConflictResolver {
 public:
  /// Replaces what was loaded before. A file that is not accepted changes nothing.
  bool Load(const char* data, std::size_t size);

  /// The name of the archive that serves an id; null when the file does not mention the id. It lives until the next
  /// `Load`.
  const std::string* Resolve(std::uint32_t id) const;

 private:
  std::map<std::uint32_t, std::string> archives_;
};

}  // namespace halvo
