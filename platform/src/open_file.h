#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

namespace halvo::platform {

/// Whether an open descriptor is a directory's, which Windows would not have opened. Sets errno if so.
inline bool RefuseDirectory(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  errno = EISDIR;
  return true;
}

/// The host's `open` for files only.
inline int OpenFile(const wchar_t* path, int host_flags) {
  constexpr mode_t kNewFileMode = 0666;
  const int descriptor = TEMP_FAILURE_RETRY(open(HostPath(path).c_str(), host_flags | O_CLOEXEC, kNewFileMode));
  if (descriptor < 0 || !RefuseDirectory(descriptor)) return descriptor;
  close(descriptor);
  return -1;
}

}  // namespace halvo::platform
