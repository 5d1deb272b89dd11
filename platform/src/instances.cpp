// The instances share one small file. It holds the last id given out, and each live process locks the byte of its own
// id. The kernel drops a dead process's locks, so counting locks is right whichever way a process ended.

#include "platform/instances.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace halvo::platform {
namespace {

constexpr off_t kMutexByte = 0;
constexpr off_t kFirstIdByte = 2;  // Not next to the mutex: one process's adjacent locks would merge.
constexpr off_t kEndOfIdBytes = kFirstIdByte + (off_t{1} << 32);

struct flock Range(short type, off_t begin, off_t end) {
  return {.l_type = type, .l_whence = SEEK_SET, .l_start = begin, .l_len = end - begin, .l_pid = 0};
}

bool SetLock(const Descriptor& file, short type, off_t byte) {
  const struct flock range = Range(type, byte, byte + 1);
  return TEMP_FAILURE_RETRY(fcntl(file.Get(), F_SETLKW, &range)) == 0;
}

/// The kernel names any one lock in a range, so look again on both sides of it.
std::uint32_t CountOthers(const Descriptor& file, off_t begin = kFirstIdByte, off_t end = kEndOfIdBytes) {
  struct flock range = Range(F_WRLCK, begin, end);
  if (begin >= end || fcntl(file.Get(), F_GETLK, &range) != 0 || range.l_type == F_UNLCK) return 0;
  const off_t range_end = range.l_len == 0 ? end : range.l_start + range.l_len;
  return 1 + CountOthers(file, begin, range.l_start) + CountOthers(file, range_end, end);
}

std::string PathFor(std::string_view name) {
  std::string file_name = "halvo-" + std::to_string(geteuid()) + '-' + std::string(name);
  std::replace_if(
      file_name.begin(), file_name.end(), [](char c) { return c == '/' || c == '\\'; }, '-');
  return "/dev/shm/" + file_name;
}

/// Opens the file and takes its mutex.
Descriptor OpenAndLock(const std::string& path) {
  for (;;) {
    Descriptor file(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    struct stat status = {};
    const bool is_ours = file && fstat(file.Get(), &status) == 0 && status.st_uid == geteuid();
    if (!is_ours || !SetLock(file, F_WRLCK, kMutexByte) || fstat(file.Get(), &status) != 0) return Descriptor();
    if (status.st_nlink > 0) return file;
    // The last instance left, and removed the file, while we waited.
  }
}

}  // namespace

InstanceSlot::InstanceSlot(std::string_view name) : path_(PathFor(name)) {
  Descriptor file = OpenAndLock(path_);
  if (!file) return;

  std::uint32_t id = 0;
  if (CountOthers(file) > 0) {
    if (pread(file.Get(), &id, sizeof id, 0) != sizeof id) return;
    ++id;
  }
  if (pwrite(file.Get(), &id, sizeof id, 0) != sizeof id || !SetLock(file, F_WRLCK, kFirstIdByte + id)) return;

  SetLock(file, F_UNLCK, kMutexByte);
  file_ = std::move(file);
  id_ = id;
}

InstanceSlot::~InstanceSlot() {
  if (file_ && SetLock(file_, F_WRLCK, kMutexByte) && CountOthers(file_) == 0) unlink(path_.c_str());
}

std::uint32_t InstanceSlot::Count() const { return 1 + (file_ ? CountOthers(file_) : 0); }

}  // namespace halvo::platform
