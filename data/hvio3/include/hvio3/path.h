// Paths as text. Nothing here touches the file system or fails, and everything is thread-safe.
//
// Both '/' and '\' separate. A path has a device when a ':' comes before any separator: "res:a/b", and also "C:\a".
// A function that gives a view gives a part of its argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "hvio3/export.h"

namespace halvo::hvio3 {

// Devices

/// {device, rest}, without the colon between them; {"", path} when there is no device.
HVIO3_API std::pair<std::string_view, std::string_view> SplitDevice(std::string_view path);
HVIO3_API std::string_view GetDeviceName(std::string_view path);

/// Both "name:/x" and "name://x" give "/x".
HVIO3_API std::string_view GetPathWithoutDevice(std::string_view path);

// Components. Here a ':' ends a component too, and a directory keeps its closing separator.

/// For "a/b/c.txt" these give "a/b/", "c.txt" and "a/".
HVIO3_API std::string_view GetDirName(std::string_view path);
HVIO3_API std::string_view GetFileName(std::string_view path);
HVIO3_API std::string_view GetParentDirName(std::string_view path);

/// Whether the text is a bare name, without separator or colon.
HVIO3_API bool IsFileSpec(const char* text);

/// "/x" and "name:/x" are full; "x" and "name:x" are relative.
HVIO3_API bool IsFullPath(std::string_view path);
HVIO3_API bool IsRelativePath(std::string_view path);

// Extensions. An extension includes its dot. A dot that begins the whole path begins no extension.

HVIO3_API std::string_view GetFileExtension(std::string_view path);
HVIO3_API std::string_view RemoveFileExtension(std::string_view path);
HVIO3_API std::string ReplaceFileExtension(std::string_view path, std::string_view extension);
HVIO3_API bool MatchFileExtension(std::string_view path, std::string_view extension, bool ignore_case);

/// A dot after a wildcard does not count, and a name like ".cfg" gives "".
HVIO3_API std::string_view GetFileNameWithoutExtension(std::string_view path);

/// The path with `extension` + ".hvasset" for its extension; a meta file's own path stays as it is.
HVIO3_API std::string GetMetaFileName(std::string_view path, std::string_view extension);

/// The path with `extension` for its last extension, be that ".hvasset" or another.
HVIO3_API std::string GetMetaOutputFileName(std::string_view path, std::string_view extension);

// Joining and normalising

/// Drops one closing separator of either kind.
HVIO3_API std::string_view RemoveBackslash(std::string_view path);
HVIO3_API std::string& RemoveBackslashInplace(std::string& path);

/// Turns every '/' into '\'.
HVIO3_API std::string ToNativePath(std::string_view path);
HVIO3_API std::string& ToNativePathInplace(std::string& path);

/// Joins with '/'. When `more` has a device it replaces the path ("res:a" becomes "res:/a"); when it starts with a
/// separator it replaces all but the path's device. `more` must not point into the string that is changed.
HVIO3_API std::string AppendPath(std::string_view path, std::string_view more);
HVIO3_API std::string& AppendPathInplace(std::string& path, std::string_view more);

/// Separates with '/' and resolves "//", "/./" and "/../", never above a root. A closing "/", "/." or "/.." stays, and
/// so does a "/../" after a name that ends in a dot. The path ends at a NUL.
HVIO3_API std::string FormatPath(std::string_view path);
HVIO3_API std::string& FormatPathInplace(std::string& path);

/// The way from the directory `from` to `to`: "../../d" from "a/b/c" to "a/d".
HVIO3_API std::string GetRelativeDir(std::string_view from, std::string_view to);

// Encodings. A wide string holds one UTF-16 unit an element.

/// The length of a text that runs to its terminator.
inline constexpr std::uint64_t kTerminated = UINT64_MAX;

/// Malformed sequences are dropped.
HVIO3_API std::wstring ToUtf16(const char* text, std::uint64_t length = kTerminated);

/// An unpaired surrogate is encoded like any other unit.
HVIO3_API std::string ToUtf8(const wchar_t* text, std::uint64_t length = kTerminated);

}  // namespace halvo::hvio3
