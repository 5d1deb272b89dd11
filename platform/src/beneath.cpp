#include "platform/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "platform/descriptor.h"
#include "platform/paths.h"

using namespace halvo::platform;

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewDirectoryMode = 0777;
/// The kernel asks to try again when a rename elsewhere raced with the resolution.
constexpr int kKernelAttempts = 8;

constinit std::atomic<bool> kernel_allowed = true;
constinit std::atomic<bool> kernel_lacks_it = false;

using Components = std::vector<std::string>;

std::optional<Components> Split(const wchar_t* relative) {
  const std::string host = HostPath(std::wstring_view(relative));
  if (host.empty() || host.front() == '/') return std::nullopt;
  Components parts;
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t slash = std::min(host.find('/', start), host.size());
    std::string part = host.substr(start, slash - start);
    if (part == "." || part == "..") return std::nullopt;
    if (!part.empty()) parts.push_back(std::move(part));
    start = slash + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::string Join(const Components& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += (i == 0 ? "" : "/") + parts[i];
  return path;
}

/// A descriptor, or -1 with errno set; nothing when the kernel cannot, or may not, resolve beneath a directory.
std::optional<int> OpenByKernel(int root, const std::string& path, int flags, mode_t mode) {
  if (!kernel_allowed || kernel_lacks_it) return std::nullopt;
  open_how how = {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < kKernelAttempts; ++attempt) {
    const long result = syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
    if (result >= 0) return static_cast<int>(result);
    if (errno == ENOSYS) {
      kernel_lacks_it = true;
      return std::nullopt;
    }
    if (errno == EPERM) return std::nullopt;  // Some sandboxes forbid the call; the walk meets any true refusal too.
    if (errno != EAGAIN && errno != EINTR) break;
  }
  return -1;
}

/// One component of a directory that is opened, never through a link.
Descriptor Step(int directory, const std::string& name, int flags) {
  return Descriptor(TEMP_FAILURE_RETRY(openat(directory, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC)));
}

/// The directory of the first `count` components, opened for use with the calls that end in "at".
Descriptor OpenDirectory(int root, const Components& parts, std::size_t count) {
  constexpr int kFlags = O_PATH | O_DIRECTORY;
  if (count == 0) return Descriptor(fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (const auto opened = OpenByKernel(root, Join(parts, count), kFlags, 0)) return Descriptor(*opened);
  Descriptor directory = Step(root, parts[0], kFlags);
  for (std::size_t i = 1; i < count && directory; ++i) directory = Step(directory.Get(), parts[i], kFlags);
  return directory;
}

struct Target {
  Descriptor root, parent;
  std::string name;
};

/// The folder, and the parent of the last component opened beneath it. Sets the last error when it fails.
std::optional<Target> Find(const wchar_t* root, const Components& parts) {
  Target target;
  target.root = Descriptor(TEMP_FAILURE_RETRY(open(HostPath(root).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
  if (target.root) target.parent = OpenDirectory(target.root.Get(), parts, parts.size() - 1);
  if (!target.parent) {
    SetLastError(ErrorFromErrno());
    return std::nullopt;
  }
  target.name = parts.back();
  return target;
}

/// Removes an entry of a directory, and what lies below it when it is a directory itself. Gives errno's value.
int RemoveEntry(int parent, const char* name) {
  struct stat status;
  if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return unlinkat(parent, name, 0) == 0 ? 0 : errno;

  const int opened = TEMP_FAILURE_RETRY(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (opened < 0) return errno;
  DIR* const listing = fdopendir(opened);  // It owns the descriptor from here on.
  if (!listing) {
    const int error = errno;
    close(opened);
    return error;
  }
  int error = 0;
  while (error == 0) {
    errno = 0;
    const dirent* const entry = readdir(listing);
    if (!entry) {
      error = errno;
      break;
    }
    const std::string_view entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") error = RemoveEntry(opened, entry->d_name);
  }
  closedir(listing);
  if (error != 0) return error;
  return unlinkat(parent, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

namespace halvo::platform {

BOOL DeleteFileBeneath(const wchar_t* root, const wchar_t* relative) {
  const auto parts = Split(relative);
  if (!parts) return Fail(ERROR_BAD_PATHNAME);
  const auto target = Find(root, *parts);
  if (!target) return FALSE;
  return unlinkat(target->parent.Get(), target->name.c_str(), 0) == 0 ? TRUE : FailFromErrno();
}

BOOL RemoveTreeBeneath(const wchar_t* root, const wchar_t* relative) {
  const auto parts = Split(relative);
  if (!parts) return Fail(ERROR_BAD_PATHNAME);
  const auto target = Find(root, *parts);
  if (!target) return FALSE;
  errno = RemoveEntry(target->parent.Get(), target->name.c_str());
  return errno == 0 ? TRUE : FailFromErrno();
}

int CreateDirectoriesBeneath(const wchar_t* root, const wchar_t* relative) {
  const auto fail = [](DWORD code) { return Fail(code, static_cast<int>(code)); };
  const auto parts = Split(relative);
  if (!parts) return fail(ERROR_BAD_PATHNAME);
  const Descriptor top(TEMP_FAILURE_RETRY(open(HostPath(root).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
  if (!top) return fail(ErrorFromErrno());

  bool made = false;
  Descriptor directory(fcntl(top.Get(), F_DUPFD_CLOEXEC, 0));
  for (std::size_t i = 0; i < parts->size() && directory; ++i) {
    if (mkdirat(directory.Get(), (*parts)[i].c_str(), kNewDirectoryMode) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      return fail(ErrorFromErrno());
    }
    // From the folder again, so that a link that the kernel resolves may lead anywhere below it.
    directory = OpenDirectory(top.Get(), *parts, i + 1);
  }
  if (!directory) return fail(ErrorFromErrno());
  return made ? ERROR_SUCCESS : fail(ERROR_ALREADY_EXISTS);
}

int OpenForWritingBeneath(const wchar_t* root, const wchar_t* relative, bool truncate) {
  const int flags = O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0);
  const auto parts = Split(relative);
  if (!parts) return Fail(ERROR_BAD_PATHNAME, -1);
  const auto target = Find(root, *parts);
  if (!target) return -1;
  // The kernel resolves the whole path, which lets a link at its end lead to a file that is also below the folder.
  const auto by_kernel = OpenByKernel(target->root.Get(), Join(*parts, parts->size()), flags, kNewFileMode);
  const int number = by_kernel ? *by_kernel
                               : TEMP_FAILURE_RETRY(openat(target->parent.Get(), target->name.c_str(),
                                                           flags | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
  if (number < 0) return FailFromErrno(-1);
  struct stat status;
  if (fstat(number, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(number);
    return Fail(ERROR_ACCESS_DENIED, -1);
  }
  return number;
}

void AllowKernelResolution(bool allowed) { kernel_allowed = allowed; }

}  // namespace halvo::platform
