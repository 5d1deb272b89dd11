/*
 * Runs the game's file access against real files: a package and a loose folder, both below one
 * work folder. Most tests go through the `GameFiles` fixture, which writes the files, brings the
 * process-wide file system up to date and sets the resource root again. They cover path clean-up,
 * aliases, package reloading, listeners, root checks and saving. The script path tests at the end
 * use file systems and strings of their own.
 */
#include "game/file_system.h"

#include <gmock/gmock.h>

#include "basekit/watcher_object.h"
#include "game/file_system_mgr.h"
#include "game/interface_mgr.h"
#include "game/res_file_system.h"
#include "game/script_paths.h"
#include "game/virtual_path.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/hpk.h"
#include "testkit/log_capture.h"
#include "testkit/process_state.h"
#include "utils/directories.h"

namespace halvo::game {
namespace {

using testing::ElementsAre;

/// The file's contents, or "-" for none.
std::string Consume(IFile* file) {
  if (!file) return "-";
  std::string contents(file->GetSize(), '\0');
  // Asking for one byte more than the size makes the read run into the end, so the count shows the
  // true length and `Eof` must hold.
  EXPECT_EQ(file->Read(contents.data(), contents.size() + 1), contents.size());
  EXPECT_TRUE(file->Eof());
  file->Release();
  return contents;
}

/// The game file system over the package "pack" and the folder "res" of the emptied work folder. The file systems are
/// the process's and take the working directory at their first use, so every test runs in the same folder.
class GameFiles : public testing::Test {
 protected:
  GameFiles() {
    // Must come before the first `GetGameFileSystem`, which is when the working directory is
    // taken.
    utils::SetWorkingDirectory(root_);
    dir_.Write("res/ui/main.py", "main");
    dir_.Write("res/pkg/data/x.txt", "aliased");
    dir_.Write("res/Sky.CUBE", "image");
    dir_.Write("script/init.py", "");  // The game's scripts may be mounted here too, and a reload would find none.
    WritePackage("one");

    files_ = GetGameFileSystem();
    filesystem::HVFileSystemConfig config;
    // The order gives the loader indexes: 0 is the package and 1 the loose folder, which a later
    // test looks up by number.
    config.loaders = {{"os", "hpk", root_ + "\\pack", 0, false}, {"os", "discrete", root_ + "\\res", 0, false}};
    // The file system is the process's and takes its loaders once; later tests bring them up to date with the folder.
    if (!files_->Engine()->Initialize(config)) files_->Engine()->ReloadAll();
    InterfaceMgr::Instance()->Register("fileSystem", static_cast<IFileSystem*>(files_));
    resources_ = GetResFileSystem();
    // Needed for every test, since one of them moves the root of this shared object to another
    // folder.
    resources_->SetRoot((root_ + "\\res").c_str());
  }

  void WritePackage(const std::string& contents) { testkit::WriteHpk(dir_ / "pack.hpk", {{"packed.txt", contents}}); }

  std::string Read(const char* path) { return Consume(files_->Open(path, nullptr, false)); }

  const testkit::TempDir& dir_ = testkit::FreshWorkDir();
  const std::string root_ = platform::WindowsPath(dir_.Path());
  FileSystem* files_;
  ResFileSystem* resources_;
};

TEST_F(GameFiles, PathsAreStandardisedOrRefused) {
  const std::size_t watchers = WatcherObject::LiveCount();  // Those of the process, such as a running script host's.
  // Leading, doubled and backward slashes are evened out, and "x/.." cancels itself although there
  // is no folder x.
  for (const char* path : {"/ui/main.py", "ui\\.\\main.py", "x/../ui//main.py"}) EXPECT_EQ(Read(path), "main") << path;
  // The first path would end at an existing file but climbs out of the root on its way. The next
  // two are refused for the tab and the colon, and the last simply does not exist. All four must
  // look alike to the caller.
  for (const char* path : {"../res/ui/main.py", "ui/main.py\t", "res:ui/main.py", "missing"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Read(path), "-");
    EXPECT_FALSE(files_->HasFile(path, nullptr));
    EXPECT_EQ(files_->AbsolutePath(path), "");
    EXPECT_EQ(files_->GetTimestamp(path), -1);
    EXPECT_EQ(files_->Remove(path), 0);
  }
  // The two file systems spell the same file differently: one with backslashes throughout, the
  // other with the slashes of the host's path behind the drive.
  EXPECT_EQ(files_->AbsolutePath("ui/main.py"), root_ + "\\res\\ui\\main.py");
  EXPECT_EQ(resources_->AbsolutePath("ui/main.py"), "Z:" + dir_ / "res/ui/main.py");
  EXPECT_EQ(files_->RelativePath((root_ + "/res/ui/main.py").c_str()), "ui\\main.py");
  // An equal count shows that the opened files were all released and that the refused paths left
  // no object behind.
  EXPECT_EQ(WatcherObject::LiveCount(), watchers);
}

TEST_F(GameFiles, AFileSeeksAndItsBufferOutlivesIt) {
  IFile* const file = files_->Open("pkg/data/x.txt", nullptr, false);
  ASSERT_NE(file, nullptr);
  // The file has 7 bytes: two back from the end is 5, one further is 6, and the jump to 99 lies
  // beyond the end and leaves the position at 6.
  file->Seek(-2, SEEK_END);
  file->Seek(1, SEEK_CUR);
  file->Seek(99, SEEK_SET);
  EXPECT_EQ(file->Tell(), 6u);
  const std::shared_ptr<char> buffer = file->GetSharedBuffer();
  file->Release();
  // The file object is already released here, so the shared pointer alone must keep the 7 bytes
  // alive.
  EXPECT_EQ(std::string(buffer.get(), 7), "aliased");
}

TEST_F(GameFiles, AliasesMatchBytesAndServeOpeningAndRemovingOnly) {
  // The target comes first and the prefix it stands in for second. Of the two targets given for
  // "data", the one added first is used.
  files_->AddAlias("other", "data/sub");
  files_->AddAlias("pkg/data", "data");
  files_->AddAlias("second", "data");
  files_->AddAlias("anything", "");
  // The alias "data/sub" is spelled with a slash and so misses this path, which falls to "data"
  // instead.
  EXPECT_EQ(files_->ApplyAliases("data\\sub\\x.txt"), "pkg\\data\\sub\\x.txt");
  // A prefix need not end at a folder name: "data" also matches the start of "database".
  EXPECT_EQ(files_->ApplyAliases("database"), "pkg\\database");
  EXPECT_EQ(files_->RevertAliases("other/y"), "data/sub/y");

  EXPECT_EQ(Read("data/x.txt"), "aliased");
  // The same path was just opened through its alias, but the existence check looks for it
  // literally.
  EXPECT_FALSE(files_->HasFile("data/x.txt", nullptr));
  EXPECT_EQ(files_->Remove("data/x.txt"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "res/pkg/data/x.txt"));
}

TEST_F(GameFiles, PackagesAreReloadedAndUnloadedByTheirFile) {
  const std::string package = root_ + "\\pack.hpk";
  FileSystemMgr* const manager = FileSystemMgr::Instance();
  manager->Register("res", files_->Engine());

  // Changes the package on disk only. The loaded one still serves "one" until it is reloaded by
  // its full path.
  WritePackage("two");
  EXPECT_EQ(Read("packed.txt"), "one");
  files_->Reload(package.c_str());
  EXPECT_EQ(Consume(manager->Open("res", "/packed.txt", true)), "two");
  manager->UnloadPackage(package.c_str());
  EXPECT_FALSE(manager->HasFile("res", "packed.txt"));
  manager->ReloadPackage(package.c_str());
  EXPECT_TRUE(manager->HasFile("res", "packed.txt"));
  EXPECT_EQ(manager->Open("unknown", "packed.txt", false), nullptr);

  // A loose folder is unloaded by its path just as a package is.
  files_->Unload((root_ + "\\res").c_str());
  EXPECT_EQ(Read("ui/main.py"), "-");
  manager->ReloadPackages();
  EXPECT_EQ(Read("ui/main.py"), "main") << "the folder has the file system's name";

  for (const char* whole : {"C:\\game.data\\patch", "patch.hpk", "a/b"}) EXPECT_EQ(PackageRoot(whole), whole);
}

TEST_F(GameFiles, ListenersAreCalledInOrderAndRemovedOneAtATime) {
  const FileListener a = [](void* heard, bool, void*) { *static_cast<std::string*>(heard) += 'a'; };
  const FileListener b = [](void* heard, bool, void*) { *static_cast<std::string*>(heard) += 'b'; };
  for (const FileListener listener : {a, b, a}) resources_->AddListener(listener);
  // Takes out the first of the two equal entries, so a, b, a becomes b, a and the text reads "ba".
  resources_->RemoveListener(a);
  std::string heard;
  resources_->NotifyListeners(&heard, true, nullptr);
  EXPECT_EQ(heard, "ba");
  // The list belongs to the process, so it is emptied for the tests that follow. The game file
  // system must see the same list.
  for (const FileListener listener : {a, b}) resources_->RemoveListener(listener);
  EXPECT_TRUE(GetGameFileSystem()->Listeners().empty());
}

TEST_F(GameFiles, ResourcePathsConvertBothWaysAtAnyLength) {
  // The long name goes far past usual path limits, and the leading dot must be taken as part of a
  // name, not as the current folder.
  const std::string name = ".hidden\\" + std::string(2000, 'x');
  const std::string full = root_ + "\\res\\" + name;
  std::string text = name;
  // Output and input are the same string here, so the conversion must not overwrite its source
  // before it has read it.
  resources_->MakeFullPath(text, text.c_str());
  EXPECT_EQ(text, full);
  resources_->MakeResourcePath(text, text.c_str());
  EXPECT_EQ(text, name);
  resources_->MakeResourcePath(text, "D:/other/x.txt");
  EXPECT_EQ(text, "D:\\other\\x.txt");
  // This call and the next differ only in what `text` holds beforehand: first a path on drive D,
  // then the full path itself, for which the result is empty and true.
  EXPECT_FALSE(resources_->MakeRelativePath(text, full.c_str()));
  EXPECT_EQ(text, full);
  EXPECT_TRUE(resources_->MakeRelativePath(text, full.c_str()));
  EXPECT_EQ(text, "");

  EXPECT_EQ(resources_->GetDefaultRoot(), root_ + "\\res");
  EXPECT_EQ(resources_->GetLoaderRoot(1), root_ + "\\res");
  EXPECT_EQ(resources_->GetLoaderRoot(-1), nullptr);
  // The count itself is the first index past the end.
  EXPECT_EQ(resources_->GetLoaderRoot(static_cast<int>(resources_->GetLoaderCount())), nullptr);
}

TEST_F(GameFiles, OnlyWhatLiesBelowTheRootIsInIt) {
  // Relative paths start at the root. "res2" begins with the same letters as the root folder, so
  // comparing bare prefixes would wrongly accept it. The last case is the same path on another
  // drive.
  const std::pair<std::string, bool> kCases[] = {
      {"a\\b", true},         {"", true},       {root_ + "/res/x", true},
      {"..\\res2\\x", false}, {"..\\x", false}, {"D:" + root_.substr(2) + "\\res\\x", false},
  };
  for (const auto& [path, inside] : kCases) EXPECT_EQ(resources_->IsInRoot(path.c_str()), inside) << path;
}

TEST_F(GameFiles, ResolvingWarnsOfPathsThatLeaveTheRootOrAreNotAscii) {
  {
    const testkit::LogCapture log;
    // Both spellings come to C:\g\res, so the first call logs a change of root and the second does
    // not.
    resources_->SetRoot("C:/g/res/");
    resources_->SetRoot("C:\\g\\x\\..\\res");
    EXPECT_THAT(log.Lines(),
                ElementsAre(R"(Resource root directory: C:\g\res)",
                            "Resource root directory changed: \"" + root_ + R"(\res" -> "C:\g\res"!)",
                            "FileSystem::SetSearchRoot is deprecated!", R"(Resource root directory: C:\g\res)"));
  }
  // Alone, a relative first path is resolved against the root. Beside a second path, a plain "a/b"
  // stays relative and the second one is resolved. An absolute first path leaves the second output
  // empty, and its non-ASCII letter draws no warning.
  const struct {
    const char *path, *second_path, *output, *second_output, *warning;
  } kCases[] = {
      {".a/b", nullptr, R"(C:\g\res\.a\b)", "", nullptr},
      {"a/b", "dir", R"(a\b)", R"(C:\g\res\dir)", nullptr},
      {"a", "D:/dir", "a", R"(D:\dir)", nullptr},
      {"D:/é", "dir", R"(D:\é)", "", nullptr},
      {"../a", "", R"(C:\g\a)", "", R"(File path is not in resource root path:("../a", "C:\g\res"))"},
      {"a", "../d", "a", R"(C:\g\d)", R"(File path is not in resource root path:("C:\g\d", "C:\g\res"))"},
      {"é", nullptr, R"(C:\g\res\é)", "", R"~(File name contains Chinese characters:("é", "(null pointer)"))~"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const testkit::LogCapture log;
    // Filled beforehand so that an output expected to be empty shows that it was really cleared.
    std::string output = "stale", second_output = "stale";
    resources_->ResolvePaths(output, second_output, c.path, c.second_path);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(second_output, c.second_output);
    // A null warning means that nothing at all may be logged.
    EXPECT_EQ(log.Lines(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
}

TEST_F(GameFiles, TheVariantWithoutGraphicsOpensNoImageAndSavesNothing) {
  IResFileSystem* const bare = GetScResFileSystem();
  EXPECT_EQ(Consume(resources_->Open("Sky.CUBE", nullptr, false)), "image");
  EXPECT_EQ(Consume(bare->Open("Sky.CUBE", nullptr, false)), "-");
  EXPECT_EQ(Consume(bare->Open("ui/main.py", nullptr, false)), "main");
  // Reports success although nothing is written, as the next read shows. The full variant then
  // writes the same name to disk.
  EXPECT_TRUE(bare->Save("new.txt", "new", 3));
  EXPECT_EQ(Read("new.txt"), "-");
  EXPECT_TRUE(resources_->Save("new.txt", "new", 3));
  EXPECT_EQ(dir_.Read("res/new.txt"), "new");
}

// Each case has its own folder and file system, so nothing carries over. An init file in
// "script/engine" still gives "\script", the first folder on the way to it, and without any init
// the answer is the bare relative name "script".
TEST(ScriptPaths, TheRootIsTheFirstFolderWithALooseInit) {
  const std::pair<const char*, const char*> kCases[] = {
      {"script/init.py", "\\script"}, {"script/engine/init.py", "\\script"}, {"script/other.py", nullptr}};
  for (const auto& [file, folder] : kCases) {
    const testkit::TempDir dir;
    const std::string root = platform::WindowsPath(dir.Path());
    dir.Write(file, "");
    filesystem::HVFileSystem scripts;
    // The trailing "\." of the loader root must not turn up in the result.
    scripts.Initialize(ScriptLoaders(root + "\\.", ""));
    EXPECT_EQ(FindScriptRoot(scripts), folder ? root + folder : "script") << file;
  }
}

// The second %WORK_DIR% tells the two apart: one function replaces it and the other leaves it.
// Lower-case names are left alone by both.
TEST(ScriptPaths, MacrosAreReplacedEverywhereButVariablesOnlyOnce) {
  std::string macros = "%WORK_DIR%;%DOC_DIR%;%APP_DIR%;%WORK_DIR%;%work_dir%", variables = macros;
  ExpandDirectoryMacros(macros, "w", "d", "a");
  // The order of arguments differs from the call above: here the application folder comes first,
  // there the work folder does.
  ExpandPathVariables(variables, "a", "w", "d");
  EXPECT_EQ(macros, "w;d;a;w;%work_dir%");
  EXPECT_EQ(variables, "w;d;a;%WORK_DIR%;%work_dir%");
}

}  // namespace
}  // namespace halvo::game
