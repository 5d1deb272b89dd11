// Change notification: the job of ReadDirectoryChangesW on a whole subtree.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

inline constexpr DWORD FILE_ACTION_ADDED = 1;
inline constexpr DWORD FILE_ACTION_REMOVED = 2;
inline constexpr DWORD FILE_ACTION_MODIFIED = 3;
inline constexpr DWORD FILE_ACTION_RENAMED_OLD_NAME = 4;
inline constexpr DWORD FILE_ACTION_RENAMED_NEW_NAME = 5;

namespace halvo::platform {

struct DirectoryChange {
  DWORD action;
  std::string name;  ///< Relative to the watched directory, joined with backslashes.
};

/// Watches a directory and all below it, also folders that come later, but not through links. It keeps watching when
/// the directory itself is moved. It has no thread, and is not thread-safe.
///
/// A move inside the tree is a rename, whose two records are adjacent. A move into or out of it is one addition or
/// removal, whatever the folder holds. The host notices a new folder's entries only from the next `TakeChanges` on, so
/// what they went through before is reported as their addition. When the host's queue overflows, changes are lost and
/// watching goes on.
class PLATFORM_API DirectoryWatch {
 public:
  explicit DirectoryWatch(std::string_view directory);
  ~DirectoryWatch();

  /// False when the path is no directory that can be read. Nothing else may be called then.
  explicit operator bool() const { return tree_ != nullptr; }

  /// The changes since the last call, oldest first. Never waits.
  std::vector<DirectoryChange> TakeChanges();

 private:
  class Tree;
  std::unique_ptr<Tree> tree_;
};

}  // namespace halvo::platform
