/*
 * Watches directories and hands over their changes when asked. Each watched path has its own
 * watcher in watchers_, and ReadChanges goes through them all and appends to the caller's list
 * without clearing it.
 */
#include "hvio3/file_system_watcher.h"

#include "platform/directory_watch.h"

namespace halvo::hvio3 {

class IDirectoryWatcher {
 public:
  virtual ~IDirectoryWatcher() = default;
  virtual void ReadChanges(std::vector<DirectoryChangeParam>& changes) = 0;
};

namespace {

class Win32DirectoryWatcher final : public IDirectoryWatcher {
 public:
  explicit Win32DirectoryWatcher(const std::string& path) : watch_(path), path_(path) {}

  bool IsWatching() const { return static_cast<bool>(watch_); }

  void ReadChanges(std::vector<DirectoryChangeParam>& changes) override {
    // Each change carries the watched path as well as its name, so a list gathered from several
    // directories stays clear.
    for (platform::DirectoryChange& change : watch_.TakeChanges()) {
      // Our actions are the system's, counted from 0.
      changes.push_back({static_cast<int>(change.action - FILE_ACTION_ADDED), path_, std::move(change.name), {}});
    }
  }

 private:
  platform::DirectoryWatch watch_;
  std::string path_;
};

}  // namespace

// Defined here, where IDirectoryWatcher is complete, because destroying the watchers needs its
// destructor.
FileSystemWatcher::FileSystemWatcher() = default;
FileSystemWatcher::~FileSystemWatcher() = default;

FileSystemWatcher::FileSystemWatcher(const FileSystemWatcher& other) { *this = other; }

// Starts new watches on the other's paths instead of sharing its watchers, so changes still
// waiting there are not carried over. Directories already watched here stay, and assigning an
// object to itself changes nothing.
FileSystemWatcher& FileSystemWatcher::operator=(const FileSystemWatcher& other) {
  for (const auto& [path, watcher] : other.watchers_) WatchDirectory(path);
  return *this;
}

bool FileSystemWatcher::WatchDirectory(const std::string& path) {
  // A path that is already watched keeps its watcher, with the changes waiting in it, and the call
  // gives false.
  if (watchers_.contains(path)) return false;
  auto watcher = std::make_unique<Win32DirectoryWatcher>(path);
  // A watch that could not be started is discarded, so watchers_ holds only those that started.
  if (!watcher->IsWatching()) return false;
  watchers_.emplace(path, std::move(watcher));
  return true;
}

bool FileSystemWatcher::UnwatchDirectory(const std::string& path) { return watchers_.erase(path) != 0; }

void FileSystemWatcher::UnwatchAllDirectories() { watchers_.clear(); }

void FileSystemWatcher::ReadChanges(std::vector<DirectoryChangeParam>& changes) {
  for (const auto& [path, watcher] : watchers_) watcher->ReadChanges(changes);
}

}  // namespace halvo::hvio3
