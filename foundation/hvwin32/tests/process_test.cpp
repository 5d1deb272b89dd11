#include "hvwin32/process.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "platform/paths.h"
#include "platform/process.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::win32 {
namespace {

using platform::HostPath;

TEST(Process, KnowsItsFileAndFolders) {
  const testkit::TempDir dir;
  setenv("XDG_DATA_HOME", (dir / "données").c_str(), 1);
  std::filesystem::current_path(dir.Path());

  const std::filesystem::path program = std::filesystem::canonical(testkit::BuiltFile("hvwin32_tests"));
  EXPECT_EQ(HostPath(GetExecutablePath()), program);
  EXPECT_EQ(HostPath(GetExecutableDirectory()), program.parent_path());
  EXPECT_STREQ(GetAppClientName(), L"hvwin32_tests");
  EXPECT_EQ(HostPath(GetAppDataDirectory()), dir / "données/hvwin32_tests");
  EXPECT_TRUE(std::wstring(GetWorkingDirectory()).starts_with(L"Z:\\"));

  std::filesystem::current_path("/");
  EXPECT_EQ(HostPath(GetDocumentsDirectory()), dir / "Documents") << "the first working directory is kept";
}

/// Starts copies of the probe under client names that no other test run uses.
class InstanceCounter : public testing::Test {
 protected:
  testkit::Command Client(const std::string& name) const {
    const std::string program = dir_ / (name + std::to_string(GetCurrentProcessId()) + ".bin");
    std::filesystem::copy_file(testkit::BuiltFile("instance_probe"), program,
                               std::filesystem::copy_options::skip_existing);
    return {.arguments = {program}, .environment = {{"LD_LIBRARY_PATH", testkit::BuiltFile("")}}};
  }

  static std::string Ask(testkit::Child& child) {
    child.Write("\n");
    return child.ReadLine().value_or("ended");
  }

 private:
  testkit::TempDir dir_;
};

TEST_F(InstanceCounter, FollowsProcessesAsTheyStartEndAndAreKilled) {
  testkit::Child first(Client("game"));
  EXPECT_EQ(Ask(first), "0 of 1");
  testkit::Child second(Client("game"));
  EXPECT_EQ(Ask(second), "1 of 2");
  testkit::Child stranger(Client("editor"));
  EXPECT_EQ(Ask(stranger), "0 of 1");
  EXPECT_EQ(Ask(first), "0 of 2");

  first.Wait();
  EXPECT_EQ(Ask(second), "1 of 1");
  testkit::Child third(Client("game"));
  EXPECT_EQ(Ask(third), "2 of 2");
  second.Kill();
  EXPECT_EQ(Ask(third), "2 of 1");

  third.Kill();
  testkit::Child fresh(Client("game"));
  EXPECT_EQ(Ask(fresh), "0 of 1");
  fresh.Wait();
  stranger.Wait();
}

TEST_F(InstanceCounter, ProcessesThatStartTogetherGetDifferentIds) {
  const testkit::Command client = Client("crowd");
  std::deque<testkit::Child> children;
  for (int i = 0; i < 4; ++i) children.emplace_back(client);
  for (testkit::Child& child : children) Ask(child);

  std::set<std::string> answers;
  for (testkit::Child& child : children) answers.insert(Ask(child));
  EXPECT_EQ(answers, (std::set<std::string>{"0 of 4", "1 of 4", "2 of 4", "3 of 4"}));
  for (testkit::Child& child : children) child.Wait();
}

}  // namespace
}  // namespace halvo::win32
