// Paths. The host's file system appears as the one drive Z:, so "/home/me" is "Z:\home\me". Thread-safe, though the
// current directory is the whole process's. A Windows call that fails gives 0 or FALSE and sets the last error.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace halvo::platform {

/// The host's form of "Z:\x", "Z:/x", "\x", "/x" or a relative path. A path on another drive, or with a NUL in it,
/// names nothing: it gives "", which every call of the host refuses.
PLATFORM_API std::string HostPath(std::string_view path);
PLATFORM_API std::string HostPath(std::wstring_view path);

/// The engine's form of a host path: backslashes, and the drive if the path is absolute.
PLATFORM_API std::string WindowsPath(std::string_view host_path);

}  // namespace halvo::platform

/// Gives the length written; for a buffer that is too small, the size needed with the terminator; 0 on failure.
PLATFORM_API DWORD GetCurrentDirectoryW(DWORD capacity, wchar_t* buffer);
PLATFORM_API BOOL SetCurrentDirectoryW(const wchar_t* path);

/// The last component; a trailing separator belongs to it.
PLATFORM_API const wchar_t* PathFindFileNameW(const wchar_t* path);

/// The last dot of the last component, or the terminator when there is none.
PLATFORM_API const wchar_t* PathFindExtensionW(const wchar_t* path);

/// Joins `more` to `path`, a buffer of MAX_PATH elements, with one backslash. Fails when the result does not fit.
PLATFORM_API BOOL PathAppendW(wchar_t* path, const wchar_t* more);

/// Whether the path starts with neither a separator nor a drive.
PLATFORM_API BOOL PathIsRelativeW(const wchar_t* path);

namespace halvo::platform {
/// The elements of a buffer for `PathCanonicalizeW`. The host's paths are not bound by MAX_PATH.
inline constexpr DWORD kLongPath = 2048;
}  // namespace halvo::platform

/// Resolves "." and ".." without looking at any file, joins the rest with single backslashes, and gives a path that
/// starts with a separator its drive. ".." stops at the root, and an empty result is the root. Fails when the result
/// does not fit into kLongPath elements.
PLATFORM_API BOOL PathCanonicalizeW(wchar_t* buffer, const wchar_t* path);

inline constexpr int CSIDL_LOCAL_APPDATA = 28;

/// Fills a buffer of MAX_PATH elements. The one known folder is $XDG_DATA_HOME, or ~/.local/share; it is never made.
PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND owner, wchar_t* path, int folder, BOOL create);
