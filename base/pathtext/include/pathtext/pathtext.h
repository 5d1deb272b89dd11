// Paths as text: the separators, the last component and its extension, and the components one by one. Every
// library's own path functions stand on these and add their own rules (devices, drives, closing separators) on top.
// Nothing here touches the file system, fails or keeps state; every call is thread-safe. A view that a function gives
// is a part of its argument.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace halvo::pathtext {

inline constexpr std::size_t kNone = std::string_view::npos;

/// The characters that end a component, unless a caller's rule names others (only '\', or '\' and ':').
inline constexpr std::string_view kSlashes = "/\\";

/// For units of any width; the separators are ASCII.
template <class Char>
constexpr bool IsSeparator(Char c, std::string_view separators = kSlashes) {
  for (const char separator : separators) {
    if (static_cast<char32_t>(c) == static_cast<unsigned char>(separator)) return true;
  }
  return false;
}

constexpr bool StartsWithSeparator(std::string_view path, std::string_view separators = kSlashes) {
  return !path.empty() && IsSeparator(path.front(), separators);
}

constexpr bool EndsWithSeparator(std::string_view path, std::string_view separators = kSlashes) {
  return !path.empty() && IsSeparator(path.back(), separators);
}

namespace detail {

template <class Char>
constexpr std::size_t LastSeparator(std::basic_string_view<Char> path, std::string_view separators) {
  for (std::size_t i = path.size(); i-- > 0;) {
    if (IsSeparator(path[i], separators)) return i;
  }
  return kNone;
}

template <class Char>
constexpr std::size_t ExtensionStart(std::basic_string_view<Char> path, std::string_view separators) {
  for (std::size_t i = path.size(); i-- > 0 && !IsSeparator(path[i], separators);) {
    if (path[i] == Char{'.'}) return i;
  }
  return kNone;
}

template <class Char>
constexpr std::basic_string_view<Char> TakeFirst(std::basic_string_view<Char>& path, std::string_view separators) {
  std::size_t end = 0;
  while (end != path.size() && !IsSeparator(path[end], separators)) ++end;
  const std::basic_string_view<Char> first = path.substr(0, end);
  path.remove_prefix(end == path.size() ? end : end + 1);
  return first;
}

template <class Char>
constexpr std::optional<std::basic_string<Char>> ResolveDots(std::basic_string_view<Char> path, Char joiner,
                                                             bool may_climb_out, std::string_view separators) {
  constexpr Char kDot[] = {'.', '.'};
  const std::basic_string_view<Char> here(kDot, 1), up(kDot, 2);
  std::basic_string<Char> resolved;
  resolved.reserve(path.size());
  while (!path.empty()) {
    const std::basic_string_view<Char> component = TakeFirst(path, separators);
    if (component == up) {
      if (resolved.empty() && !may_climb_out) return std::nullopt;
      const std::size_t last = resolved.rfind(joiner);
      resolved.erase(last == kNone ? 0 : last);
    } else if (!component.empty() && component != here) {
      if (!resolved.empty()) resolved += joiner;
      resolved += component;
    }
  }
  return resolved;
}

}  // namespace detail

// The last component

/// Where the last separator stands; kNone without one.
constexpr std::size_t LastSeparator(std::string_view path, std::string_view separators = kSlashes) {
  return detail::LastSeparator(path, separators);
}

/// Where the last component starts: after the last separator, or at 0.
constexpr std::size_t NameStart(std::string_view path, std::string_view separators = kSlashes) {
  return LastSeparator(path, separators) + 1;  // kNone + 1 is 0.
}

/// "c.txt" of "a/b/c.txt"; "" of "a/b/"; the whole path without a separator.
constexpr std::string_view NameOf(std::string_view path, std::string_view separators = kSlashes) {
  return path.substr(NameStart(path, separators));
}

/// "a/b/" of "a/b/c.txt", with the closing separator; "" without a separator.
constexpr std::string_view DirectoryOf(std::string_view path, std::string_view separators = kSlashes) {
  return path.substr(0, NameStart(path, separators));
}

/// "a/b" of "a/b/c.txt", without the closing separator; "" without a separator, and also for "/c.txt".
constexpr std::string_view ParentOf(std::string_view path, std::string_view separators = kSlashes) {
  const std::size_t last = LastSeparator(path, separators);
  return path.substr(0, last == kNone ? 0 : last);
}

/// Where the extension of the last component starts: at its last dot, which may be its first character ("a/.cfg").
/// kNone when the last component holds no dot.
constexpr std::size_t ExtensionStart(std::string_view path, std::string_view separators = kSlashes) {
  return detail::ExtensionStart(path, separators);
}
constexpr std::size_t ExtensionStart(std::wstring_view path, std::string_view separators = kSlashes) {
  return detail::ExtensionStart(path, separators);
}

/// ".txt" of "a/b.c.txt", with its dot; "" when the last component holds no dot.
constexpr std::string_view ExtensionOf(std::string_view path, std::string_view separators = kSlashes) {
  return path.substr(std::min(ExtensionStart(path, separators), path.size()));
}

// Components

/// Takes the text before the first separator off `path`, and that separator with it; the whole of `path` when it has
/// none. Two separators in a row give an empty component between them.
constexpr std::string_view TakeFirst(std::string_view& path, std::string_view separators = kSlashes) {
  return detail::TakeFirst(path, separators);
}

/// What a ".." does that would climb above the path's start.
enum class Above {
  kFail,  ///< The path names nothing.
  kStay,  ///< It is dropped: the start is a root.
};

/// The components of `path`, without empty ones and ".", each ".." having removed the one before it, joined with
/// `joiner`. Gives nothing for a path that climbs out of its start when `above` says so.
inline std::optional<std::string> ResolveDots(std::string_view path, char joiner, Above above,
                                              std::string_view separators = kSlashes) {
  return detail::ResolveDots(path, joiner, above == Above::kStay, separators);
}
inline std::optional<std::wstring> ResolveDots(std::wstring_view path, wchar_t joiner, Above above,
                                               std::string_view separators = kSlashes) {
  return detail::ResolveDots(path, joiner, above == Above::kStay, separators);
}

}  // namespace halvo::pathtext
