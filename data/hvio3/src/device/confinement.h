// Keeping a device's paths under its root.
#pragma once

#include "hvio/opener.h"
#include "hvio3/path.h"
#include "pathtext/pathtext.h"

namespace halvo::hvio3 {

/// What follows the device prefix, less one leading separator.
inline std::string_view PathOnDevice(std::string_view path) {
  const std::string_view rest = SplitDevice(path).second;
  return rest.substr(pathtext::StartsWithSeparator(rest) ? 1 : 0);
}

/// Whether the path, joined to a root, could name something outside it: by starting afresh, or by climbing.
inline bool LeavesRoot(std::string_view path) {
  const bool has_drive = SplitDevice(path).second.size() != path.size();
  return has_drive || pathtext::StartsWithSeparator(path) || !io::ResolveRelativePath(path, '\\');
}

}  // namespace halvo::hvio3
