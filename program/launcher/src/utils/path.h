// Paths of the operating system, as UTF-8 texts. Results use '\' only. Nothing here touches the disk, and only the
// canonical and relative forms look at the working directory. (Virtual paths follow filesystem::MakeStandard instead.)
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvo::utils {

// Normalising

/// Turns '/' into '\' and drops one trailing separator, unless it is the whole text. Null counts as empty.
std::string NormalizeDirectory(const char* path);
std::string NormalizeDirectory(std::string path);

/// Assigns, and turns '/' into '\'.
void AssignPath(std::string& target, std::string_view source);

// Splitting. Only '\' separates here, so normalise first.

/// Where the last component starts. A trailing '\' is a component of its own.
std::size_t FileNamePosition(std::string_view path);
std::string FileName(std::string_view path);
/// From the last '.' on, even if that lies in a directory's name.
std::string Extension(std::string_view path);
/// "C:\dir" for "C:\dir\app.exe", and "C:" for "C:\app.exe".
std::string ParentPath(std::string_view path);

/// Up to and including the first ':'; empty without one.
std::string RootName(std::string_view path);
/// The index of the separator that follows the drive or "\\server", or that starts the path; npos without one.
std::size_t RootDirectoryPosition(std::string_view path);
/// "\" or "".
std::string RootDirectory(std::string_view path);
bool HasRootDirectory(std::string_view path);
/// Needs both a drive and a root directory: "\x", "C:x" and "\\server\x" are not absolute.
bool IsAbsolutePath(std::string_view path);

/// A cursor over the components of a text that it does not own. Both '\' and ':' end a component, and a separator that
/// follows another is the component "\": "C:\a" reads "C", "\", "a".
class PathIterator {
 public:
  explicit PathIterator(std::string_view path) : path_(path) {}

  bool AtEnd() const { return position_ == path_.size(); }
  /// Empty at the end.
  std::string operator*() const;
  /// Both stay where they are when there is nowhere to go.
  PathIterator& operator++();
  PathIterator& operator--();

 private:
  std::string_view path_;
  std::size_t position_ = 0;
};

// Joining

/// Puts a '\' between the two, but takes a right side such as ".txt" for an extension and glues it on.
std::string JoinPath(std::string_view left, std::string_view right);
/// As `JoinPath`, for a right side that is a name below `directory` even when it starts with a dot.
std::string JoinBelow(std::string_view directory, std::string_view name);

/// `JoinPath` with the normalised text, in place.
void AppendPath(std::string& path, const char* text);
/// `JoinPath` of both normalised, in place in a NUL-terminated array. False, with nothing changed, if it does not fit.
[[nodiscard]] bool AppendPath(std::span<char> path, const char* text);
/// Writes the `JoinPath` of both normalised and gives the output; null, with nothing written, if it does not fit.
[[nodiscard]] char* JoinPathInto(std::span<char> output, const char* base, const char* text);

// Canonical and relative forms

/// The absolute form without ".", ".." and spare separators; a drive's root comes out as "C:". Whatever is not
/// absolute, "\x" too, is taken to lie below the working directory.
std::string CanonicalPath(std::string_view path);

/// The way from `base` to `target`, empty if they are the same; letter case is ignored in all but the drive. False,
/// with the output untouched, when they lie on different drives.
bool ComputeRelativePath(std::string_view base, std::string_view target, std::string& output);

/// What follows `directory` in `path`, both canonical; nothing unless the path is that directory or lies below it.
std::optional<std::string_view> PartBelow(std::string_view directory, std::string_view path);

/// The canonical form. A relative path that stays inside the working directory stays relative to it.
std::string RelativeToWorkingDirectory(std::string_view path);

// Comparing, without regard to the case of ASCII letters

bool EqualsNoCase(std::string_view left, std::string_view right);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace halvo::utils
