/*
 * Checks what a DirectoryWatch reports for real changes made in a temporary directory. The table
 * test opens a watch on a fresh tree for each case, runs one action and drains the watch with
 * TakeChanges; the second test keeps one watch through several rounds of changes. Describe turns
 * the drained list into lines, so that order, action and name are compared at once. Files that a
 * test needs are written before its watch opens, because anything later would show up in the list.
 */
#include "platform/directory_watch.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

#include "platform/paths.h"
#include "testkit/files.h"

namespace halvo::platform {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

/// A change as Windows lists it: the action's documented name and the path below the watched directory.
std::vector<std::string> Describe(const std::vector<DirectoryChange>& changes) {
  constexpr const char* kActions[] = {"?", "added ", "removed ", "modified ", "renamed from ", "renamed to "};
  std::vector<std::string> lines;
  // The action code is the index: 1 gives "added ", 4 gives "renamed from ". A code above 5 prints
  // "?" instead of reading past the array.
  for (const auto& [action, name] : changes) lines.push_back((action <= 5 ? kActions[action] : "?") + name);
  return lines;
}

/// A watched folder "root" beside a folder "outside" that nobody watches.
class Watch : public testing::Test {
 protected:
  Watch() {
    dir_.Write("root/kept/file", "");
    dir_.Write("outside/tree/inner/file", "");
  }

  // Must stay above `root_`: members are initialized in the order of their declaration, and
  // `root_` is built from this one.
  const testkit::TempDir dir_;
  const std::string root_ = dir_ / "root";
};

TEST(Watching, ReportsEachChangeAnywhereInTheTree) {
  const struct {
    const char* what;
    std::function<void(const testkit::TempDir&)> act;
    std::vector<std::string> changes;
  } kCases[] = {
      {"a file's life",
       [](const testkit::TempDir& dir) {
         dir.Write("root/kept/new", "text");
         fs::rename(dir / "root/kept/new", dir / "root/kept/renamed");
         fs::remove(dir / "root/kept/renamed");
       },
       {"added kept\\new", "modified kept\\new", "renamed from kept\\new", "renamed to kept\\renamed",
        "removed kept\\renamed"}},
      {"a move inside the tree is a rename",
       [](const testkit::TempDir& dir) { fs::rename(dir / "root/kept/file", dir / "root/file"); },
       {"renamed from kept\\file", "renamed to file"}},
      {"a folder that comes in is one addition",
       [](const testkit::TempDir& dir) { fs::rename(dir / "outside/tree", dir / "root/tree"); },
       {"added tree"}},
      {"a folder that goes out is one removal",
       [](const testkit::TempDir& dir) { fs::rename(dir / "root/kept", dir / "outside/kept"); },
       {"removed kept"}},
      {"a link is not followed",
       [](const testkit::TempDir& dir) {
         fs::create_directory_symlink(dir / "outside", dir / "root/link");
         // Written after the link exists, so a watch that followed links would list this file too
         // and the case would fail on the extra line.
         dir.Write("outside/through", "");
       },
       {"added link"}},
  };
  for (const auto& [what, act, changes] : kCases) {
    SCOPED_TRACE(what);
    // Each case gets its own tree, since the actions move or delete what the next case starts
    // from.
    const testkit::TempDir dir;
    dir.Write("root/kept/file", "");
    dir.Write("outside/tree/inner/file", "");
    DirectoryWatch watch(dir / "root");
    ASSERT_TRUE(watch);
    act(dir);
    EXPECT_THAT(Describe(watch.TakeChanges()), ElementsAreArray(changes));
    EXPECT_THAT(watch.TakeChanges(), IsEmpty()) << "each change is reported once";
  }
}

TEST_F(Watch, FollowsNewFoldersAndTheRootWhenItMoves) {
  // This watch gets the Windows form of the path and the table test gives the host form; the
  // constructor accepts both.
  DirectoryWatch watch(WindowsPath(root_));
  ASSERT_TRUE(watch);
  fs::create_directories(root_ + "/new/deeper");
  EXPECT_THAT(Describe(watch.TakeChanges()), ElementsAre("added new", "added new\\deeper"));
  // The folder is younger than the watch, so this passes only if folders are watched from when
  // they appear.
  dir_.Write("root/new/deeper/file", "");
  EXPECT_THAT(Describe(watch.TakeChanges()), ElementsAre("added new\\deeper\\file"));

  // The watch stays with the folder, not with its old path: the move itself adds no line, and
  // names still count from the folder, hence "kept\\late".
  fs::rename(root_, dir_ / "moved");
  dir_.Write("moved/kept/late", "");
  EXPECT_THAT(Describe(watch.TakeChanges()), ElementsAre("added kept\\late"));
}

TEST_F(Watch, RefusesWhatIsNoDirectory) {
  for (const std::string& path : {dir_ / "root/kept/file", dir_ / "missing"}) {
    EXPECT_FALSE(DirectoryWatch(path)) << path;
  }
}

}  // namespace
}  // namespace halvo::platform
