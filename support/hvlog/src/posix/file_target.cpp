/*
 * Creates log files and appends text to the newest, and writes text to a standard stream. CreateIn
 * opens the new file before it touches the current one, so a folder that cannot be used leaves the
 * earlier log running.
 */
#include "posix/file_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/descriptor.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/time.h"

namespace halvo::log {
namespace {

namespace fs = std::filesystem;

/// Sorts by time, and differs between processes that start together.
std::string NewFileName() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d_%u.log", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, GetCurrentProcessId());
  return name;
}

}  // namespace

bool FileTarget::CreateIn(const char* directory) {
  std::error_code error;
  const fs::path folder = fs::absolute(platform::HostPath(directory), error);
  if (!error) fs::create_directories(folder, error);
  if (error) return false;

  const fs::path path = (folder / NewFileName()).lexically_normal();
  // It goes with every crash report, which is the user's alone, and a planted link must not lead it elsewhere.
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (file < 0) return false;

  const std::lock_guard lock(mutex_);
  // Append takes no lock, so a later file is put behind the same descriptor number, which stays
  // valid throughout. The spare descriptor closes with `replacement`.
  if (descriptor_ < 0) {
    descriptor_ = file;
  } else if (const platform::Descriptor replacement(file); dup3(file, descriptor_, O_CLOEXEC) < 0) {
    return false;
  }
  // The newest path goes in front and the older ones stay, so a pointer that Path gave out earlier
  // still holds.
  paths_.push_front(platform::WindowsPath(path.native()));
  return true;
}

const char* FileTarget::Path() const {
  const std::lock_guard lock(mutex_);
  return paths_.front().c_str();
}

bool FileTarget::Append(std::string_view text) const {
  const int descriptor = descriptor_;
  return descriptor >= 0 && platform::WriteAll(descriptor, text);
}

// The lock keeps texts from different threads from mixing.
void StandardStreamTarget::Put(std::string_view text) {
  const std::lock_guard lock(mutex_);
  platform::WriteAll(stream_, text);
}

}  // namespace halvo::log
