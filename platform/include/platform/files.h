// Files and directories by path and by handle. A call that fails sets the last error; all are thread-safe.
//
// Links are followed, except by the calls that remove. Nothing is locked: share modes are accepted and have no effect.
#pragma once

#include <cstddef>

#include "platform/time.h"
#include "platform/types.h"

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);

// Attributes

inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

PLATFORM_API DWORD GetFileAttributesW(const wchar_t* path);

// Searches

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  wchar_t cFileName[MAX_PATH];
};

/// Finds the entries that match the last component of `pattern`, in which '*' and '?' are wildcards: "." and ".."
/// included, sorted by name. Left out are names that hold a backslash, links to nothing, and links to a directory that
/// the pattern itself passes through, so that a walk always ends. INVALID_HANDLE_VALUE when nothing matches.
PLATFORM_API HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* found);
PLATFORM_API BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
PLATFORM_API BOOL FindClose(HANDLE search);

// Making and removing

PLATFORM_API BOOL CreateDirectoryW(const wchar_t* path, void* security);

/// Makes a directory and those that lead to it, and gives an error code: ERROR_BAD_PATHNAME for a relative path,
/// ERROR_ALREADY_EXISTS when there was nothing to make.
PLATFORM_API int SHCreateDirectoryExW(HWND owner, const wchar_t* path, const void* security);

PLATFORM_API BOOL DeleteFileW(const wchar_t* path);

inline constexpr UINT FO_DELETE = 3;
inline constexpr WORD FOF_NO_UI = 0x614;

struct SHFILEOPSTRUCTW {
  UINT wFunc;            ///< FO_DELETE is the one operation.
  const wchar_t* pFrom;  ///< Terminated paths of files or trees, without wildcards, and one more terminator.
  WORD fFlags;
};

/// Gives 0, or an error code.
PLATFORM_API int SHFileOperationW(SHFILEOPSTRUCTW* operation);

// Handles

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD OPEN_EXISTING = 3;

/// Opens an existing file for reading. INVALID_HANDLE_VALUE for a directory, and for any other access or disposition.
PLATFORM_API HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share_mode, void* security, DWORD disposition,
                                DWORD flags, HANDLE template_file);
PLATFORM_API BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);

/// Any of the three may be null. The host keeps no creation time, so the last change of status stands in for it.
PLATFORM_API BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);

/// Closes a file or a mapping.
PLATFORM_API BOOL CloseHandle(HANDLE handle);

// Mappings

inline constexpr DWORD PAGE_READONLY = 2;
inline constexpr DWORD FILE_MAP_READ = 4;

/// A read-only, unnamed mapping of the whole file, which may be closed afterwards. Null for an empty file.
PLATFORM_API HANDLE CreateFileMappingW(HANDLE file, void* security, DWORD protection, DWORD size_high, DWORD size_low,
                                       const wchar_t* name);

/// A view of the whole mapping: the offset and the size have to be 0. It outlives the mapping's handle.
PLATFORM_API void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T size);
PLATFORM_API BOOL UnmapViewOfFile(const void* view);

namespace halvo::platform {

/// Copies from a view of a file that may have been cut short since it was mapped, which Windows does not allow but this
/// system does. Gives the number of bytes copied: it stops at the first page that the file no longer reaches, where a
/// plain copy would end the process. Any thread.
PLATFORM_API std::size_t CopyFromView(char* to, const char* from, std::size_t size);

}  // namespace halvo::platform
