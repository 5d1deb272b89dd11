// Paths as C strings, which are never null. Nothing here touches the file system or fails, and everything is
// thread-safe.
//
// A function without a comment follows its namesake in hvio3/path.h. The others differ from it, and callers rely on
// how.
#pragma once

#include <string>

#include "hvio2/export.h"

namespace halvo::hvio {

// Joining and normalising

/// Puts a '/' between the two unless either has a separator there, so "" and "x" give "/x". It knows no devices.
HVIO2_API std::string AppendPath(const char* path, const char* more);
HVIO2_API std::string& AppendPath(std::string& path, const char* more);

/// `path` seen from the directory of the file `base`. A physical path comes back as it is.
HVIO2_API std::string CombinePath(const char* base, const char* path);

/// Keeps a pair of separators at the start.
HVIO2_API std::string FormatPath(const char* path);

/// The way to the directory of `path` from the directory of `base`: "../c/" for "a/c/x.txt" and "a/b/y.txt".
HVIO2_API std::string GetRelativeDir(const char* path, const char* base);

HVIO2_API std::string& RemoveBackslash(std::string& path);
HVIO2_API std::string ToNativePath(const char* path);
HVIO2_API std::string ToNativePath(const std::string& path);

// Taking paths apart

/// A separator must follow the colon: "res:a" has no device name.
HVIO2_API std::string GetDeviceName(const char* path);
/// Points into `path`.
HVIO2_API const char* GetPathWithoutDevice(const char* path);

HVIO2_API std::string GetDirName(const char* path);
HVIO2_API std::string GetParentDirName(const char* path);
HVIO2_API std::string GetFileName(const char* path);
/// A name without a dot gives "".
HVIO2_API std::string GetFileNameWithoutExtension(const char* path);

HVIO2_API std::string GetFileExtension(const char* path);
HVIO2_API std::string RemoveFileExtension(const char* path);
HVIO2_API std::string ReplaceFileExtension(const char* path, const char* extension);
/// Always ignores case. A null extension matches nothing.
HVIO2_API bool MatchFileExtension(const char* path, const char* extension);

HVIO2_API std::string GetMetaFileName(const char* path, const char* extension);
/// A meta file also loses its asset's extension: "b.tga.hvasset" and ".dds" give "b.dds".
HVIO2_API std::string GetMetaOutputFileName(const char* path, const char* extension);

HVIO2_API bool IsFileSpec(const char* path);
/// What hvio3 calls a full path.
HVIO2_API bool IsPhysicalPath(const char* path);
HVIO2_API bool IsRelativePath(const char* path);

// Encodings. What is malformed becomes U+FFFD.

HVIO2_API std::wstring ToUtf16Path(const char* path);
HVIO2_API std::wstring ToUtf16Path(const std::string& path);
HVIO2_API std::string ToUtf8Path(const wchar_t* path);
HVIO2_API std::string ToUtf8Path(const std::wstring& path);

}  // namespace halvo::hvio
