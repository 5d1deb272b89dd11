#include "posix/file_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "hvlogbase/log.h"
#include "platform/descriptor.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/time.h"

namespace halvo::log {
namespace {

namespace fs = std::filesystem;

constexpr char kExtension[] = ".log";

/// Sorts by time, and differs between processes that start together. Without the extension.
std::string NewFileStem() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d_%u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, GetCurrentProcessId());
  return name;
}

/// What took a name, in a few words for the log.
std::string WhatIsAt(const fs::path& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return "something that has gone since";
  const char* kind = S_ISLNK(status.st_mode)   ? "a link"
                     : S_ISREG(status.st_mode) ? "a file"
                     : S_ISDIR(status.st_mode) ? "a directory"
                                               : "a special file";
  return std::string(kind) + " of user " + std::to_string(status.st_uid);
}

struct NewFile {
  int descriptor = -1;
  fs::path path;
  int error = 0;
  /// For the log, when the name that the file should have had was taken.
  std::string note;
};

/// The log goes with every crash report, which is the user's alone. So it is always a new file that only the user may
/// read, never one that was there before: whoever can write into the folder could have made that one, or a link.
/// When the name is taken, a name that nobody can guess is taken instead.
NewFile CreateNewFile(int opened_folder, const fs::path& folder) {
  const std::string stem = NewFileStem();
  NewFile file;
  file.path = folder / (stem + kExtension);
  file.descriptor = openat(opened_folder, file.path.filename().c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  file.error = errno;
  if (file.descriptor >= 0 || errno != EEXIST) return file;

  const fs::path taken = std::exchange(file.path, {});
  std::string unguessable = (folder / (stem + "-XXXXXX" + kExtension)).native();
  file.descriptor = mkostemps(unguessable.data(), sizeof kExtension - 1, O_APPEND | O_CLOEXEC);
  file.error = errno;
  if (file.descriptor < 0) return file;
  file.path = unguessable;
  file.note = platform::WindowsPath(taken.native()) + " was there already (" + WhatIsAt(taken) + "): the log is " +
              platform::WindowsPath(file.path.native()) + " instead.";
  return file;
}

/// The folder, opened without following a link; empty, with the reason, unless it is the user's own. Another user who
/// made it first could otherwise rename the log and put a link in its place.
platform::Descriptor OpenOwnFolder(const fs::path& folder, std::string& why) {
  platform::Descriptor opened(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status = {};
  if (!opened || fstat(opened.Get(), &status) != 0) {
    why = "it is a link, or not a folder";
    return platform::Descriptor();
  }
  if (status.st_uid != geteuid()) {
    why = "it belongs to user " + std::to_string(status.st_uid);
    return platform::Descriptor();
  }
  return opened;
}

/// Once a process: nothing else tells a user whose folder cannot hold the log that it is not kept.
void SayThereIsNoLog(const fs::path& folder, const std::string& reason) {
  static std::atomic<bool> said = false;
  if (said.exchange(true)) return;
  const std::string line =
      "No log file: cannot make one in " + folder.native() + " (" + reason + "). The log is not written anywhere.\n";
  platform::WriteAll(STDERR_FILENO, line);
}

}  // namespace

bool FileTarget::CreateIn(const char* directory) {
  std::error_code error;
  fs::path folder = fs::absolute(platform::HostPath(directory), error).lexically_normal();
  if (!error) fs::create_directories(folder, error);
  std::string refusal;
  const platform::Descriptor opened = error ? platform::Descriptor() : OpenOwnFolder(folder, refusal);
  const NewFile file = opened ? CreateNewFile(opened.Get(), folder) : NewFile();
  if (file.descriptor < 0) {
    if (descriptor_ < 0) {
      SayThereIsNoLog(folder, error ? error.message() : !refusal.empty() ? refusal : std::strerror(file.error));
    }
    return false;
  }

  {
    const std::lock_guard lock(mutex_);
    if (descriptor_ < 0) {
      descriptor_ = file.descriptor;
    } else if (const platform::Descriptor replacement(file.descriptor);
               dup3(file.descriptor, descriptor_, O_CLOEXEC) < 0) {
      return false;
    }
    paths_.push_front(platform::WindowsPath(file.path.native()));
  }
  if (!file.note.empty()) CLogWarning(0, file.note.c_str());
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

void StandardStreamTarget::Put(std::string_view text) {
  const std::lock_guard lock(mutex_);
  platform::WriteAll(stream_, text);
}

}  // namespace halvo::log
