// Changing files below a folder without being led astray by a link that someone else made. The folder's own path is
// trusted, and followed. Below it each component is opened through a descriptor of the one before, so that nothing
// can be swapped in between, and a link on the way is followed only when it belongs to the user, to root or to the
// owner of the folder that holds it, as the kernel's rule for protected links has it: a link of any other user is
// refused. A followed link may lead anywhere, also outside the folder. The last component of a removal is never
// followed: a link is removed as a link, and a removal of a tree never follows a link inside it. A folder that
// `RefuseChangesIn` names is refused wherever a walk meets it. Reading needs none of this, and may follow links
// anywhere.
//
// `relative` is a path below the folder, with either slash; an empty one, one with a drive, a leading separator, "."
// or "..", fails with ERROR_BAD_PATHNAME. A refused link or folder fails with ERROR_ACCESS_DENIED, and
// `LastRefusal` says why. All calls are thread-safe and set the last error as the other calls of this layer do.
#pragma once

#include <string>

#include "platform/descriptor.h"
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

/// The directory at a path in the host's form, walked from "/" by the rules above and made where it is missing when
/// `make` is set; for the calls that end in "at". Empty on failure, with errno set.
PLATFORM_API Descriptor OpenFolderForChanges(const char* host_path, bool make);

/// Why the last call of this thread above failed on a link or a folder that it refused, in the host's words; empty
/// when it refused none.
PLATFORM_API std::string LastRefusal();

/// From now on, no call above changes anything in the directory at `folder`, nor passes through it; `why` is said in
/// `LastRefusal`. The folder is known by its identity, not by its path, so no other path or link leads into it
/// either; a link at `folder` names the folder that it leads to. False when there is no directory there.
PLATFORM_API BOOL RefuseChangesIn(const wchar_t* folder, const std::string& why);

/// Whether the kernel's resolution may be used, which is the default; without it every call takes the walk that a
/// kernel too old for it gets. For tests of that walk.
PLATFORM_API void AllowKernelResolution(bool allowed);

}  // namespace halvo::platform
