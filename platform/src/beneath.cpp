#include "platform/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "failure.h"
#include "platform/ownership.h"
#include "platform/paths.h"

using namespace halvo::platform;

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewDirectoryMode = 0777;
/// The kernel asks to try again when a rename elsewhere raced with the resolution.
constexpr int kKernelAttempts = 8;
/// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
constexpr int kPathFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

constinit std::atomic<bool> kernel_allowed = true;
constinit std::atomic<bool> kernel_lacks_it = false;
thread_local std::string refusal;

/// The folders that nothing may change, by device and inode, with the reason for each.
struct RefusedFolders {
  std::mutex mutex;
  std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>> folders;
  std::atomic<bool> any = false;

  static RefusedFolders& Instance() {
    static RefusedFolders instance;
    return instance;
  }

  std::optional<std::string> Why(const struct stat& status) {
    if (!any) return std::nullopt;
    const std::lock_guard lock(mutex);
    for (const auto& [identity, why] : folders) {
      if (identity == std::pair(status.st_dev, status.st_ino)) return why;
    }
    return std::nullopt;
  }
};

/// Fails with EACCES and the reason.
template <class Result>
Result Refuse(std::string why, Result result) {
  refusal = std::move(why);
  errno = EACCES;
  return result;
}

using Components = std::vector<std::string>;

Components SplitHost(std::string_view host) {
  Components parts;
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t slash = std::min(host.find('/', start), host.size());
    if (slash > start) parts.emplace_back(host.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::optional<Components> Split(const wchar_t* relative) {
  const std::string host = HostPath(std::wstring_view(relative));
  if (host.empty() || host.front() == '/') return std::nullopt;
  Components parts = SplitHost(host);
  for (const std::string& part : parts) {
    if (part == "." || part == "..") return std::nullopt;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::string Join(const Components& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += (i == 0 ? "" : "/") + parts[i];
  return path;
}

/// The path that a descriptor was reached by, for messages.
std::string PathOf(int descriptor) {
  char path[PATH_MAX];
  const ssize_t size = readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), path, sizeof path);
  return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : "?";
}

std::string Below(int folder, const std::string& name) {
  std::string path = PathOf(folder);
  return path + (path.ends_with('/') ? "" : "/") + name;
}

bool Status(int descriptor, struct stat& status) { return fstat(descriptor, &status) == 0; }

/// Whether another user than the owner may add, remove or rename entries of a folder, or change a file: the world
/// may write, or a group that is not the user's own.
bool OthersMayWrite(const struct stat& status) {
  return (status.st_mode & S_IWOTH) != 0 || ((status.st_mode & S_IWGRP) != 0 && status.st_gid != getegid());
}

/// A descriptor, or -1 with errno set; nothing when the kernel cannot, or may not, resolve without links.
std::optional<int> OpenByKernel(int root, const std::string& path, int flags, mode_t mode) {
  if (!kernel_allowed || kernel_lacks_it || RefusedFolders::Instance().any) return std::nullopt;
  open_how how = {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < kKernelAttempts; ++attempt) {
    const long result = syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
    if (result >= 0) return static_cast<int>(result);
    if (errno == ENOSYS) {
      kernel_lacks_it = true;
      return std::nullopt;
    }
    // Some sandboxes forbid the call, and a link on the way is for the walk to judge.
    if (errno == EPERM || errno == ELOOP || errno == EXDEV) return std::nullopt;
    if (errno != EAGAIN && errno != EINTR) break;
  }
  return -1;
}

/// What a walk asks of each entry that it meets: `folder` holds `entry`, which is `name` there and may be a link.
/// Gives false, with errno set, to stop the walk.
using Judge = std::function<bool(int folder, const struct stat& folder_status, const std::string& name,
                                 const struct stat& entry, bool last)>;

/// Follows paths one component at a time through descriptors, asking its judge about each entry.
class Walk {
 public:
  explicit Walk(Judge judge) : judge_(std::move(judge)) {}

  /// The directory that `path` leads to from `start`; an absolute path starts at "/". Empty with errno set.
  Descriptor Directories(const Descriptor& start, std::string_view path) {
    Descriptor folder(path.starts_with('/') ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                            : fcntl(start.Get(), F_DUPFD_CLOEXEC, 0));
    for (const std::string& part : SplitHost(path)) {
      if (!folder || part == ".") continue;
      folder = Enter(folder, part, false);
    }
    return folder;
  }

  /// The directory `name` of `folder`, through a link where the judge allows it.
  Descriptor Enter(const Descriptor& folder, const std::string& name, bool last) {
    if (name == "..") return Descriptor(openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat entry;
    Descriptor opened = Look(folder, name, entry, last);
    if (!opened) return opened;
    if (S_ISDIR(entry.st_mode)) return opened;
    if (!S_ISLNK(entry.st_mode)) return errno = ENOTDIR, Descriptor();
    if (OnProc(folder)) return Descriptor(openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const auto target = Target(opened);
    return target ? Directories(folder, *target) : Descriptor();
  }

  /// Opens `name` of `folder` without following it and asks the judge. Empty with errno set.
  Descriptor Look(const Descriptor& folder, const std::string& name, struct stat& entry, bool last) {
    Descriptor opened(openat(folder.Get(), name.c_str(), kPathFlags));
    struct stat folder_status;
    if (!opened || !Status(opened.Get(), entry) || !Status(folder.Get(), folder_status)) return Descriptor();
    if (!judge_(folder.Get(), folder_status, name, entry, last)) return Descriptor();
    return opened;
  }

  /// The text of a link that `opened` holds, counted against the limit.
  std::optional<std::string> Target(const Descriptor& opened) {
    if (--links_left_ < 0) return errno = ELOOP, std::nullopt;
    std::string text(PATH_MAX, '\0');
    const ssize_t size = readlinkat(opened.Get(), "", text.data(), text.size());
    if (size < 0) return std::nullopt;
    if (static_cast<std::size_t>(size) >= text.size()) return errno = ENAMETOOLONG, std::nullopt;
    text.resize(static_cast<std::size_t>(size));
    return text;
  }

  /// The kernel's own links, such as those of /proc/self/fd, name no path; the kernel follows them.
  static bool OnProc(const Descriptor& folder) {
    struct statfs system;
    return fstatfs(folder.Get(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
  }

 private:
  Judge judge_;
  int links_left_ = kMaxLinks;
};

/// The rule for changes: a link is followed when it is the user's, root's, or its folder owner's; a refused folder
/// is not entered.
bool MayChange(int folder, const struct stat& folder_status, const std::string& name, const struct stat& entry, bool) {
  if (S_ISDIR(entry.st_mode)) {
    if (auto why = RefusedFolders::Instance().Why(entry)) return Refuse(Below(folder, name) + ": " + *why, false);
    return true;
  }
  if (!S_ISLNK(entry.st_mode)) return true;
  const uid_t owner = entry.st_uid;
  if (owner == geteuid() || owner == 0 || owner == folder_status.st_uid) return true;
  return Refuse("the link " + Below(folder, name) + " belongs to user " + std::to_string(owner) +
                    ", who is neither this user, root nor the owner of its folder, and is not followed",
                false);
}

Walk Changes() { return Walk(MayChange); }

Descriptor WalkFromTheTop(const std::string& host_path, bool make);

/// The folder of a path given whole, which is trusted and followed, unless there are folders that nothing may change:
/// then it is walked from the top, lest it lie inside one.
Descriptor OpenRoot(const wchar_t* root) {
  const std::string path = HostPath(root);
  if (RefusedFolders::Instance().any && path.starts_with('/')) return WalkFromTheTop(path, false);
  Descriptor folder(TEMP_FAILURE_RETRY(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
  struct stat status;
  if (!folder || !Status(folder.Get(), status)) return Descriptor();
  if (auto why = RefusedFolders::Instance().Why(status))
    return Refuse(PathOf(folder.Get()) + ": " + *why, Descriptor());
  return folder;
}

/// The directory of the first `count` components.
Descriptor OpenDirectory(Walk& walk, const Descriptor& root, const Components& parts, std::size_t count) {
  constexpr int kFlags = O_PATH | O_DIRECTORY;
  if (count == 0) return Descriptor(fcntl(root.Get(), F_DUPFD_CLOEXEC, 0));
  if (const auto opened = OpenByKernel(root.Get(), Join(parts, count), kFlags, 0)) return Descriptor(*opened);
  Descriptor directory(fcntl(root.Get(), F_DUPFD_CLOEXEC, 0));
  for (std::size_t i = 0; i < count && directory; ++i) directory = walk.Enter(directory, parts[i], false);
  return directory;
}

struct Target {
  Descriptor root, parent;
  std::string name;
};

/// The folder, and the parent of the last component opened beneath it. Sets the last error when it fails.
std::optional<Target> Find(Walk& walk, const wchar_t* root, const Components& parts) {
  Target target;
  target.root = OpenRoot(root);
  if (target.root) target.parent = OpenDirectory(walk, target.root, parts, parts.size() - 1);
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
  if (auto why = RefusedFolders::Instance().Why(status)) return Refuse(Below(parent, name) + ": " + *why, EACCES);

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

/// Opens the file `name` of `folder`; a final link is followed by the rule, and its own target's folders as well.
int OpenFile(Walk& walk, Descriptor folder, std::string name, int flags) {
  for (;;) {
    const int number =
        TEMP_FAILURE_RETRY(openat(folder.Get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (number >= 0 || errno != ELOOP) return number;
    struct stat entry;
    const Descriptor link = walk.Look(folder, name, entry, true);
    if (!link) return -1;
    if (!S_ISLNK(entry.st_mode)) continue;  // Replaced in between: open it again.
    if (Walk::OnProc(folder)) return TEMP_FAILURE_RETRY(openat(folder.Get(), name.c_str(), flags | O_CLOEXEC));
    const auto target = walk.Target(link);
    if (!target) return -1;
    const std::size_t slash = target->rfind('/');
    std::string last = slash == std::string::npos ? *target : target->substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return errno = EISDIR, -1;
    folder = walk.Directories(folder, slash == std::string::npos ? "" : std::string_view(*target).substr(0, slash + 1));
    if (!folder) return -1;
    name = std::move(last);
  }
}

Descriptor WalkFromTheTop(const std::string& host_path, bool make) {
  Descriptor directory(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  Walk walk = Changes();
  for (const std::string& part : SplitHost(host_path)) {
    if (!directory) break;
    if (part == ".") continue;
    if (make && part != ".." && mkdirat(directory.Get(), part.c_str(), kNewDirectoryMode) != 0 && errno != EEXIST)
      return Descriptor();
    directory = walk.Enter(directory, part, false);
  }
  return directory;
}

/// Clears the reason of an earlier refusal when a call begins.
void Begin() { refusal.clear(); }

}  // namespace

namespace halvo::platform {

BOOL DeleteFileBeneath(const wchar_t* root, const wchar_t* relative) {
  Begin();
  const auto parts = Split(relative);
  if (!parts) return Fail(ERROR_BAD_PATHNAME);
  Walk walk = Changes();
  const auto target = Find(walk, root, *parts);
  if (!target) return FALSE;
  return unlinkat(target->parent.Get(), target->name.c_str(), 0) == 0 ? TRUE : FailFromErrno();
}

BOOL RemoveTreeBeneath(const wchar_t* root, const wchar_t* relative) {
  Begin();
  const auto parts = Split(relative);
  if (!parts) return Fail(ERROR_BAD_PATHNAME);
  Walk walk = Changes();
  const auto target = Find(walk, root, *parts);
  if (!target) return FALSE;
  errno = RemoveEntry(target->parent.Get(), target->name.c_str());
  return errno == 0 ? TRUE : FailFromErrno();
}

int CreateDirectoriesBeneath(const wchar_t* root, const wchar_t* relative) {
  Begin();
  const auto fail = [](DWORD code) { return Fail(code, static_cast<int>(code)); };
  const auto parts = Split(relative);
  if (!parts) return fail(ERROR_BAD_PATHNAME);
  Descriptor directory = OpenRoot(root);
  if (!directory) return fail(ErrorFromErrno());

  Walk walk = Changes();
  bool made = false;
  for (std::size_t i = 0; i < parts->size() && directory; ++i) {
    if (mkdirat(directory.Get(), (*parts)[i].c_str(), kNewDirectoryMode) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      return fail(ErrorFromErrno());
    }
    directory = walk.Enter(directory, (*parts)[i], i + 1 == parts->size());
  }
  if (!directory) return fail(ErrorFromErrno());
  return made ? ERROR_SUCCESS : fail(ERROR_ALREADY_EXISTS);
}

int OpenForWritingBeneath(const wchar_t* root, const wchar_t* relative, bool truncate) {
  Begin();
  const int flags = O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0);
  const auto parts = Split(relative);
  if (!parts) return Fail(ERROR_BAD_PATHNAME, -1);
  Walk walk = Changes();
  auto target = Find(walk, root, *parts);
  if (!target) return -1;
  const int number = OpenFile(walk, std::move(target->parent), target->name, flags);
  if (number < 0) return FailFromErrno(-1);
  struct stat status;
  if (fstat(number, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(number);
    return Fail(ERROR_ACCESS_DENIED, -1);
  }
  return number;
}

Descriptor OpenFolderForChanges(const char* host_path, bool make) {
  Begin();
  if (!host_path || *host_path != '/') return errno = EINVAL, Descriptor();
  return WalkFromTheTop(host_path, make);
}

std::string LastRefusal() { return refusal; }

BOOL RefuseChangesIn(const wchar_t* folder, const std::string& why) {
  struct stat status;
  if (stat(HostPath(folder).c_str(), &status) != 0) return FailFromErrno();
  if (!S_ISDIR(status.st_mode)) return Fail(ERROR_PATH_NOT_FOUND);
  RefusedFolders& refused = RefusedFolders::Instance();
  const std::lock_guard lock(refused.mutex);
  refused.folders.push_back({{status.st_dev, status.st_ino}, why});
  refused.any = true;
  return TRUE;
}

void AllowKernelResolution(bool allowed) { kernel_allowed = allowed; }

std::optional<std::string> WhyNotOwnFolder(const wchar_t* folder) {
  const std::string path = HostPath(std::wstring_view(folder));
  const Descriptor opened(TEMP_FAILURE_RETRY(open(path.c_str(), kPathFlags)));
  struct stat status;
  if (!opened || !Status(opened.Get(), status)) return path + ": " + std::strerror(errno);
  if (S_ISLNK(status.st_mode)) return path + " is a link";
  if (!S_ISDIR(status.st_mode)) return path + " is not a folder";
  if (status.st_uid != geteuid()) return path + " belongs to user " + std::to_string(status.st_uid);
  if (OthersMayWrite(status)) return path + " may be written by other users";
  return std::nullopt;
}

std::optional<std::string> WhyOthersCouldHaveMade(const wchar_t* top, const wchar_t* relative) {
  const Descriptor root(TEMP_FAILURE_RETRY(open(HostPath(top).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
  struct stat top_status;
  if (!root || !Status(root.Get(), top_status)) return HostPath(top) + ": " + std::strerror(errno);
  const auto parts = Split(relative);
  if (!parts) return HostPath(relative) + ": not a path below " + HostPath(top);

  std::string why;
  const auto trusted = [&](uid_t owner) { return owner == geteuid() || owner == 0 || owner == top_status.st_uid; };
  Walk walk(
      [&](int folder, const struct stat& folder_status, const std::string& name, const struct stat& entry, bool last) {
        const std::string path = Below(folder, name);
        if (!trusted(entry.st_uid)) {
          why = path + " belongs to user " + std::to_string(entry.st_uid) +
                ", who is neither this user, root nor the owner of the game folder";
        } else if (OthersMayWrite(folder_status) && (folder_status.st_mode & S_ISVTX) == 0) {
          why = PathOf(folder) + " may be written by other users, who could put something else at " + path;
        } else if (last && !S_ISLNK(entry.st_mode) && OthersMayWrite(entry)) {
          why = path + " may be written by other users";
        } else {
          return true;
        }
        return errno = EACCES, false;
      });

  // Each component is the last one when the path ends there, and so is each of a final link's target.
  Descriptor folder(fcntl(root.Get(), F_DUPFD_CLOEXEC, 0));
  for (std::size_t i = 0; i + 1 < parts->size() && folder; ++i) folder = walk.Enter(folder, (*parts)[i], false);
  std::string name = parts->back();
  for (int links = 0; folder && links <= kMaxLinks; ++links) {
    struct stat entry;
    const Descriptor opened = walk.Look(folder, name, entry, true);
    if (!opened) break;
    if (!S_ISLNK(entry.st_mode)) return std::nullopt;
    const auto target = walk.Target(opened);
    if (!target) break;
    const std::size_t slash = target->rfind('/');
    name = slash == std::string::npos ? *target : target->substr(slash + 1);
    if (name.empty()) name = ".";
    folder = walk.Directories(folder, slash == std::string::npos ? "" : std::string_view(*target).substr(0, slash + 1));
  }
  if (!why.empty()) return why;
  return Below(root.Get(), HostPath(relative)) + ": " + std::strerror(errno);
}

}  // namespace halvo::platform
