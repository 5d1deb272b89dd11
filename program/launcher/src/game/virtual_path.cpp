/*
 * Wraps the path helpers of the file system and text libraries for callers that need a fallback or
 * a package's root.
 */
#include "game/virtual_path.h"

#include <algorithm>

#include "hvfilesystem/path.h"
#include "pathtext/pathtext.h"

namespace halvo::game {

std::optional<std::string> StandardForm(const char* path) {
  auto [succeeded, standard] = filesystem::MakeStandard(path);
  if (!succeeded) return std::nullopt;
  // The move is explicit because a structured binding is not moved from on return by itself.
  return std::move(standard);
}

void MakeStandardPath(std::string& output, const char* path) { output = StandardForm(path).value_or(path); }

void UseForwardSlashes(std::string& path) { std::ranges::replace(path, '\\', '/'); }

std::string PackageRoot(std::string_view package_path) {
  // Only an extension behind a directory goes: "patch.hpk" stays as it is.
  const std::size_t dot = pathtext::ExtensionStart(package_path);
  const bool has_directory = pathtext::LastSeparator(package_path) != pathtext::kNone;
  // "C:\game\launcher.hpk" becomes "C:\game\launcher".
  return std::string(has_directory ? package_path.substr(0, dot) : package_path);
}

}  // namespace halvo::game
