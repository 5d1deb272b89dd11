/*
 * Normalizes, compares and takes apart paths with backslashes. The checks and `MakeRelative` rest
 * on `MakeStandard`, which refuses certain characters and leaves the resolving to
 * `io::ResolveRelativePath`. The functions for names, extensions and parents only cut the string
 * as it stands, so they expect a path that already uses backslashes.
 */
#include "hvfilesystem/path.h"

#include <algorithm>

#include "hvio/opener.h"

namespace halvo::filesystem {
namespace {

constexpr char kSeparator = '\\';

bool IsRefused(char byte) {
  return byte == '\t' || byte == '\n' || byte == '\r' || byte == '"' || byte == '\'' || byte == '<' || byte == '>';
}

/// The first component of a standard path, and the path without it.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path) {
  const std::size_t separator = path.find(kSeparator);
  if (separator == std::string_view::npos) return {path, {}};
  return {path.substr(0, separator), path.substr(separator + 1)};
}

}  // namespace

bool IsValid(const std::string& path) { return MakeStandard(path).first; }

bool IsStandard(const std::string& path) {
  const auto [valid, standard] = MakeStandard(path);
  return valid && standard == path;
}

std::pair<bool, std::string> MakeStandard(const std::string& path) {
  // A refused path gives false and an empty string.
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
  // Whole components are compared, so "ab" and "abc" share nothing. From "a\b\c" to "a\d" the
  // common "a" is dropped, which leaves "b\c" and "d" and gives "..\..\d". Equal paths give an
  // empty way.
  while (!up.empty() && SplitFirst(up).first == SplitFirst(down).first) {
    up = SplitFirst(up).second;
    down = SplitFirst(down).second;
  }
  std::string way;
  for (; !up.empty(); up = SplitFirst(up).second) way += "..\\";
  return {true, way.append(down)};
}

std::string FileName(const std::string& path) {
  const std::size_t separator = path.rfind(kSeparator);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FileNameWithoutExtension(const std::string& path) {
  const std::string name = FileName(path);
  // Without a dot `rfind` gives `npos` and the whole name is kept. "a.tar.gz" loses only ".gz".
  return name.substr(0, name.rfind('.'));
}

std::string Extension(const std::string& path) {
  const std::string name = FileName(path);
  // The dot belongs to the result. `min` turns `npos` into the size, so a name without a dot gives
  // an empty string, where `substr` would otherwise throw. A dot in a folder name does not count,
  // as in "a.b\c".
  return name.substr(std::min(name.rfind('.'), name.size()));
}

std::string ParentPath(const std::string& path) {
  const std::size_t separator = path.rfind(kSeparator);
  return separator == std::string::npos ? "" : path.substr(0, separator);
}

}  // namespace halvo::filesystem
