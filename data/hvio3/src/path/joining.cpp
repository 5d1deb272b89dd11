// Joining and normalising paths.
#include <algorithm>

#include "hvio3/path.h"
#include "pathtext/pathtext.h"

namespace halvo::hvio3 {
namespace {

using pathtext::EndsWithSeparator;
using pathtext::IsSeparator;
using pathtext::StartsWithSeparator;

constexpr std::size_t kNone = std::string_view::npos;

/// Resolves "//", "/./" and "/../" in a path that has no device and no backslash. This is FormatPath's own rule, not
/// pathtext::ResolveDots: a closing "/..", a "../" at the start and a name that ends in a dot all stay.
std::string Simplify(std::string_view rest) {
  std::string done;
  done.reserve(rest.size());
  while (!rest.empty()) {
    if (rest.starts_with("//")) {
      rest.remove_prefix(1);
    } else if (rest.starts_with("/./")) {
      rest.remove_prefix(2);
    } else if (rest.starts_with("/../") && !done.ends_with('.')) {
      // The closing slash stays to follow what came before the removed name, unless nothing did.
      const std::size_t previous_slash = done.rfind('/');
      const bool removes_first_name = !done.empty() && previous_slash == kNone;
      rest.remove_prefix(removes_first_name ? 4 : 3);
      done.resize(previous_slash == kNone ? 0 : previous_slash);
    } else {
      done += rest.front();
      rest.remove_prefix(1);
    }
  }
  return done;
}

/// The length of the whole components that both paths begin with, and of the separator after them.
std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
  const auto ends_component = [](std::string_view path, std::size_t i) {
    return i == path.size() || IsSeparator(path[i]);
  };
  std::size_t common = 0;
  for (std::size_t i = 0; i <= std::min(a.size(), b.size()); ++i) {
    if (ends_component(a, i) && ends_component(b, i)) {
      common = i + 1;
    } else if (i == a.size() || i == b.size() || a[i] != b[i]) {
      break;
    }
  }
  return common;
}

}  // namespace

std::string_view RemoveBackslash(std::string_view path) {
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  return path;
}

std::string& RemoveBackslashInplace(std::string& path) { return path.erase(RemoveBackslash(path).size()); }

std::string ToNativePath(std::string_view path) {
  std::string native(path);
  ToNativePathInplace(native);
  return native;
}

std::string& ToNativePathInplace(std::string& path) {
  std::ranges::replace(path, '/', '\\');
  return path;
}

std::string AppendPath(std::string_view path, std::string_view more) {
  std::string joined(path);
  AppendPathInplace(joined, more);
  return joined;
}

std::string& AppendPathInplace(std::string& path, std::string_view more) {
  const auto [device, rest] = SplitDevice(more);
  if (!device.empty()) {
    path.assign(device).append(StartsWithSeparator(rest) ? ":" : ":/");
  } else if (StartsWithSeparator(rest)) {
    const std::size_t own_device = GetDeviceName(path).size();
    path.resize(own_device == 0 ? 0 : own_device + 1);
  } else if (!path.empty() && !EndsWithSeparator(path)) {
    path += '/';
  }
  return path.append(rest);
}

std::string FormatPath(std::string_view path) {
  std::string formatted(path);
  FormatPathInplace(formatted);
  return formatted;
}

std::string& FormatPathInplace(std::string& path) {
  path.resize(std::min(path.find('\0'), path.size()));
  std::ranges::replace(path, '\\', '/');
  const std::string_view body = GetPathWithoutDevice(path);
  return path.replace(path.size() - body.size(), body.size(), Simplify(body));
}

std::string GetRelativeDir(std::string_view from, std::string_view to) {
  const std::size_t common = CommonPrefixLength(from, to);
  from.remove_prefix(std::min(common, from.size()));
  to.remove_prefix(std::min(common, to.size()));

  std::string way;
  while (!from.empty()) {
    if (!pathtext::TakeFirst(from).empty()) way += "../";
  }
  AppendPathInplace(way, to);
  return way;
}

}  // namespace halvo::hvio3
