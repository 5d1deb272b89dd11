#include "game/virtual_path.h"

#include <algorithm>

#include "hvfilesystem/path.h"

namespace halvo::game {

std::optional<std::string> StandardForm(const char* path) {
  auto [succeeded, standard] = filesystem::MakeStandard(path);
  if (!succeeded) return std::nullopt;
  return std::move(standard);
}

void MakeStandardPath(std::string& output, const char* path) { output = StandardForm(path).value_or(path); }

void UseForwardSlashes(std::string& path) { std::ranges::replace(path, '\\', '/'); }

std::string PackageRoot(std::string_view package_path) {
  const std::size_t dot = package_path.rfind('.'), separator = package_path.find_last_of("/\\");
  return std::string(separator < dot ? package_path.substr(0, dot) : package_path);
}

}  // namespace halvo::game
