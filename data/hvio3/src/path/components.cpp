// Taking paths apart.
#include <algorithm>

#include "hvio3/path.h"
#include "pathtext/pathtext.h"

namespace halvo::hvio3 {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

/// A device's colon ends a component too, where the header says so; extensions know only the slashes.
constexpr std::string_view kSeparatorsAndColon = "/\\:";
constexpr std::string_view kMetaExtension = ".hvasset";

// Bytes outside A to Z pass unchanged, so the parts of a multi-byte UTF-8 character are compared
// exactly.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// A colon marks a device only if no slash comes before it: "pak:a/b" splits into "pak" and "a/b",
// while "a/b:c" has no device and comes back whole as the second part.
std::pair<std::string_view, std::string_view> SplitDevice(std::string_view path) {
  const std::size_t colon = path.find_first_of(kSeparatorsAndColon);
  if (colon == kNone || path[colon] != ':') return {path.substr(0, 0), path};
  return {path.substr(0, colon), path.substr(colon + 1)};
}

std::string_view GetDeviceName(std::string_view path) { return SplitDevice(path).first; }

std::string_view GetPathWithoutDevice(std::string_view path) {
  std::string_view rest = SplitDevice(path).second;
  const bool had_device = rest.size() != path.size();
  if (had_device && (rest.starts_with("//") || rest.starts_with("\\\\"))) rest.remove_prefix(1);
  return rest;
}

std::string_view GetDirName(std::string_view path) { return pathtext::DirectoryOf(path, kSeparatorsAndColon); }

std::string_view GetFileName(std::string_view path) { return pathtext::NameOf(path, kSeparatorsAndColon); }

std::string_view GetParentDirName(std::string_view path) {
  const std::string_view directory = GetDirName(path);
  // The closing separator goes first, or the same directory would come back: "a/b/c.txt" gives
  // "a/b/", then "a/".
  return directory.empty() ? directory : GetDirName(directory.substr(0, directory.size() - 1));
}

bool IsFileSpec(const char* text) { return GetDirName(text).empty(); }

// "/a" and "pak:/a" are full paths, but "pak:a" is relative in spite of its device.
bool IsFullPath(std::string_view path) {
  const auto [device, rest] = SplitDevice(path);
  return pathtext::StartsWithSeparator(device.empty() ? path : rest);
}

bool IsRelativePath(std::string_view path) { return !IsFullPath(path); }

std::string_view RemoveFileExtension(std::string_view path) {
  const std::size_t dot = pathtext::ExtensionStart(path);
  // A dot at the very start does not begin an extension, so ".config" stays whole.
  return dot != kNone && dot != 0 ? path.substr(0, dot) : path;
}

// The extension includes its dot. It is defined as what RemoveFileExtension cuts off, so the two
// results together make up the path.
std::string_view GetFileExtension(std::string_view path) { return path.substr(RemoveFileExtension(path).size()); }

std::string ReplaceFileExtension(std::string_view path, std::string_view extension) {
  return std::string(RemoveFileExtension(path)).append(extension);
}

bool MatchFileExtension(std::string_view path, std::string_view extension, bool ignore_case) {
  const std::string_view actual = GetFileExtension(path);
  return ignore_case ? std::ranges::equal(actual, extension, {}, LowerAscii, LowerAscii) : actual == extension;
}

// "data.v1*.bin" gives "data", while "*.bin" has no dot before its wildcard and comes back whole.
std::string_view GetFileNameWithoutExtension(std::string_view path) {
  const std::string_view name = GetFileName(path);
  // The last dot before the first wildcard; without one the name stays whole.
  return name.substr(0, pathtext::ExtensionStart(name.substr(0, name.find_first_of("*?"))));
}

// "a.png" with ".tex" gives "a.tex.hvasset". A path that already has the meta extension, in any
// case, comes back unchanged, so applying this twice does no harm.
std::string GetMetaFileName(std::string_view path, std::string_view extension) {
  if (MatchFileExtension(path, kMetaExtension, true)) return std::string(path);
  return ReplaceFileExtension(path, extension).append(kMetaExtension);
}

std::string GetMetaOutputFileName(std::string_view path, std::string_view extension) {
  return ReplaceFileExtension(path, extension);
}

}  // namespace halvo::hvio3
