#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hvio3/export.h"

namespace halvo::hvio3 {

class IDirectoryWatcher;

struct DirectoryChangeParam {
  enum Action : int { kAdded = 0, kRemoved = 1, kModified = 2, kRenamedFrom = 3, kRenamedTo = 4 };

  int action = kAdded;
  std::string path;      ///< The watched directory, as it was given.
  std::string name;      ///< Relative to it, joined with backslashes.
  std::string new_name;  ///< Always empty: a rename is two records.
};

/// Watches whole directory trees. It has no thread: changes gather until `ReadChanges` is called, and some are lost if
/// very many do. Paths are the operating system's, and two spellings of one directory are two watches. Not thread-safe.
class HVIO3_API FileSystemWatcher {
 public:
  FileSystemWatcher();
  ~FileSystemWatcher();

  /// A copy watches the same paths anew.
  FileSystemWatcher(const FileSystemWatcher& other);

  /// Keeps its own watches, and adds those paths of `other` that it lacks.
  FileSystemWatcher& operator=(const FileSystemWatcher& other);

  /// False when the path is watched already, or is no directory that can be opened.
  bool WatchDirectory(const std::string& path);

  /// False when the path is not watched.
  bool UnwatchDirectory(const std::string& path);
  void UnwatchAllDirectories();

  /// Appends the changes since the last call, grouped by directory in the order of the paths. Never waits.
  void ReadChanges(std::vector<DirectoryChangeParam>& changes);

 private:
  std::map<std::string, std::unique_ptr<IDirectoryWatcher>> watchers_;
};

}  // namespace halvo::hvio3
