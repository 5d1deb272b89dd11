/*
 * Runs the file system functions on real files in a temporary folder: resolving paths, opening,
 * saving, removing, listing, and finding the process's own directories. The fixture registers a
 * NativeFileDevice under the name "dev" with the folder's "root" as its root, so a "dev:" path and
 * a direct path through directory_ meet at the same file, and each can check the other. Registered
 * devices are shared by the whole process, so the fixture resets them after every test. The tests
 * with links act partly as a second user and are skipped where that isolation is not available.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "hvio3/file_stream.h"
#include "hvio3/file_system.h"
#include "hvio3/native_file_device.h"
#include "platform/beneath.h"
#include "platform/paths.h"
#include "testkit/beneath.h"
#include "testkit/files.h"
#include "testkit/isolation.h"
#include "testkit/process_state.h"

namespace halvo::hvio3 {
namespace {

using platform::WindowsPath;
using testing::ElementsAre;
using testing::IsEmpty;

// The members depend on their order: root_ is built from directory_, and device_ from root_. The
// constructor's body runs after all three, so the device is complete when it is registered.
class NativeDeviceTest : public testing::Test {
 protected:
  NativeDeviceTest() { SetFileDevice("dev", device_); }
  ~NativeDeviceTest() override { ResetFileSystem(); }

  const testkit::TempDir directory_;
  const std::string root_ = WindowsPath(directory_ / "root");
  const std::shared_ptr<IFileDevice> device_ =
      std::make_shared<NativeFileDevice>(io::GetOpener(io::OpenerType_Sys), root_);
};

TEST_F(NativeDeviceTest, PathsGoToTheDeviceThatTheyName) {
  EXPECT_EQ(GetRealPath("dev:/a/b"), root_ + "\\a\\b");
  EXPECT_EQ(GetRealPath("dev:"), root_);
  EXPECT_EQ(device_->GetRealPath("a/b"), root_ + "\\a\\b");
  // No device is registered as "res", so the name stays in front and only the slashes are turned.
  EXPECT_EQ(GetRealPath("res:x/y"), "res:x\\y");
  EXPECT_TRUE(Exists(WindowsPath(directory_.Path())));

  EXPECT_EQ(GetFileDevice("dev", false), device_.get());
  EXPECT_EQ(GetFileDevice("res", false), nullptr);
  // With true, an unknown name falls back to the device registered under the empty name; with
  // false, as above, it gives null.
  EXPECT_EQ(GetFileDevice("res", true), GetFileDevice("", false));

  // The default device cannot be replaced this way: the empty name still leads to another device
  // than device_.
  SetFileDevice("", device_);
  EXPECT_NE(GetFileDevice("", false), device_.get());
  std::vector<std::pair<std::string_view, IFileDevice*>> devices;
  GetFileDeviceList(devices);
  EXPECT_THAT(devices, ElementsAre(testing::Key(""), testing::Key("dev")));
  ResetFileSystem();
  EXPECT_EQ(GetFileDevice("dev", false), nullptr);
}

TEST_F(NativeDeviceTest, NoPathLeavesTheRoot) {
  const std::string outside = directory_.Write("outside", "kept");
  directory_.Write("root/a/inside", "");
  // Dots are allowed as long as the path stays below the root on its way.
  EXPECT_TRUE(Exists("dev:a/../a/inside"));

  // Several spellings of the same attempt: dots with either slash, a second colon, and a whole
  // path in host or Windows form. In "/a/./..\\..\\outside" the first ".." returns to the root and
  // the second would climb above it, so the path resolves to nothing.
  for (const std::string& path : std::initializer_list<std::string>{
           "dev:../outside", "dev:/a/./..\\..\\outside", "dev:..", "dev:/" + outside, "dev::" + outside,
           "dev::../outside", "dev:" + WindowsPath(outside), "dev:/" + WindowsPath(outside)}) {
    EXPECT_EQ(GetRealPath(path), "") << path;
    // OpenRead and OpenNew hand out plain pointers; null is expected here, so nothing has to be
    // released.
    EXPECT_FALSE(Exists(path) || OpenRead(path) || OpenNew(path) || CreateDir(path + "/new")) << path;
    EXPECT_FALSE(Remove(path) || RemoveAll(path)) << path;
    EXPECT_THAT(ListDir(path, true, true, true), IsEmpty()) << path;
  }
  EXPECT_EQ(directory_.Read("outside"), "kept");
}

TEST_F(NativeDeviceTest, WhatChangesFilesNeverActsOutsideTheRootThroughALink) {
  if (const auto reason = testkit::WhyNoIsolation()) GTEST_SKIP() << *reason;
  namespace fs = std::filesystem;
  // Another user may write into the device's folder, and links it to the victim's own files outside.
  const std::string victim = directory_ / "victim";
  testkit::SharedFolder(directory_.Path(), "root");
  // Uses | instead of ||, so that every link and folder is attempted. Each call returns 0 on
  // success, and the result is 0 only if all of them worked.
  const auto plant = [&] {
    return symlink(victim.c_str(), (directory_ / "root/link").c_str()) |
           symlink((victim + "/file").c_str(), (directory_ / "root/file link").c_str()) |
           mkdir((directory_ / "root/tree").c_str(), 0777) |
           symlink(victim.c_str(), (directory_ / "root/tree/deeper link").c_str());
  };
  // Directory iteration has no fixed order, so the names are sorted before two listings are
  // compared.
  const auto victim_files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(victim)) names.push_back(entry.path().string());
    std::ranges::sort(names);
    return names;
  };

  // The body must leave "root" empty, as it checks near its end, because plant creates the same
  // names anew and would fail on leftovers if the body runs again.
  testkit::ByKernelAndWalked([&] {
    ASSERT_EQ(testkit::AsUser(testkit::kAttacker, plant), 0);
    directory_.Write("victim/file", "the victim's");
    directory_.Write("victim/sub/file", "the victim's");
    const auto before = victim_files();

    // Here the link stands in the middle of the path, so following it would change files in the
    // other folder.
    EXPECT_FALSE(Remove("dev:link/file"));
    EXPECT_FALSE(RemoveAll("dev:link/sub"));
    EXPECT_FALSE(UniqueFile(OpenNew("dev:link/new")));
    // Here the link is the last component. Opening for writing must refuse it too, or the file it
    // points to would be emptied.
    EXPECT_FALSE(UniqueFile(OpenNew("dev:file link")));
    EXPECT_FALSE(CreateDir("dev:link/made/deeper"));
    EXPECT_EQ(victim_files(), before);
    EXPECT_EQ(directory_.Read("victim/file"), "the victim's");

    // Removal acts on the link itself, so it succeeds and leaves the target alone. "tree" holds a
    // link one level down, which shows that the recursive walk does not enter links either.
    EXPECT_TRUE(Remove("dev:file link"));
    EXPECT_TRUE(RemoveAll("dev:link")) << "a link is removed as a link";
    EXPECT_TRUE(RemoveAll("dev:tree"));
    EXPECT_TRUE(fs::is_empty(directory_ / "root"));
    EXPECT_EQ(victim_files(), before);
  });
  // A failed ASSERT inside the lambda returns only from the lambda, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;

  // Below the root, links aside, nothing has changed.
  EXPECT_TRUE(CreateDir("dev:a/b"));
  EXPECT_TRUE(FileStream::WriteAllText("dev:a/b/c", "written"));
  // "a/made" does not exist yet; saving creates the folders on the way.
  EXPECT_TRUE(FileStream::WriteAllText("dev:a/made/on the way", "written"));
  EXPECT_EQ(directory_.Read("root/a/b/c") + directory_.Read("root/a/made/on the way"), "writtenwritten");
  EXPECT_TRUE(RemoveAll("dev:a"));
}

// Repeats the link rules for paths that name no device, and then checks folders in which changes
// are refused for the whole process.
TEST_F(NativeDeviceTest, APathGivenWholeIsChangedByTheSameRules) {
  if (const auto reason = testkit::WhyNoIsolation()) GTEST_SKIP() << *reason;
  namespace fs = std::filesystem;
  const std::string shared = testkit::SharedFolder(directory_.Path(), "shared");
  const std::string victim = directory_.Write("victim/file", "the victim's");
  fs::create_directory(directory_ / "mine");
  // This link is made by the test's own user and is followed below, while the one made by the
  // other user in the same folder is refused.
  fs::create_directory_symlink(directory_ / "mine", shared + "/own link");
  ASSERT_EQ(
      testkit::AsUser(testkit::kAttacker, [&] { return symlink(victim.c_str(), (shared + "/file link").c_str()); }), 0);
  const auto whole = [&](const std::string& relative) { return WindowsPath(shared + '/' + relative); };

  testkit::ByKernelAndWalked([&] {
    EXPECT_FALSE(UniqueFile(OpenNew(whole("file link"))));
    EXPECT_EQ(directory_.Read("victim/file"), "the victim's");
    EXPECT_TRUE(FileStream::WriteAllText(whole("own link/made/file"), "written"));
    EXPECT_EQ(directory_.Read("mine/made/file"), "written");
    // Removes what this round wrote, so that a further round has to create the folder again.
    EXPECT_TRUE(RemoveAll(whole("own link/made")));
  });

  // A folder that nothing may change, such as one of another user's, whatever path or link leads there. In a child,
  // since the refusal lasts as long as the process.
  const std::string refused = directory_.Write("refused/kept", "kept");
  fs::create_directory(directory_ / "refused/deep");
  fs::create_directory_symlink(directory_ / "refused", directory_ / "to refused");
  const auto in = [&](const std::string& relative) { return WindowsPath(directory_ / relative); };
  EXPECT_EQ(testkit::AsUser(0,
                            [&] {
                              const std::string folder = directory_ / "refused";  // ASCII, as every temporary one.
                              platform::RefuseChangesIn(std::wstring(folder.begin(), folder.end()).c_str(),
                                                        "refused for the test");
                              // The device's root lies inside the refused folder, so the refusal
                              // must hold for paths through a device as well as for whole ones.
                              SetFileDevice("inside", std::make_shared<NativeFileDevice>(
                                                          io::GetOpener(io::OpenerType_Sys), in("refused/deep")));
                              // An entry is true when something went wrong. The first six are
                              // changes that must be refused: through the device, directly, and by
                              // way of a link. The last two are negated, because writing elsewhere
                              // and reading inside the refused folder must still work.
                              const bool changed[] = {
                                  UniqueFile(OpenNew("inside:new")) != nullptr,
                                  UniqueFile(OpenNew(in("refused/new"))) != nullptr,
                                  UniqueFile(OpenNew(in("to refused/new"))) != nullptr,
                                  CreateDir(in("refused/sub")),
                                  Remove(in("refused/kept")),
                                  RemoveAll(in("refused")),
                                  !FileStream::WriteAllText(in("elsewhere"), "written"),
                                  UniqueFile(OpenRead(in("refused/kept"))) == nullptr,
                              };
                              int which = 0;  // A bit for each that did what it should not.
                              // If only the third entry is true, the result is 1 << 2 = 4, so a
                              // failure tells which step it was. Eight entries give at most 255.
                              for (std::size_t i = 0; i < std::size(changed); ++i) which |= changed[i] << i;
                              return which;
                            }),
            0);
  EXPECT_EQ(directory_.Read("refused/kept"), "kept");
  EXPECT_FALSE(fs::exists(directory_ / "refused/new") || fs::exists(directory_ / "refused/sub"));
}

TEST_F(NativeDeviceTest, APathWithANulNamesNothing) {
  directory_.Write("root/a/kept", "kept");
  using namespace std::literals;
  // The s and sv suffixes keep the NUL and what follows it; a plain literal would end there. Cut
  // at the NUL, each of these would name an existing folder, so a function that ignored the rest
  // could remove "root/a" or the whole root.
  for (const std::string& path :
       {"dev:a/\0"s, "dev:a\0/kept"s, root_ + "\\a\\\0"s, WindowsPath(directory_ / "root\0"sv)}) {
    EXPECT_EQ(GetRealPath(path), "") << path;
    EXPECT_FALSE(Exists(path) || IsDir(path) || OpenRead(path) || OpenNew(path) || CreateDir(path)) << path;
    EXPECT_FALSE(Remove(path) || RemoveAll(path)) << path;
    EXPECT_THAT(ListDir(path, true, true, true), IsEmpty()) << path;
  }
  EXPECT_EQ(directory_.Read("root/a/kept"), "kept");
}

TEST_F(NativeDeviceTest, SavingMakesDirectoriesAndReplacesTheWholeFile) {
  // The first two saves use relative paths, which resolve against the current directory.
  ASSERT_TRUE(SetCurrentDirectoryW(ToUtf16(directory_.Path().c_str()).c_str()));
  EXPECT_TRUE(FileStream::WriteAllText("root/new/😀.txt", "a long first version"));
  // With kTerminated the text's length is found from its terminator. The file must hold just these
  // five bytes, with no rest of the longer first version.
  EXPECT_TRUE(FileStream::WriteAllText("root/new/😀.txt", "short", kTerminated));
  EXPECT_EQ(directory_.Read("root/new/😀.txt"), "short");

  std::string text;
  std::vector<std::uint8_t> data;
  std::shared_ptr<char> shared;
  std::uint64_t size = 0;
  ASSERT_TRUE(FileStream::ReadAllText("dev:new/😀.txt", text) && FileStream::ReadAllBinary("dev:new/😀.txt", data) &&
              FileStream::ReadAllBinary("dev:new/😀.txt", shared, size));
  EXPECT_EQ(text, "short");
  EXPECT_EQ(std::string(data.begin(), data.end()), "short");
  // The shared buffer comes with its size, and only that many bytes are compared.
  EXPECT_EQ(std::string(shared.get(), size), "short");

  // Remove refuses a directory that still has a file in it; RemoveAll takes the contents along.
  EXPECT_FALSE(Remove("dev:new"));
  EXPECT_TRUE(RemoveAll("dev:new"));
  EXPECT_FALSE(FileStream::Exists("dev:new"));
}

TEST_F(NativeDeviceTest, ShortTransfersFail) {
  // Every write to this device fails for lack of space, although opening it works, so the failure
  // has to come from the write.
  EXPECT_FALSE(FileStream::WriteAllText("/dev/full", "no room"));

  // The kernel's attribute files claim a whole page, and hold one line.
  const std::string overstated = "/sys/devices/system/cpu/online";
  // The case needs a file that claims more bytes than it yields; where the sizes agree there is
  // nothing to test.
  if (!Exists(overstated) || std::filesystem::file_size(overstated) <= testkit::ReadFile(overstated).size())
    GTEST_SKIP() << "this kernel states the true size of " << overstated;
  std::string text = "untouched";
  std::shared_ptr<char> shared;
  std::uint64_t size = 0;
  EXPECT_FALSE(FileStream::ReadAllText(overstated, text) || FileStream::ReadAllBinary(overstated, shared, size));
  // A failed read leaves the caller's text as it was.
  EXPECT_EQ(text, "untouched");
}

TEST_F(NativeDeviceTest, AFileStreamEndsOnlyTheFileThatItOwns) {
  directory_.Write("root/digits", "0123456789");
  const UniqueFile file(OpenRead("dev:digits"));
  // The stream only borrows the file, and closing it remains the task of UniqueFile.
  FileStream stream(file.get(), /*owned=*/false);
  EXPECT_EQ(stream.Seek(-3, Stream::kFromEnd), 7);
  // Going 20 back from 7 would end before the start, so the position stays at 7.
  EXPECT_EQ(stream.SeekCur(-20), 7);
  EXPECT_EQ(stream.Write("x", 1), 0);

  // Even a failed open lets go of the earlier file, so the stream then reports length and position
  // 0. The borrowed file is still open at 7, and the next byte read is '7'.
  EXPECT_FALSE(stream.OpenRead("dev:missing"));
  EXPECT_EQ(stream.Length() + stream.Position(), 0);
  char next = 0;
  EXPECT_EQ(file->Read(&next, 1), 1);
  EXPECT_EQ(next, '7');
  file->Close();
  // A closed file can still be called, and each of these calls gives 0.
  EXPECT_EQ(file->Read(&next, 1) + file->Length() + file->Seek(0, Stream::kFromEnd), 0);
}

TEST_F(NativeDeviceTest, WalksListEachEntryOnce) {
  for (const char* file : {"root/a/b/c", "root/a/d", "root/e"}) directory_.Write(file, "");
  ASSERT_TRUE(CreateDir("dev:f/g"));
  // The link points back to "root/a", so a walk that followed it would go round in circles. The
  // listings leave it out altogether.
  std::filesystem::create_directory_symlink("..", directory_ / "root/a/b/cycle");

  // The flags ask for subfolders, files and directories, in that order. With both kinds wanted, a
  // folder is followed at once by its contents; with files only, a level's own files come before
  // those of its subfolders, hence "e" before "a/d".
  EXPECT_THAT(ListDir("dev:", true, true, true), ElementsAre("a", "a/b", "a/b/c", "a/d", "e", "f", "f/g"));
  EXPECT_THAT(ListDir("dev:", true, true, false), ElementsAre("e", "a/d", "a/b/c"));
  EXPECT_THAT(ListDir("dev:", false, false, true), ElementsAre("a", "f"));
  EXPECT_THAT(ListDir("dev:", true, false, false), IsEmpty());
}

TEST_F(NativeDeviceTest, DirectoriesAreFoundOnce) {
  // The name is appended without a separator, so the directory must end with one.
  EXPECT_EQ(GetAppDir() + "hvio3_tests", WindowsPath(testkit::BuiltFile("hvio3_tests")));
  // Every test that meets the work folder works in this one, so the first call in the process found it here.
  const testkit::TempDir& work = testkit::FreshWorkDir();
  const std::string work_dir = GetWorkDir();
  EXPECT_EQ(work_dir, WindowsPath(work.Path()));
  EXPECT_EQ(GetDocDir(), "Z:" + work / "Documents");
  const testkit::KeepWorkingDirectory keep_directory;
  // The work folder is fixed at its first use, so moving the process elsewhere must not change the
  // answer.
  std::filesystem::current_path("/");
  EXPECT_EQ(GetWorkDir(), work_dir);
}

}  // namespace
}  // namespace halvo::hvio3
