// Changing files below a folder without ever acting outside it through a link. The folder's own path is trusted, and
// followed; what lies below it is resolved beneath it by the kernel where it can (so a link that stays below the
// folder still leads somewhere), and otherwise one component at a time without following any link. The last
// component of a removal is never followed: a link is removed as a link. Reading needs none of this, and may follow
// links anywhere.
//
// `relative` is a path below the folder, with either slash; an empty one, one with a drive, a leading separator, "."
// or "..", fails with ERROR_BAD_PATHNAME. A path that would leave the folder through a link fails as well. All calls
// are thread-safe and set the last error as the other calls of this layer do.
#pragma once

#include "platform/types.h"

namespace halvo::platform {

/// Removes a file or a link; a directory is refused.
PLATFORM_API BOOL DeleteFileBeneath(const wchar_t* root, const wchar_t* relative);

/// Removes a file, a link, or a directory with everything below it, never following a link inside it.
PLATFORM_API BOOL RemoveTreeBeneath(const wchar_t* root, const wchar_t* relative);

/// Makes a directory and those that lead to it, and gives an error code as `SHCreateDirectoryExW` does:
/// ERROR_ALREADY_EXISTS when there was nothing to make.
PLATFORM_API int CreateDirectoriesBeneath(const wchar_t* root, const wchar_t* relative);

/// Opens a file for writing as `_wsopen` does, making it with mode 0666 less the umask when it is missing; `truncate`
/// empties one that exists. -1 on failure; a directory is refused.
PLATFORM_API int OpenForWritingBeneath(const wchar_t* root, const wchar_t* relative, bool truncate);

/// Whether the kernel's resolution may be used, which is the default; without it every call takes the walk that a
/// kernel too old for it gets. For tests of that walk.
PLATFORM_API void AllowKernelResolution(bool allowed);

}  // namespace halvo::platform
