#pragma once

#include <string>
#include <string_view>

namespace halvo::hvio3 {

/// A real path as scripts see it: in the host's form. In "archive::entry" the entry's name takes the host's
/// separators too, so that the interpreter's path functions split it as they split the archive's path.
std::string ScriptPath(std::string_view real_path);

/// The same for the real path of a device path.
std::string RealScriptPath(std::string_view path);

}  // namespace halvo::hvio3
