#pragma once

#include <string>
#include <string_view>

namespace halvo::hvio3 {

/// A variable of a path, such as "%WORK_DIR%", stands for its value once. Later occurrences stay.
inline void ReplaceVariable(std::string& path, std::string_view variable, std::string_view value) {
  const std::size_t start = path.find(variable);
  if (start != std::string::npos) path.replace(start, variable.size(), value);
}

}  // namespace halvo::hvio3
