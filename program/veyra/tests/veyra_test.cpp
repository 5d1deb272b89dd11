/*
 * Runs the downloader against a local HTTP server and checks both the reported outcome and what is
 * left in the folder. The fixture registers itself as the listener, and its `Download` turns the
 * asynchronous interface into a blocking call that returns the outcome as text. The tests cover
 * success, failures that must leave the folder untouched, folders shared with another user, and
 * the size limit. The listener and the limit belong to the whole process, so tests must not run
 * downloads side by side.
 */
#include "veyra/veyra.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <list>
#include <random>

#include "testkit/http_server.h"
#include "testkit/isolation.h"

namespace KitwellVeyra {
namespace {

using namespace halvo::testkit;
using testing::StartsWith;

class VeyraTest : public testing::Test, private IKitwellDownloadListener {
 protected:
  // 3 << 20 is 3145728 bytes. The generator has its default seed, so the contents are the same in
  // each run.
  VeyraTest() : contents(3 << 20, '\0') {
    std::generate(contents.begin(), contents.end(), std::minstd_rand());
    server.Files().Write("patch", contents);
    IKitwellDownloadInterface::getDLInst()->setDownloadListener(this);
  }

  /// Gives "<destination>|<outcome>".
  std::string Download(const std::string& request) {
    // The promise must be in the list before the request goes out, because `onFinished` fulfils
    // the last one. One request at a time is therefore the rule.
    auto finished = finished_.emplace_back().get_future();
    IKitwellDownloadInterface::getDLInst()->extendFunc(request.c_str());
    return finished.get();
  }

  HttpServer server;
  TempDir dir;
  std::string contents;
  // Written on the library's thread. Reading it is sound once `Download` has returned, since the
  // promise is fulfilled after the last progress event.
  std::string last_progress;

 private:
  void onProgress(const char* progress) override { last_progress = progress; }
  void onFinished(const char* destination, const char* outcome) override {
    finished_.back().set_value(std::string(destination) + '|' + outcome);
  }

  // A list leaves earlier promises where they are when one is added, even if the library's thread
  // is just leaving `set_value`.
  std::list<std::promise<std::string>> finished_;
};

TEST_F(VeyraTest, AFileArrivesByteForByte) {
  // The folder does not exist yet, and its name holds a blank and so tests the splitting of the
  // request.
  const std::string destination = dir / "new folder/游戏.hpk";
  EXPECT_EQ(Download(server.Url("/files/patch ") + destination), destination + "|ok");
  EXPECT_TRUE(ReadFile(destination) == contents);
  EXPECT_EQ(last_progress, "3145728 3145728 " + destination);
}

TEST_F(VeyraTest, AFailureIsReportedAndLeavesTheFolderAsItWas) {
  const std::string old = dir.Write("old", "kept");
  // A transfer that breaks off, over an old file and without one; an error status; a file where a
  // folder is needed; a scheme other than http; and no destination.
  const std::pair<std::string, std::string> kCases[] = {
      {server.Url("/cut/patch"), old},  {server.Url("/cut/patch"), dir / "new"},
      {server.Url("/status/404"), old}, {server.Url("/files/patch"), old + "/below a file"},
      {"file://" + old, dir / "new"},   {server.Url("/files/patch"), ""},
  };
  for (const auto& [url, destination] : kCases) {
    EXPECT_THAT(Download(url + ' ' + destination), StartsWith(destination + "|error: ")) << url;
    EXPECT_EQ(dir.Read("old"), "kept");
    // The one entry is `old`: neither a partial file nor `new` was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
}

TEST_F(VeyraTest, WhatAnotherUserPlantsAtThePartialFileIsNeitherWrittenThroughNorPassedOn) {
  if (const auto reason = WhyNoIsolation()) GTEST_SKIP() << *reason;
  namespace fs = std::filesystem;
  const std::string victim = dir.Write("victim/.bashrc", "the victim's own");
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  // Others may pass through this folder but not list it, which is enough for the other user to
  // reach `shared`.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);  // An ordinary shared folder, without the sticky bit.
  const std::string destination = shared + "/patch.hpk";
  // Must match the name that `PartialFile` builds, such as "patch.hpk.1234.part" for process 1234.
  // The download runs in this process, so the number is the same.
  const std::string partial = destination + '.' + std::to_string(getpid()) + ".part";

  // Each body runs as the other user and returns 0 when its file or link is in place.
  const std::pair<const char*, std::function<int()>> kPlants[] = {
      {"a link to the victim's file", [&] { return symlink(victim.c_str(), partial.c_str()); }},
      {"a file that anyone may read and write",
       [&] { return (WriteFile(partial, "planted"), chmod(partial.c_str(), 0666)); }},
  };
  for (const auto& [plant, body] : kPlants) {
    SCOPED_TRACE(plant);
    // Otherwise the second round could pass its checks on the file from the first.
    fs::remove(destination);
    ASSERT_EQ(AsUser(kAttacker, body), 0);
    EXPECT_EQ(Download(server.Url("/files/patch ") + destination), destination + "|ok");
    EXPECT_TRUE(ReadFile(victim) == "the victim's own") << "written through the link";
    struct stat status;
    // `lstat` does not follow links, so a link that had been moved to the destination would show
    // up as one.
    ASSERT_EQ(lstat(destination.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // Writing into the file that was already there would have kept the other user as owner and the
    // mode 0666.
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_EQ(status.st_mode & 0777, 0600);
    EXPECT_TRUE(ReadFile(destination) == contents);
    // `symlink_status` looks at the name itself; plain `exists` would miss a link whose target is
    // gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(partial)));
  }
}

TEST_F(VeyraTest, AFolderOnTheWayIsEnteredThroughTheUsersOwnLinksAlone) {
  if (const auto reason = WhyNoIsolation()) GTEST_SKIP() << *reason;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "autostart");
  fs::create_directories(dir / "elsewhere");
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  // This link belongs to the user who runs the test and is followed; the next one differs in its
  // owner and is not.
  fs::create_directory_symlink(dir / "elsewhere", shared + "/mine");
  ASSERT_EQ(AsUser(kAttacker, [&] { return symlink((dir / "autostart").c_str(), (shared + "/cache").c_str()); }), 0);

  const std::string planted = shared + "/cache/notes.txt";
  EXPECT_EQ(Download(server.Url("/files/patch ") + planted),
            planted + "|error: cannot write the destination: the link " + shared + "/cache belongs to user " +
                std::to_string(kAttacker) +
                ", who is neither this user, root nor the owner of its folder, and is "
                "not followed");
  // The refusal comes before anything is created behind the link, even a partial file.
  EXPECT_TRUE(fs::is_empty(dir / "autostart"));

  // `made` does not exist, so folders must also be created beyond a link that may be followed.
  const std::string own = shared + "/mine/made/notes.txt";
  EXPECT_EQ(Download(server.Url("/files/patch ") + own), own + "|ok");
  EXPECT_TRUE(ReadFile(dir / "elsewhere/made/notes.txt") == contents);
}

TEST_F(VeyraTest, ADownloadStopsAtTheLimit) {
  const std::uint64_t kDefault = GetDownloadLimit();
  EXPECT_EQ(kDefault, 4ull << 30);
  struct Case {
    std::string path;
    std::uint64_t limit;
    std::string outcome;
  };
  // The first server announces 1 TiB and is refused by that number; the second announces nothing
  // and is cut off at 1048576 bytes. The last two mark the edge: a limit of exactly 3145728 bytes
  // lets the file through, one byte less does not.
  const Case kCases[] = {
      {"/endless/1099511627776", kDefault, "error: the server announces more than the limit of 4294967296 bytes"},
      {"/endless/-", 1 << 20, "error: the server sends more than the limit of 1048576 bytes"},
      {"/files/patch", contents.size(), "ok"},
      {"/files/patch", contents.size() - 1, "error: the server announces more than the limit of 3145727 bytes"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.path);
    // Set before the request, since the limit is read when the download starts.
    SetDownloadLimit(test.limit);
    const std::string destination = dir / "limited";
    // Clears the file of the successful case, so that the count after the next one can be 0.
    std::filesystem::remove(destination);
    EXPECT_EQ(Download(server.Url(test.path) + ' ' + destination), destination + '|' + test.outcome);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), test.outcome == "ok" ? 1 : 0);
  }
  // The limit outlives the fixture and would otherwise apply to later tests.
  SetDownloadLimit(kDefault);
}

}  // namespace
}  // namespace KitwellVeyra
