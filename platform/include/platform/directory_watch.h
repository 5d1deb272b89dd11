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

  /// True once after changes went unreported: the host's queue overflowed, or the directory itself was moved or
  /// removed, so that its old path may now lead to a folder that this does not watch. Up to date as of `TakeChanges`.
  bool TakeLostTrack();

  /// Whether a change to the file `name`, relative to the directory (backslashes or slashes), would be reported: each
  /// folder on its way is watched, or the first that is not is missing from a watched one. Not so through a link, nor
  /// for a name with "." or ".." in it. Up to date as of `TakeChanges`.
  bool Covers(std::string_view name) const;

 private:
  class Tree;
  std::unique_ptr<Tree> tree_;
};

}  // namespace halvo::platform
