#include "posix/partial_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/beneath.h"
#include "platform/process.h"

namespace KitwellVeyra {
namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kMode = 0600;

/// Exclusive creation refuses whatever is at the name, a link included, and never follows it. What is there is
/// another process's leftover or someone's trap: either way it goes, as a name, and the creation is tried once more.
int CreateExclusively(int folder, const std::string& name) {
  int descriptor = openat(folder, name.c_str(), kCreateFlags, kMode);
  if (descriptor < 0 && errno == EEXIST && unlinkat(folder, name.c_str(), 0) == 0)
    descriptor = openat(folder, name.c_str(), kCreateFlags, kMode);
  return descriptor;
}

}  // namespace

PartialFile::PartialFile(const std::string& destination) {
  const std::filesystem::path path(destination);
  name_ = path.filename();
  partial_name_ = name_ + '.' + std::to_string(GetCurrentProcessId()) + ".part";
  folder_ = halvo::platform::OpenFolderForChanges(path.parent_path().c_str(), true);
  if (!folder_) {
    refusal_ = halvo::platform::LastRefusal();
    failed_ = true;
    return;
  }
  descriptor_ = CreateExclusively(folder_.Get(), partial_name_);
  struct stat status;
  if (descriptor_ < 0 || fstat(descriptor_, &status) != 0) {
    failed_ = true;
    return;
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
}

PartialFile::~PartialFile() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!committed_ && IsStillOurs()) unlinkat(folder_.Get(), partial_name_.c_str(), 0);
}

bool PartialFile::Append(std::string_view data) {
  while (IsGood() && !data.empty()) {
    const ssize_t written = write(descriptor_, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return failed_ = true, false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return IsGood();
}

bool PartialFile::Commit() {
  if (!IsGood()) return false;
  const bool closed = close(descriptor_) == 0;
  descriptor_ = -1;
  // Someone who may write into the folder could have put something else at the name since it was made.
  committed_ =
      closed && IsStillOurs() && renameat(folder_.Get(), partial_name_.c_str(), folder_.Get(), name_.c_str()) == 0;
  return committed_;
}

bool PartialFile::IsStillOurs() const {
  struct stat status;
  return inode_ != 0 && folder_ && fstatat(folder_.Get(), partial_name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode) && status.st_dev == device_ && status.st_ino == inode_;
}

}  // namespace KitwellVeyra
