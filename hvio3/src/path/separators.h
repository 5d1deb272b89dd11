#pragma once

#include <string_view>

namespace halvo::hvio3 {

inline constexpr std::string_view kSeparators = "/\\";
inline constexpr std::string_view kSeparatorsAndColon = "/\\:";

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }
constexpr bool StartsWithSeparator(std::string_view path) { return !path.empty() && IsSeparator(path.front()); }
constexpr bool EndsWithSeparator(std::string_view path) { return !path.empty() && IsSeparator(path.back()); }

/// Takes the next component off `path`, with the separators before it. Gives "" when none is left.
constexpr std::string_view TakeComponent(std::string_view& path) {
  while (StartsWithSeparator(path)) path.remove_prefix(1);
  const std::string_view component = path.substr(0, path.find_first_of(kSeparators));
  path.remove_prefix(component.size());
  return component;
}

}  // namespace halvo::hvio3
