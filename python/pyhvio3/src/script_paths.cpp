#include "script_paths.h"

#include <algorithm>

#include "hvio3/file_system.h"
#include "platform/paths.h"

namespace halvo::hvio3 {

std::string ScriptPath(std::string_view real_path) {
  const std::size_t entry = std::min(real_path.find("::"), real_path.size());
  std::string path = platform::HostPath(real_path.substr(0, entry));
  if (entry == real_path.size()) return path;
  // Rooted, so that a name such as "c:x" is not taken for a drive; the root then goes again.
  const std::string name = platform::HostPath(std::string("\\").append(real_path.substr(entry + 2)));
  if (path.empty() || name.empty()) return {};
  return path.append("::").append(std::string_view(name).substr(1));
}

std::string RealScriptPath(std::string_view path) { return ScriptPath(GetRealPath(path)); }

}  // namespace halvo::hvio3
