#include "utils/path.h"

#include <algorithm>
#include <vector>

#include "pathtext/pathtext.h"
#include "utils/directories.h"

namespace halvo::utils {
namespace {

// The launcher's paths follow Windows' rules on top of pathtext: only the backslash separates, a colon also ends a
// component where a function says so, a closing backslash is a component of its own, and a network prefix is a root.

constexpr std::size_t kNone = std::string_view::npos;
constexpr char kSeparator[] = "\\";
constexpr char kComponentEnds[] = "\\:";

bool LooksLikeExtension(std::string_view text) {
  return text.size() >= 2 && text[0] == '.' && text[1] != '\\' && text[1] != '.';
}

std::string Concatenate(std::string_view left, std::string_view right, bool separate) {
  if (left.empty()) return std::string(right);
  if (right.empty()) return std::string(left);
  std::string joined(left);
  if (separate && left != kSeparator && right[0] != '\\') joined += kSeparator;
  AssignPath(joined, joined.append(right));
  return joined;
}

/// The names that follow the drive of a path that has one.
std::vector<std::string> NamesBelowRoot(std::string_view path) {
  std::vector<std::string> names;
  for (PathIterator at(path.substr(RootName(path).size())); !at.AtEnd(); ++at) {
    if (std::string name = *at; name != kSeparator) names.push_back(std::move(name));
  }
  return names;
}

char LowerAscii(char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter; }

}  // namespace

std::string NormalizeDirectory(const char* path) { return NormalizeDirectory(std::string(path ? path : "")); }

std::string NormalizeDirectory(std::string path) {
  std::ranges::replace(path, '/', '\\');
  if (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

void AssignPath(std::string& target, std::string_view source) {
  target = source;
  std::ranges::replace(target, '/', '\\');
}

std::size_t FileNamePosition(std::string_view path) {
  if (path == "\\\\") return 0;
  if (path.ends_with('\\')) return path.size() - 1;
  // The last backslash, and only without one the last colon: the name of a\b:c is b:c.
  std::size_t last = pathtext::LastSeparator(path, kSeparator);
  if (last == kNone) last = pathtext::LastSeparator(path, ":");
  const bool ends_network_prefix = last == 1 && path[0] == '\\';
  return last == kNone || ends_network_prefix ? 0 : last + 1;
}

std::string FileName(std::string_view path) { return std::string(path.substr(FileNamePosition(path))); }

std::string Extension(std::string_view path) {
  // No separator ends the search, so a dot in a directory's name counts as well.
  return NormalizeDirectory(std::string(pathtext::ExtensionOf(path, "")));
}

std::string ParentPath(std::string_view path) {
  const std::size_t root = RootDirectoryPosition(path);
  std::size_t end = FileNamePosition(path);
  while (end > 0 && end - 1 != root && path[end - 1] == '\\') --end;
  return NormalizeDirectory(std::string(path.substr(0, end)));
}

std::string RootName(std::string_view path) {
  const std::size_t colon = path.find(':');
  return colon == kNone ? "" : NormalizeDirectory(std::string(path.substr(0, colon + 1)));
}

std::size_t RootDirectoryPosition(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 2;
  if (path == "\\\\") return kNone;
  if (path.size() > 3 && path.starts_with("\\\\") && path[2] != '\\') return path.find('\\', 2);
  return path.starts_with('\\') ? 0 : kNone;
}

std::string RootDirectory(std::string_view path) { return HasRootDirectory(path) ? kSeparator : ""; }

bool HasRootDirectory(std::string_view path) { return RootDirectoryPosition(path) != kNone; }

bool IsAbsolutePath(std::string_view path) { return !RootName(path).empty() && HasRootDirectory(path); }

std::string PathIterator::operator*() const {
  if (AtEnd()) return "";
  const std::string_view rest = path_.substr(position_);
  const std::string_view component = rest.substr(0, rest.find_first_of(kComponentEnds));
  return component.empty() ? kSeparator : NormalizeDirectory(std::string(component));
}

PathIterator& PathIterator::operator++() {
  const std::size_t end = path_.find_first_of(kComponentEnds, position_);
  position_ = end == kNone ? path_.size() : end + 1;
  return *this;
}

PathIterator& PathIterator::operator--() {
  const std::size_t previous_end = position_ < 2 ? kNone : path_.find_last_of(kComponentEnds, position_ - 2);
  position_ = previous_end == kNone ? 0 : previous_end + 1;
  return *this;
}

std::string JoinPath(std::string_view left, std::string_view right) {
  return Concatenate(left, right, !LooksLikeExtension(right));
}

std::string JoinBelow(std::string_view directory, std::string_view name) { return Concatenate(directory, name, true); }

void AppendPath(std::string& path, const char* text) { path = JoinPath(path, NormalizeDirectory(text)); }

bool AppendPath(std::span<char> path, const char* text) { return JoinPathInto(path, path.data(), text) != nullptr; }

char* JoinPathInto(std::span<char> output, const char* base, const char* text) {
  const std::string joined = JoinPath(NormalizeDirectory(base), NormalizeDirectory(text));
  if (joined.size() >= output.size()) return nullptr;
  *std::ranges::copy(joined, output.begin()).out = '\0';
  return output.data();
}

std::string CanonicalPath(std::string_view path) {
  std::string full;
  AssignPath(full, path);
  // "C:" is what normalising makes of a drive's root, and what this function gives for one.
  const bool is_drive = full.size() == 2 && full[1] == ':';
  if (!is_drive && !IsAbsolutePath(full)) full = JoinBelow(WorkingDirectoryOrEmpty(), full);

  const std::string root = RootName(full);
  const std::string_view below_root = std::string_view(full).substr(root.size());
  const std::string names = *pathtext::ResolveDots(below_root, '\\', pathtext::Above::kStay, kComponentEnds);
  return names.empty() ? root : JoinBelow(root, names);
}

bool ComputeRelativePath(std::string_view base, std::string_view target, std::string& output) {
  const std::string from = CanonicalPath(base), to = CanonicalPath(target);
  if (RootName(from) != RootName(to)) return false;

  const std::vector<std::string> from_names = NamesBelowRoot(from), to_names = NamesBelowRoot(to);
  auto [up, down] = std::ranges::mismatch(from_names, to_names, EqualsNoCase);
  output.clear();
  for (; up != from_names.end(); ++up) output = JoinBelow(output, "..");
  for (; down != to_names.end(); ++down) output = JoinBelow(output, *down);
  return true;
}

std::optional<std::string_view> PartBelow(std::string_view directory, std::string_view path) {
  if (!path.starts_with(directory)) return std::nullopt;
  path.remove_prefix(directory.size());
  if (path.empty()) return path;
  if (path.starts_with('\\')) return path.substr(1);
  return std::nullopt;
}

std::string RelativeToWorkingDirectory(std::string_view path) {
  const std::string canonical = CanonicalPath(path);
  if (IsAbsolutePath(path)) return canonical;
  return std::string(PartBelow(WorkingDirectoryOrEmpty(), canonical).value_or(canonical));
}

bool EqualsNoCase(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right, {}, LowerAscii, LowerAscii);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace halvo::utils
