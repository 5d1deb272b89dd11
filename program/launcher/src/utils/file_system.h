// Files and directories of the operating system. Paths are UTF-8 of any length, with either separator. Thread-safe.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime.h"

namespace halvo::utils {

/// Whether the path starts with neither a drive nor a separator.
bool IsRelativePath(const char* path);

/// True for a file and for a directory.
bool PathExists(const char* path);
inline bool PathExists(const std::string& path) { return PathExists(path.c_str()); }

bool IsDirectory(const char* path);
inline bool IsDirectory(const std::string& path) { return IsDirectory(path.c_str()); }

/// Gives 0, or -1 on failure.
int StatFile(const char* path, struct _stat64i32* status);

/// Makes a directory, whose path starts with its drive, and those that lead to it. True if it is there afterwards.
bool MakeDirectories(const std::string& path);

/// Appends the full paths of the entries whose names start with no dot. False when the directory cannot be read.
bool ListDirectory(const std::string& directory, std::vector<std::string>& paths);

/// False keeps the walk out of a directory; for a file it ends the walk.
using WalkCallback = bool (*)(const char* full_path, const char* path_below_base, const char* name, bool is_directory,
                              void* user_value);

/// Reports the entries of `base`/`sub` that match `pattern`; a directory that does not match is not entered either.
/// Gives their number, with every "." and ".." counted too, or -1 when the callback ended the walk.
int WalkDirectory(const char* base, const char* sub, WalkCallback callback, void* user_value, bool recursive,
                  const char* pattern);
int WalkDirectory(const char* base, WalkCallback callback, void* user_value, bool recursive, const char* pattern);

using TreeCallback = void (*)(const wchar_t* directory, const wchar_t* file_name);

/// Reports every file of a tree, except below directories whose path holds `exclusion`. Every path holds "".
void WalkDirectoryTree(const wchar_t* directory, TreeCallback callback, const wchar_t* exclusion);

}  // namespace halvo::utils
