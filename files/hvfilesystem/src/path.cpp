#include "hvfilesystem/path.h"

#include <algorithm>

#include "hvio/opener.h"
#include "pathtext/pathtext.h"

namespace halvo::filesystem {
namespace {

constexpr char kSeparator = '\\';
/// Standard paths hold no forward slash, so only the backslash separates them.
constexpr std::string_view kSeparators = "\\";

bool IsRefused(char byte) {
  return byte == '\t' || byte == '\n' || byte == '\r' || byte == '"' || byte == '\'' || byte == '<' || byte == '>';
}

}  // namespace

bool IsValid(const std::string& path) { return MakeStandard(path).first; }

bool IsStandard(const std::string& path) {
  const auto [valid, standard] = MakeStandard(path);
  return valid && standard == path;
}

std::pair<bool, std::string> MakeStandard(const std::string& path) {
  if (std::ranges::any_of(path, IsRefused)) return {};
  auto resolved = io::ResolveRelativePath(path, kSeparator);
  if (!resolved) return {};
  return {true, std::move(*resolved)};
}

std::pair<bool, std::string> MakeStandard(const std::string& base, const std::string& path) {
  return MakeStandard(base + kSeparator + path);
}

std::pair<bool, std::string> MakeRelative(const std::string& from, const std::string& to) {
  const auto [from_is_valid, standard_from] = MakeStandard(from);
  const auto [to_is_valid, standard_to] = MakeStandard(to);
  if (!from_is_valid || !to_is_valid) return {};

  std::string_view up = standard_from, down = standard_to;
  while (!up.empty()) {
    std::string_view up_rest = up, down_rest = down;
    if (pathtext::TakeFirst(up_rest, kSeparators) != pathtext::TakeFirst(down_rest, kSeparators)) break;
    up = up_rest;
    down = down_rest;
  }
  std::string way;
  while (!up.empty()) {
    pathtext::TakeFirst(up, kSeparators);
    way += "..\\";
  }
  return {true, way.append(down)};
}

std::string FileName(const std::string& path) { return std::string(pathtext::NameOf(path, kSeparators)); }

std::string FileNameWithoutExtension(const std::string& path) {
  const std::string_view name = pathtext::NameOf(path, kSeparators);
  return std::string(name.substr(0, pathtext::ExtensionStart(name, kSeparators)));
}

std::string Extension(const std::string& path) { return std::string(pathtext::ExtensionOf(path, kSeparators)); }

std::string ParentPath(const std::string& path) { return std::string(pathtext::ParentOf(path, kSeparators)); }

}  // namespace halvo::filesystem
