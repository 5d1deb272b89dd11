#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "hvio3/data_convert.h"
#include "hvio3/file_stream.h"
#include "hvio3/file_system.h"
#include "hvio3/file_system_entries.h"
#include "hvio3/hvfs_file_device.h"
#include "hvio3/json_data_loader.h"
#include "hvio3/native_file_device.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/isolation.h"
#include "testkit/process.h"
#include "testkit/process_state.h"

namespace halvo::hvio3 {
namespace {

using platform::WindowsPath;

class HvfsDeviceTest : public testing::Test {
 protected:
  ~HvfsDeviceTest() override { ResetFileSystem(); }

  filesystem::HVFileSystem* Mount(const std::string& device, std::initializer_list<const char*> folders) {
    filesystem::HVFileSystemConfig config;
    for (const char* folder : folders)
      config.loaders.emplace_back("os", "discrete", WindowsPath(directory_ / folder), 0, false);
    return SetupFileDevice(device, config);
  }

  static void SetUpEntries(const char* json) {
    JsonDataLoader loader;
    ASSERT_TRUE(loader.LoadFromString(json, 0));
    SetupFileSystem(ValueOr<ListData>(loader.GetRoot()), nullptr);
  }

  static std::string Read(std::string_view path) {
    std::string text = "(unreadable)";
    FileStream::ReadAllText(path, text);
    return text;
  }

  /// The work folder is the process's, taken at its first use.
  const testkit::TempDir& directory_ = testkit::FreshWorkDir();
};

TEST_F(HvfsDeviceTest, ReadsAndRemovesFilesButKnowsNoDirectories) {
  const std::string real_path = directory_.Write("root/engine/init.py", "0123456789");
  directory_.Write("root/engine/it's.py", "quoted");
  ASSERT_NE(Mount("script", {"root"}), nullptr);

  EXPECT_EQ(GetRealPath("script://x/../engine\\init.py"), WindowsPath(real_path));
  EXPECT_EQ(Read("script:/engine/it's.py"), "quoted");
  EXPECT_FALSE(IsDir("script:engine") || Exists("script:engine") || OpenNew("script:new") || CreateDir("script:new"));

  const UniqueFile file(OpenRead("script:engine/init.py"));
  ASSERT_TRUE(file);
  EXPECT_TRUE(Remove("script:engine/init.py"));
  EXPECT_FALSE(Exists("script:engine/init.py") || Remove("script:engine/init.py"));
  EXPECT_TRUE(RemoveAll("script:engine"));
  EXPECT_TRUE(std::filesystem::is_empty("root"));

  ResetFileSystem();
  char last[4] = {};
  EXPECT_EQ(file->Seek(-3, Stream::kFromEnd), 7);
  EXPECT_EQ(file->Read(last, sizeof last), 3);
  EXPECT_STREQ(last, "789");
  file->Close();
  EXPECT_EQ(file->Length(), 0);
}

TEST_F(HvfsDeviceTest, NoPathLeavesTheRoot) {
  const std::string outside = WindowsPath(directory_.Write("it's/outside", "kept"));
  const std::string plain = WindowsPath(directory_.Write("plain", "kept"));
  directory_.Write("root/a/inside", "");
  ASSERT_NE(Mount("script", {"root"}), nullptr);

  for (const std::string& path :
       std::initializer_list<std::string>{"../plain", "/a/../../plain", "..", "../it's/outside", plain, "/./" + plain,
                                          outside, '/' + outside.substr(2)}) {
    const std::string full = "script:" + path;
    EXPECT_EQ(GetRealPath(full), "") << full;
    EXPECT_FALSE(Exists(full) || OpenRead(full) || Remove(full) || RemoveAll(full)) << full;
  }
  EXPECT_EQ(directory_.Read("plain") + directory_.Read("it's/outside"), "keptkept");
}

// The importer standardises a module's path once and adds the endings of its four files to it. Where that could
// differ from standardising each whole path, it gets nothing, and asks the device path by path.
TEST(HvfsVirtualPaths, EndingsAddedToOneStandardPathAreEachWholePathsStandardForm) {
  const std::string kEndings[] = {"/__init__.py", "/__init__.pyc", ".py", ".pyc"};
  const struct {
    std::string_view path;
    std::optional<std::string_view> standard;  ///< Of the path itself, when the endings follow from it.
  } cases[] = {
      {"script:/a/b", "a\\b"},
      {"script:a\\.\\b", "a\\b"},
      {"script:/x/../b", "b"},
      {"script://a//b", "a\\b"},
      {"plain/a", "plain\\a"},
      {"script:/c:x", std::nullopt},  // Leaves the root through a drive, with each ending too.
      {"script:/a/", std::nullopt},
      {"script:/a/..", std::nullopt},
      {"script:/a/.", std::nullopt},
      {"script:/", std::nullopt},
      {"script:", std::nullopt},
      {"script:/it's", std::nullopt},
      {"script:/../a", std::nullopt},
  };
  for (const auto& [path, standard] : cases) {
    const auto paths = HvfsFileDevice::VirtualPaths(path, kEndings);
    EXPECT_EQ(paths.has_value(), standard.has_value()) << path;
    if (!paths || !standard) continue;
    ASSERT_EQ(paths->size(), std::size(kEndings));
    for (std::size_t i = 0; i < paths->size(); ++i) {
      const std::string whole = std::string(path) + kEndings[i];
      EXPECT_EQ((*paths)[i], HvfsFileDevice::VirtualPath(whole)) << whole;
      EXPECT_EQ((*paths)[i], std::string(*standard) + (i < 2 ? "\\" : "") + kEndings[i].substr(i < 2)) << whole;
    }
  }
}

TEST_F(HvfsDeviceTest, ALinkThatAnotherUserPlantsIsRemovedAndNothingThatItLeadsTo) {
  if (const auto reason = testkit::WhyNoIsolation()) GTEST_SKIP() << *reason;
  namespace fs = std::filesystem;
  const std::string victim = directory_.Write("victim/file", "the victim's");
  directory_.Write("victim/sub/file", "the victim's");
  fs::permissions(directory_.Path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::create_directory(directory_ / "root");
  fs::permissions(directory_ / "root", fs::perms::all);
  ASSERT_EQ(
      testkit::AsUser(testkit::kAttacker,
                      [&] { return symlink((directory_ / "victim").c_str(), (directory_ / "root/link").c_str()); }),
      0);
  ASSERT_NE(Mount("res", {"root"}), nullptr);

  EXPECT_FALSE(Remove("res:/link/file"));
  EXPECT_FALSE(RemoveAll("res:/link/sub"));
  EXPECT_EQ(Read("res:link/file"), "the victim's") << "reading may still follow the link";
  EXPECT_TRUE(RemoveAll("res:/link"));
  EXPECT_EQ(directory_.Read("victim/file") + directory_.Read("victim/sub/file"), "the victim'sthe victim's");
  EXPECT_TRUE(fs::is_empty(directory_ / "root"));
}

TEST_F(HvfsDeviceTest, LaterLoadersGoInFrontInTheirOwnOrder) {
  for (const char* file : {"old/a", "old/b", "old/c", "first/a", "second/a", "second/b"}) directory_.Write(file, file);
  SetFileDevice("res", std::make_shared<NativeFileDevice>(io::GetOpener(io::OpenerType_Sys)));

  filesystem::HVFileSystem* const file_system = Mount("res", {"old"});
  EXPECT_EQ(Mount("res", {"first", "second"}), file_system);
  EXPECT_EQ(Read("res:a") + ' ' + Read("res:b") + ' ' + Read("res:c"), "first/a second/b old/c");

  EXPECT_EQ(Mount("none", {}), nullptr);
  EXPECT_EQ(GetFileDevice("none", false), nullptr);
}

TEST_F(HvfsDeviceTest, UnloadingAndReloadingGoByTheLoadersRoot) {
  directory_.Write("res/a", "");
  directory_.Write("other/b", "");
  ASSERT_NE(Mount("res", {"res", "other"}), nullptr);
  const auto visible = [] { return std::string(Exists("res:a") ? "a" : "") + (Exists("res:b") ? "b" : ""); };

  UnloadPackage("other");
  EXPECT_EQ(visible(), "a");
  UnloadPackage("");
  EXPECT_EQ(visible(), "");
  ReloadPackages();  // The device's name happens to be the path of its first loader.
  EXPECT_EQ(visible(), "a");
  ReloadPackage("");
  EXPECT_EQ(visible(), "ab");
}

TEST_F(HvfsDeviceTest, EntriesBecomeDevices) {
  for (const char* file : {"b/x", "Documents/x", "Documents/y", "%WORK_DIR%/z"}) directory_.Write(file, file);
  SetUpEntries(R"([{"type": "res", "root": "%WORK_DIR%/a/../b"}, 7, {"type": 7, "root": "%WORK_DIR%"}, {},
                   {"type": "bad", "loader": "unknown"}, {"type": "res", "root": "%DOC_DIR%", "depth": "deep"},
                   {"type": "script", "opener": "sys", "root": "%WORK_DIR%\\%WORK_DIR%"}])");

  std::vector<std::pair<std::string_view, IFileDevice*>> devices;
  GetFileDeviceList(devices);
  EXPECT_THAT(devices, testing::ElementsAre(testing::Key("res"), testing::Key("script")));
  EXPECT_EQ(Read("res:x") + ' ' + Read("res:y") + ' ' + Read("script:z"), "b/x Documents/y %WORK_DIR%/z");
}

TEST_F(HvfsDeviceTest, ExecutableEntriesReachTheSearchPathOfChildren) {
  std::filesystem::permissions(directory_.Write("bin/greet", "#!/bin/sh\necho hello"),
                               std::filesystem::perms::owner_all);
  const testkit::ScopedVariable path("PATH", "/usr/bin");
  SetUpEntries(R"([{"type": "executable", "os": "android", "root": "%WORK_DIR%/other"},
                   {"type": "executable", "os": "win64", "root": "%WORK_DIR%/bin"},
                   {"type": "executable", "root": "%WORK_DIR%\\bin"}])");
  EXPECT_EQ(std::getenv("PATH"), "/usr/bin:" + directory_ / "bin");
  EXPECT_EQ(testkit::OutputOf({{"greet"}}), "hello\n");
  EXPECT_EQ(GetFileDevice("executable", false), nullptr);
}

}  // namespace
}  // namespace halvo::hvio3
