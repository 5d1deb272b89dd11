#include "hvio3/file_system_watcher.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "testkit/files.h"
#include "testkit/process_state.h"

namespace halvo::hvio3 {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

class WatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_.Write("root/a/b/old", "");
    ASSERT_TRUE(watcher_.WatchDirectory("root"));
  }

  void Touch(std::string_view path) { directory_.Write(path, ""); }

  std::vector<std::string> Poll() {
    constexpr const char* kActions[] = {"added ", "removed ", "modified ", "from ", "to "};
    std::vector<DirectoryChangeParam> changes;
    watcher_.ReadChanges(changes);
    std::vector<std::string> lines;
    for (const DirectoryChangeParam& change : changes) lines.push_back(kActions[change.action] + change.name);
    return lines;
  }

  /// The work folder is the process's, taken at its first use.
  const testkit::TempDir& directory_ = testkit::FreshWorkDir();
  FileSystemWatcher watcher_;
};

TEST_F(WatcherTest, ReportsAFilesLifeAnywhereInTheTree) {
  directory_.Write("root/a/b/é", "text");
  fs::rename("root/a/b/é", "root/a/b/new");
  fs::remove("root/a/b/new");
  EXPECT_THAT(Poll(),
              ElementsAre("added a\\b\\é", "modified a\\b\\é", "from a\\b\\é", "to a\\b\\new", "removed a\\b\\new"));
  EXPECT_THAT(Poll(), IsEmpty());
}

TEST_F(WatcherTest, FollowsFoldersThatAreMadeLater) {
  Touch("root/x/y/early");
  EXPECT_THAT(Poll(), ElementsAre("added x", "added x\\y", "added x\\y\\early"));
  fs::remove("root/x/y/early");
  Touch("root/x/y/early");
  EXPECT_THAT(Poll(), ElementsAre("removed x\\y\\early", "added x\\y\\early"));
}

TEST_F(WatcherTest, FollowsFoldersThatAreRenamed) {
  fs::create_directory("root/a/fresh");
  fs::rename("root/a", "root/c");
  Touch("root/c/b/one");
  EXPECT_THAT(Poll(), ElementsAre("added a\\fresh", "from a", "to c", "added c\\b\\one"));

  fs::rename("root", "moved root");
  Touch("moved root/c/fresh/d/two");
  EXPECT_THAT(Poll(), ElementsAre("added c\\fresh\\d", "added c\\fresh\\d\\two"));
}

TEST_F(WatcherTest, FollowsFoldersOutOfTheTreeAndIntoIt) {
  fs::rename("root/a", "away");
  Touch("away/b/unseen");
  fs::create_directory_symlink("../away", "root/link");
  EXPECT_THAT(Poll(), ElementsAre("removed a", "added link"));
  Touch("away/also unseen");
  fs::rename("away", "root/back");
  EXPECT_THAT(Poll(), ElementsAre("added back"));
  Touch("root/back/b/seen");
  EXPECT_THAT(Poll(), ElementsAre("added back\\b\\seen"));
}

TEST_F(WatcherTest, GoesOnAfterLosingChanges) {
  const int queue_size = std::stoi(testkit::ReadFile("/proc/sys/fs/inotify/max_queued_events"));
  if (queue_size > 100'000) GTEST_SKIP() << "the change queue holds " << queue_size << " events, too many to overflow";
  for (int i = 0; i <= queue_size / 4; ++i) {
    fs::rename("root/a/b/old", "root/a/b/new");
    fs::rename("root/a/b/new", "root/a/b/old");
  }
  fs::create_directory("root/lost");
  EXPECT_THAT(Poll(), testing::Not(testing::Contains("added lost")));
  Touch("root/lost/found");
  EXPECT_THAT(Poll(), ElementsAre("added lost\\found"));
}

TEST_F(WatcherTest, KeepsOneWatchForEachPath) {
  EXPECT_FALSE(watcher_.WatchDirectory("root") || watcher_.WatchDirectory("missing") ||
               watcher_.WatchDirectory("root/a/b/old") || watcher_.UnwatchDirectory("missing"));
  ASSERT_TRUE(watcher_.WatchDirectory(".\\root\\a"));
  FileSystemWatcher copy = watcher_;
  EXPECT_TRUE(watcher_.UnwatchDirectory("root"));
  Touch("root/a/file");
  EXPECT_THAT(Poll(), ElementsAre("added file"));

  using testing::FieldsAre;
  std::vector<DirectoryChangeParam> changes(1);
  copy.ReadChanges(changes);
  EXPECT_THAT(changes,
              ElementsAre(testing::_, FieldsAre(0, ".\\root\\a", "file", ""), FieldsAre(0, "root", "a\\file", "")));
}

}  // namespace
}  // namespace halvo::hvio3
