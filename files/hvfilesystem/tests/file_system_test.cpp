/*
 * Mounts loaders over a temporary folder and checks the file system as a whole: initialisation,
 * the order in which loaders answer, reloading, the conflict file, the blacklist, the registries
 * and use from several threads. Each test writes its files through dir, configures fs or a
 * registry, and then asks by relative name. Loaders are addressed by their position in the mounted
 * list, so the order of that list is part of the expectations. Where a refusal gives only false,
 * the captured log tells which reason applied.
 */
#include <filesystem>
#include <latch>
#include <thread>

#include "fixtures.h"
#include "hpk/ccz.h"
#include "hvfilesystem/discrete_loader.h"
#include "hvfilesystem/registries.h"
#include "hvfilesystem/zip_stub_opener.h"

namespace halvo::filesystem {
namespace {

using namespace std::literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::Not;

TEST_F(FileSystemTest, ItIsInitialisedOnceByTheFirstConfigurationThatYieldsALoader) {
  dir.Write("root/file", "");
  const testkit::LogCapture log;
  // None of the three entries yields a loader; tar has no creator and ftp no opener. The failed
  // call does not use up the one initialisation, so the Mount below still succeeds.
  EXPECT_FALSE(fs.Initialize(
      {.loaders = {
           Loader("discrete", "lib/python.zip"), Loader("tar", "root"), {"ftp", "discrete", dir / "root", 0, false}}}));
  // Index 1000 is far past the end and still accepted. Nothing is served from this loader before a
  // configuration is taken, and the count of one after Mount shows that it does not add to the
  // mounted ones.
  EXPECT_TRUE(fs.InsertLoader(1000, Loader("discrete", "root")));
  EXPECT_FALSE(fs.HasFile("file") || Read("file") || fs.Save("file", "", 0));

  Mount({Loader("discrete", "root")});
  EXPECT_EQ(fs.LoaderCount(), 1);
  EXPECT_FALSE(fs.GetLoader(1));
  Read("unlogged");
  // A repeated call returns false but still applies its logging option, so only the second of the
  // two failed reads leaves a line.
  EXPECT_FALSE(fs.Initialize({.logOpenFailure = true}));
  Read("logged");
  EXPECT_TRUE(fs.HasFile("file"));

  EXPECT_THAT(log.Lines(), IsSupersetOf({"FileLoaderCreator tar not found!", "RealFileOpener ftp not found!",
                                         "black list for  not support.", "HVFileSystem has already been initialized!",
                                         "Open failed, path is logged"}));
  EXPECT_THAT(log.Lines(), Not(Contains("Open failed, path is unlogged")));
}

TEST_F(FileSystemTest, LoadersAreAskedInOrder) {
  WriteHpk("patch.hpk", {{"patched", "patch"}}, COMPRESS_TYPE_ZSTD);
  for (const char* name : {"patched", "inner/twice", "twice"}) dir.Write("outer/"s + name, name);
  // The hpk entry without a package behind it keeps index 0, so patch is 1, outer is 2 and
  // outer/inner is 3. The name twice is thus held by loader 2 and, with other contents, by loader
  // 3.
  Mount({Loader("hpk", "missing"), Loader("hpk", "patch"), Loader("discrete", "outer"),
         Loader("discrete", "outer/inner")});

  EXPECT_EQ(Read("patched"), "patch");
  EXPECT_EQ(fs.GetTimestamp("patched"), -1) << "the package has it, and knows no time";
  EXPECT_EQ(Read("twice"), "twice");
  for (const char* name : {"patched", "twice", "inner\\twice", "none"}) {
    const auto [file, real_path] = fs.OpenWithRealPath(name, true);
    EXPECT_EQ(Contents(file), Read(name)) << name;
    EXPECT_EQ(real_path, fs.AbsolutePath(name)) << name;
  }
  EXPECT_EQ(fs.OpenWithRealPath("twice", false).second, Real("outer/twice"));
  std::string relative;
  // Both outer and outer/inner contain this path. The deeper root is the answer although it is
  // mounted later, which leaves x and not inner\x.
  EXPECT_EQ(fs.RelativePath(dir / "outer/inner/x", &relative), fs.GetLoader(3).get());
  EXPECT_EQ(relative, "x");

  // Remove deletes the file from every loader that has it and returns their number. Save writes to
  // one loader only, so the next Remove counts one.
  EXPECT_EQ(fs.Remove("twice"), 2);
  EXPECT_TRUE(fs.Save("twice", "once", 4));
  EXPECT_EQ(fs.Remove("twice"), 1);
}

TEST_F(FileSystemTest, ARootIsReloadedUnderAnyNameButUnloadedOnlyUnderItsOwn) {
  dir.Write("root/file", "");
  std::filesystem::create_directory_symlink("root", dir / "link");
  Mount({Loader("discrete", "root"), Loader("hpk", "patch")});

  // Unload compares the root as a path: the link to the folder does not match, while a dot and a
  // trailing slash make no difference.
  fs.Unload(dir / "link");
  EXPECT_TRUE(fs.HasFile("file"));
  fs.Unload(dir / "./root/");
  EXPECT_FALSE(fs.HasFile("file"));
  WriteHpk("patch.hpk", {{"new", ""}});
  // Reload does follow the link to the folder, but touches only the matching loader. The package
  // written meanwhile stays unseen until its own root is named, without the .hpk ending.
  fs.Reload(dir / "link");
  EXPECT_TRUE(fs.HasFile("file") && !fs.HasFile("new"));
  fs.Reload(dir / "patch");
  EXPECT_TRUE(fs.HasFile("new"));
}

TEST_F(FileSystemTest, AConflictFileSwitchesHpkLoadersOffForOpeningOnly) {
  CczCryptor zero_key;
  InitCczCryptor(zero_key);
  // The sv suffix keeps the zero bytes; as a plain C string the text would end at the first of
  // them.
  dir.Write("loose/conflicts", MakeCcz("HVCF\1\0\0\0\0\0\0\0"sv, &zero_key));
  WriteHpk("game.hpk", {{"file", "packed"}, {"both", "packed"}});
  dir.Write("loose/both", "loose");
  ASSERT_TRUE(fs.Initialize({{Loader("hpk", "game"), Loader("discrete", "loose")}, "conflicts"}));
  // The name file exists only in the package, so each way of opening it must fail, while HasFile
  // still finds it there.
  EXPECT_FALSE(Read("file") || fs.OpenZip("file") || fs.OpenWithRealPath("file", false).first);
  EXPECT_TRUE(fs.HasFile("file"));
  const auto [both, real_path] = fs.OpenWithRealPath("both", false);
  EXPECT_EQ(Contents(both), "loose");
  EXPECT_EQ(real_path, fs.AbsolutePath("both")) << "the package is still asked for the real path";
  EXPECT_THAT(real_path, testing::EndsWith("game.hpk::both"));

  fs.Remove("conflicts");
  fs.ReloadAll();
  EXPECT_FALSE(Read("file")) << "a file that is gone leaves the resolver";
  // A file of that name which does not parse as a conflict file leaves the packages on. Reloading
  // loader 1, the folder that holds it, is enough to have it read again.
  dir.Write("loose/conflicts", "no conflict file");
  fs.Reload(1);
  EXPECT_EQ(Read("file"), "packed");
}

TEST_F(FileSystemTest, TheBlacklistDeniesPathsButNotTheirOpening) {
  // The blacklist files are looked up under Documents in the working directory, so the test has to
  // move there before it initialises fs.
  std::filesystem::current_path(dir.Path());
  CczCryptor cryptor = {.key = {0xCD, 0xAB}};
  InitCczCryptor(cryptor);
  // Line ends and the zero byte both separate entries, and the blank line is skipped. The space
  // stays part of its name, so the list denies a and c but not b.
  dir.Write("Documents/scriptBlacklist", MakeCcz("a\r\n\r\nb \0c"sv, &cryptor));
  dir.Write("Documents/more", MakeCcz("d", &cryptor));
  for (const char* name : {"a", "b", "c", "d"}) dir.Write("root/"s + name, "");
  const auto found = [&] {
    std::string names;
    for (const char* name : {"a", "b", "c", "d"}) names += fs.HasFile(name) ? name : "";
    return names;
  };

  const testkit::LogCapture log;
  ASSERT_TRUE(fs.Initialize({.loaders = {Loader("discrete", "root")}, .blacklistKind = "script"}));
  EXPECT_EQ(found(), "abcd") << "the key is not the built-in one";
  // The q is no hex digit, so the text is refused and the reload still fails. The next key shows
  // what is allowed: leading blanks, a capital X and words after a space. Its number 0xABCD, low
  // byte first, gives the bytes CD and AB of the cryptor above.
  fs.SetBlacklistKey("0xabcq");
  EXPECT_FALSE(fs.reloadBlacklist());
  fs.SetBlacklistKey(" \t0XabCD and a remark");
  EXPECT_TRUE(fs.reloadBlacklist());
  EXPECT_EQ(found(), "bd");
  EXPECT_EQ(fs.AbsolutePath("a"), "");
  // The file itself is empty, so an empty string means that it opened; a failed open would give
  // nullopt.
  EXPECT_EQ(Read("a"), "");
  const auto [opened, real_path] = fs.OpenWithRealPath("a", false);
  EXPECT_TRUE(opened && real_path.empty());

  // The entry d joins a and c, which stay denied, so only b is left.
  fs.setScriptBlacklistFileName("more");
  EXPECT_TRUE(fs.reloadBlacklist());
  EXPECT_EQ(found(), "b");
  // Though fs is already initialised, this call switches the kind of blacklist. There is no list
  // file for res, so nothing is denied any more.
  fs.Initialize({.blacklistKind = "res"});
  EXPECT_EQ(found(), "abcd");
  EXPECT_THAT(log.Lines(), IsSupersetOf({"black list load ccz failed.", "**** is not valid key string",
                                         "script file a is blocked by blacklist", "black list file not exists."}));
}

TEST_F(FileSystemTest, ATagIsRegisteredOnce) {
  const auto stub = std::make_shared<HVZipStubOpener>(dir.Write("a.zip", ZipBytes({{"file", ""}})));
  // The aliasing constructor points at the sys opener but shares ownership of the stub, so the
  // built-in opener is not deleted through this pointer.
  const std::shared_ptr<io::Opener> built_in(stub, io::GetOpener(io::OpenerType_Sys));
  HVDiscreteFileLoaderCreator second_creator;
  HVFileLoaderCreatorManager& creators = *HVFileLoaderCreatorManager::Instance();

  const testkit::LogCapture log;
  EXPECT_TRUE(RegisterOpener(stub) && IsOpenerRegistered("zip"));
  // Each call runs only if the one before it returned false, and the log is compared in exactly
  // this order.
  EXPECT_FALSE(RegisterOpener(stub) || RegisterOpener(built_in) || RegisterOpener(nullptr));
  EXPECT_FALSE(creators.RegisterCreator(&second_creator) || creators.RegisterCreator(nullptr));
  EXPECT_THAT(log.Lines(), ElementsAre("Failed to register Opener: zip already registered",
                                       "Failed to register Opener: sys is built-in", "Failed to register Null opener!",
                                       "HVFileLoaderCreator with tag discrete has already been registered!",
                                       "Cannot register null creator!"));
  EXPECT_EQ(creators.GetCreator("discrete"), HVDiscreteFileLoaderCreator::Instance());
  // The registry does not belong to fs, so the tag would stay taken for later tests in the same
  // process.
  UnregisterOpener("zip");
  EXPECT_FALSE(IsOpenerRegistered("zip"));
}

TEST_F(FileSystemTest, ReadersGetWholeFilesOrNoneWhileLoadersComeAndGo) {
  const std::string text(5000, 't');
  const std::vector<std::string> kinds = {"hpk", "ppk", "zip", "indexed_discrete"};
  WriteHpk("hpk.hpk", {{"hpk", text}}, COMPRESS_TYPE_ZSTD);
  WritePackage("ppk", "ppk", {{"ppk", text}});
  WritePackage("zip", "zip", {{"zip", text}});
  dir.Write("indexed_discrete/indexed_discrete", text);
  std::vector<HVFileLoaderConfig> loaders;
  // Each kind is also the name of its root and of its only file, so a file has a single loader and
  // can vanish while that loader is unloaded.
  for (const std::string& kind : kinds) loaders.push_back(Loader(kind, kind));
  Mount(loaders);

  constexpr int kReaders = 4, kReadsEach = 300;
  std::latch readers_done(kReaders);
  const auto read = [&] {
    // Only successful reads count, so a reader goes on until it has had 300 whole files. Validate
    // comes first because a reload empties the index of the indexed loader.
    for (int whole = 0; whole < kReadsEach;) {
      const std::string& name = kinds[whole % kinds.size()];
      fs.Validate(name);
      fs.AbsolutePath(name);
      const auto contents = Read(name, whole % 3 == 0);
      EXPECT_TRUE(contents.value_or(text) == text);
      whole += contents.has_value();
    }
    readers_done.count_down();
  };
  std::vector<std::jthread> readers;
  for (int i = 0; i < kReaders; ++i) readers.emplace_back(read);

  // Every round reloads the loader that it unloaded; otherwise the readers could wait for its file
  // for ever. The extra loader goes in at index 4, behind the others, so indices 0 to 3 keep their
  // meaning.
  for (std::uint64_t round = 0; !readers_done.try_wait(); ++round) {
    fs.Unload(round % kinds.size());
    fs.ForceHasher(round % 2, HASH_MURMUR3);
    fs.InsertLoader(kinds.size(), loaders.front());
    fs.Reload(round % kinds.size());
    fs.RemoveLoader(kinds.size());
    std::this_thread::yield();
  }
}

}  // namespace
}  // namespace halvo::filesystem
