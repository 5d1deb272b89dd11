#include "script_paths.h"

#include <algorithm>

#include "hvio3/file_system.h"
#include "platform/paths.h"

namespace halvo::hvio3 {

std::string ScriptPath(std::string_view real_path) {
  const std::size_t entry = std::min(real_path.find("::"), real_path.size());
  return platform::HostPath(real_path.substr(0, entry)).append(real_path.substr(entry));
}

std::string RealScriptPath(std::string_view path) { return ScriptPath(GetRealPath(path)); }

}  // namespace halvo::hvio3
