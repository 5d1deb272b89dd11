/*
 * Exercises the directory, file, clock and text helpers against the real file system and clock.
 * Host paths go through `WindowsPath` first where a helper expects drive letters, with Z: standing
 * for the host's root. The working directory belongs to the whole process, so the tests that
 * change it leave it changed for whatever runs next. The walking tests share a fixture that builds
 * a small tree and records what the callback is given.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/process_state.h"
#include "utils/clock.h"
#include "utils/directories.h"
#include "utils/file_system.h"
#include "utils/text.h"

namespace halvo::utils {
namespace {

using platform::WindowsPath;
using testing::ElementsAre;
using Texts = std::vector<std::string>;

TEST(Directories, TheWorkingDirectoryFollowsSetAndMayBeLong) {
  const testkit::TempDir dir;
  // The path passes 400 characters, well beyond the 260 of MAX_PATH, while each name in it stays
  // below the host's 255 bytes.
  const std::string deep = WindowsPath(dir / (std::string(200, 'a') + "/é游/" + std::string(200, 'b')));
  ASSERT_TRUE(MakeDirectories(deep));
  ASSERT_TRUE(SetWorkingDirectory(deep));
  EXPECT_EQ(*GetWorkingDirectory(), deep);
  ASSERT_TRUE(SetWorkingDirectory("Z:\\"));
  EXPECT_EQ(*GetWorkingDirectory(), "Z:");
}

TEST(Directories, AWorkingDirectoryThatIsGoneGivesNull) {
  {
    const testkit::TempDir dir;
    // The block ends while its folder is still current, which leaves the process in a directory
    // that no longer has a path.
    ASSERT_TRUE(SetWorkingDirectory(dir.Path()));
  }
  EXPECT_EQ(GetWorkingDirectory(), nullptr);
  ASSERT_EQ(chdir("/usr"), 0);
  EXPECT_EQ(WorkingDirectoryOrEmpty(), "Z:\\usr");
}

TEST(Directories, KnowTheProgram) {
  const std::string program = WindowsPath(std::filesystem::canonical(testkit::BuiltFile("launcher_tests")).string());
  EXPECT_EQ(GetExecutablePath(), program);
  EXPECT_EQ(GetExecutableDirectory() + "\\launcher_tests", program);
}

TEST(Files, MakingAndListingReportFailure) {
  const testkit::TempDir dir;
  const std::string root = WindowsPath(dir.Path());
  dir.Write("file", "");
  EXPECT_TRUE(MakeDirectories(root + "\\a//b\\"));
  EXPECT_TRUE(MakeDirectories(root + "\\.cache"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b"));
  // In turn: a file holds the name, a file stands on the way, the drive Q: leads nowhere, and a
  // bare drive names no folder to make.
  for (const std::string& path : {root + "\\file", root + "\\file\\x", std::string("Q:\\a"), std::string("Z:")}) {
    EXPECT_FALSE(MakeDirectories(path)) << path;
  }

  Texts paths;
  EXPECT_TRUE(ListDirectory(root + "\\a\\b", paths));
  EXPECT_TRUE(ListDirectory(root, paths));
  // The failing call leaves the earlier listing in place. That listing omits `.cache` and does not
  // descend to `b`.
  EXPECT_FALSE(ListDirectory(root + "\\missing", paths));
  EXPECT_THAT(paths, ElementsAre(root + "\\a", root + "\\file"));
}

class Walk : public testing::Test {
 protected:
  Walk() {
    for (const char* file : {"a.txt", "stop", "sub/b.txt"}) dir_.Write(file, "");
    // The link leads back to the root, so a recursive walk that followed it would go round in
    // circles.
    std::filesystem::create_directory_symlink(dir_.Path(), dir_ / "sub/cycle");
  }

  /// Refuses the entry whose name is `refused`.
  int Run(bool recursive, const char* pattern, const char* refused = "") {
    refused_ = refused;
    seen_.clear();
    const auto record = [](const char* full, const char* below, const char* name, bool is_directory, void* self) {
      // The callback captures nothing, so the fixture reaches it through the `void*` argument.
      Walk& walk = *static_cast<Walk*>(self);
      EXPECT_EQ(full, walk.dir_ / below);
      walk.seen_.push_back(below + std::string(is_directory ? "/" : ""));
      return name != walk.refused_;
    };
    return WalkDirectory(dir_.Path().c_str(), record, this, recursive, pattern);
  }

  testkit::TempDir dir_;
  std::string refused_;
  Texts seen_;
};

TEST_F(Walk, CountsEntriesAndObeysTheCallback) {
  // The result runs ahead of the callback: 5 for three recorded entries, and 3 more for `sub`,
  // which adds one.
  EXPECT_EQ(Run(false, "*"), 5);
  EXPECT_THAT(seen_, ElementsAre("a.txt", "stop", "sub/"));
  EXPECT_EQ(Run(true, "*"), 8);
  EXPECT_THAT(seen_, ElementsAre("a.txt", "stop", "sub/", "sub/b.txt"));
  // Refusing a directory only keeps the walk out of it; refusing a file ends the whole walk with
  // -1, even from within `sub`.
  EXPECT_EQ(Run(true, "*", "sub"), 5);
  EXPECT_EQ(Run(true, "*", "b.txt"), -1);
  EXPECT_EQ(Run(true, "*", "stop"), -1);
  EXPECT_THAT(seen_, ElementsAre("a.txt", "stop"));
  // `sub` does not match the pattern, so `sub/b.txt` goes uncounted although the walk is
  // recursive.
  EXPECT_EQ(Run(true, "*.txt"), 1);
  EXPECT_EQ(Run(true, "missing/*"), 0);
}

TEST_F(Walk, ATreeLeavesOutExcludedDirectories) {
  // Static, so that the lambda can use it without a capture; it is cleared because it survives a
  // repeated run.
  static Texts names;
  names.clear();
  const TreeCallback record = [](const wchar_t*, const wchar_t* name) { names.push_back(Utf16ToUtf8(name)); };
  const auto root = Utf8ToUtf16Array(dir_.Path().c_str());
  WalkDirectoryTree(root.get(), record, L"\\none");
  WalkDirectoryTree(root.get(), record, L"\\sub");
  EXPECT_THAT(names, ElementsAre("a.txt", "stop", "b.txt", "a.txt", "stop"));
}

TEST(Clock, CountsMillisecondsFromTheFirstCall) {
  // An earlier test may already have started the clock in this process.
  testkit::InAFreshProcess([] {  // The first call in the process.
    const auto before = std::chrono::steady_clock::now();
    GetTimeMilliseconds();
    SleepMilliseconds(-1);
    SleepMilliseconds(20);
    const double measured = GetTimeMilliseconds();
    const std::chrono::duration<double, std::milli> passed = std::chrono::steady_clock::now() - before;
    // The sleep gives the lower bound. `before` was taken ahead of the first call, so `passed` is
    // the upper one.
    EXPECT_THAT(measured, testing::AllOf(testing::Ge(20), testing::Le(passed.count())));
  });
}

TEST(Text, TheSystemCodePageKeepsTheText) { EXPECT_EQ(Utf8ToAnsi("é游😀"), "é游😀"); }

}  // namespace
}  // namespace halvo::utils
