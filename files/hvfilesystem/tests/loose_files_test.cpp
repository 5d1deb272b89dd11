/*
 * Checks the loaders that serve loose files from a folder: how names map to paths, saving and
 * removing, symbolic links, roots that are missing, ccz decoding, and what is remembered about
 * files. The tests often change the disk behind the loader's back and then ask fs, so that an
 * outdated answer shows. Those that act as several users skip themselves where the system cannot
 * isolate them. Registered openers and entry ceilings outlive fs, so the tests that change them
 * put them back.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures.h"
#include "hpk/ccz.h"
#include "hvfilesystem/registries.h"
#include "hvfilesystem/zip_stub_opener.h"
#include "hvio/entry_ceiling.h"
#include "testkit/beneath.h"
#include "testkit/isolation.h"

namespace halvo::filesystem {
namespace {

using namespace std::literals;
using testing::Contains;
using LooseFiles = FileSystemTest;

TEST_F(LooseFiles, PathsLeadToTheRootAndBack) {
  dir.Write("root/sub/a.txt", "inside");
  // The folder name starts with the letters of root, so comparing paths as mere text prefixes
  // would wrongly place this file inside.
  dir.Write("rooted/b.txt", "outside");
  Mount({Loader("discrete", "root")});

  for (const bool stream : {false, true}) {
    const auto file = fs.Open("sub\\a.txt", stream);
    EXPECT_EQ(Contents(file), "inside");
    EXPECT_EQ(file->IsStream(), stream);
    EXPECT_EQ(file->Path(), "sub\\a.txt");
    // Neither a folder nor the root itself opens as a file.
    EXPECT_FALSE(fs.Open("sub", stream) || fs.Open("", stream));
  }
  EXPECT_EQ(Read(Real("rooted/b.txt")), "outside") << "a drive bypasses the root";
  EXPECT_EQ(fs.AbsolutePath("sub\\a.txt"), Real("root/sub/a.txt"));
  EXPECT_EQ(fs.AbsolutePath("missing"), "");
  EXPECT_GT(fs.GetTimestamp("sub\\a.txt"), 0);

  std::string relative;
  // The path need not exist; only its place below the root counts.
  EXPECT_TRUE(fs.RelativePath(dir / "root/sub/new", &relative));
  EXPECT_EQ(relative, "sub\\new");
  EXPECT_FALSE(fs.RelativePath(dir / "rooted/b.txt", &relative));
}

TEST_F(LooseFiles, SavingLeavesExactlyTheNewContents) {
  for (const std::string opener : {"os", "sys"}) {
    // Each round inserts at the front, so GetLoader(0) is the loader just made. It is used
    // directly because fs is not initialised in this test.
    ASSERT_TRUE(fs.InsertLoader(0, {opener, "discrete", dir / opener, 0, false}));
    const auto loader = fs.GetLoader(0);
    EXPECT_TRUE(loader->Save("sub\\dir\\file", "longer", 6));
    // The second text is shorter, so a save that did not cut the old file would leave newger.
    EXPECT_TRUE(loader->Save("sub\\dir\\file", "new", 3));
    EXPECT_EQ(dir.Read(opener + "/sub/dir/file"), "new");

    const testkit::LogCapture log;
    // A file stands where the path needs a directory, so the save fails and the log names the
    // directory that could not be made.
    EXPECT_FALSE(loader->Save("sub\\dir\\file\\below", "", 0));
    EXPECT_THAT(log.Lines(), Contains("Create directories " + Real(opener + "/sub/dir/file") + " failed"));
  }
}

TEST_F(LooseFiles, SavingMakesAVanishedRootAgain) {
  Mount({Loader("discrete", "root")});
  const auto loader = fs.GetLoader(0);
  for (const std::string path : {"f.bin", "sub\\dir\\g.bin"}) {
    // The root goes before each save, so even f.bin, which names no folder, needs a directory to
    // be made first.
    std::filesystem::remove_all(dir / "root");
    EXPECT_TRUE(loader->Save(path, "saved", 5)) << path;
    EXPECT_EQ(Read(path), "saved") << path;
  }
}

TEST_F(LooseFiles, ALinkThatAnotherUserPlantedIsNotFollowed) {
  if (const auto reason = testkit::WhyNoIsolation()) GTEST_SKIP() << *reason;
  namespace fs = std::filesystem;
  // The root is a folder that another user may write into, who links it to the victim's files outside.
  testkit::SharedFolder(dir.Path(), "root");
  const std::string victim = dir / "victim";
  Mount({Loader("discrete", "root")});
  // The namespace alias above hides the member fs, hence this->.
  const auto loader = this->fs.GetLoader(0);

  // The body writes the files and links it needs and leaves the root empty at its end, so it can
  // run again from the start.
  testkit::ByKernelAndWalked([&] {
    dir.Write("victim/file", "the victim's");
    dir.Write("victim/sub/file", "the victim's");
    ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                              [&] {
                                // The single bar runs both calls, and the result is 0 only if both
                                // links were made.
                                return symlink(victim.c_str(), (dir / "root/link").c_str()) |
                                       symlink((victim + "/file").c_str(), (dir / "root/file link").c_str());
                              }),
              0);

    const testkit::LogCapture log;
    // The foreign link is tried as a folder on the way, as the file itself, and above a folder
    // still to be made. Neither saving nor removing may reach through it.
    EXPECT_FALSE(loader->Save("link\\file", "planted", 7));
    EXPECT_FALSE(loader->Save("file link", "planted", 7));
    EXPECT_FALSE(loader->Save("link\\made\\file", "planted", 7));
    EXPECT_FALSE(loader->Remove("link\\file"));
    EXPECT_FALSE(loader->RemoveAll("link\\sub"));
    EXPECT_EQ(dir.Read("victim/file") + dir.Read("victim/sub/file"), "the victim'sthe victim's");
    EXPECT_FALSE(fs::exists(victim + "/made"));
    EXPECT_THAT(log.Lines(), Contains("Not changed: the link " + (dir / "root/link") + " belongs to user " +
                                      std::to_string(testkit::kAttacker) +
                                      ", who is neither this user, root nor the owner of its folder, and is not "
                                      "followed."));

    // Removing the link itself is allowed, since that changes the root and not what the link leads
    // to.
    EXPECT_TRUE(loader->Remove("file link"));
    EXPECT_TRUE(loader->RemoveAll("link"));
    EXPECT_TRUE(fs::is_empty(dir / "root"));
    EXPECT_EQ(dir.Read("victim/file") + dir.Read("victim/sub/file"), "the victim'sthe victim's");
  });
  // A failed ASSERT inside the lambda leaves only the lambda, so the test has to stop here by
  // itself.
  if (HasFatalFailure()) return;
  EXPECT_TRUE(loader->Save("a\\b\\c", "saved", 5));
  EXPECT_EQ(dir.Read("root/a/b/c"), "saved");
}

/// The player's own links: one that leads out of the root, and an absolute one that leads back into it.
struct OwnLinks {
  std::string root, outside;

  // Making a link throws if its name is taken. Change removes both links as its last steps, which
  // is what allows Plant to be called again.
  void Plant() const {
    namespace fs = std::filesystem;
    fs::create_directories(outside);
    fs::create_directories(root + "/real");
    fs::create_directory_symlink(outside, root + "/saves");
    fs::create_directory_symlink(root + "/real", root + "/inside");
  }

  /// Each change through the links, as a bit that is set when it did not do what it should.
  int Change(HVFileLoader& loader) const {
    namespace fs = std::filesystem;
    // A file that is missing reads as empty and so never matches the texts below, which are not
    // empty.
    const auto holds = [](const std::string& path, const std::string& contents) {
      std::ifstream file(path);
      return std::string(std::istreambuf_iterator<char>(file), {}) == contents;
    };
    // The entries of a braced list are evaluated from left to right, and later ones rely on
    // earlier ones: files are saved, then removed, and the links go last.
    const bool results[] = {
        loader.Save("saves\\f", "out", 3) && holds(outside + "/f", "out"),
        loader.Save("saves\\made\\g", "made", 4) && holds(outside + "/made/g", "made"),
        loader.Save("inside\\h", "in", 2) && holds(root + "/real/h", "in"),
        loader.Remove("saves\\f") && !fs::exists(outside + "/f"),
        loader.RemoveAll("saves\\made") && !fs::exists(outside + "/made"),
        loader.Remove("inside\\h") && !fs::exists(root + "/real/h"),
        // A link at the end is removed as a link, and what it leads to stays.
        loader.Remove("saves") && !fs::is_symlink(root + "/saves") && fs::is_directory(outside),
        loader.RemoveAll("inside") && !fs::is_symlink(root + "/inside") && fs::is_directory(root + "/real"),
    };
    int failed = 0;
    // If only the third and the fifth entry fail, the result is 4 + 16 = 20, which tells from the
    // number alone which changes went wrong.
    for (std::size_t i = 0; i < std::size(results); ++i) failed |= results[i] ? 0 : 1 << i;
    return failed;
  }
};

TEST_F(LooseFiles, ChangesFollowThePlayersOwnLinks) {
  const OwnLinks links = {dir / "root", dir / "elsewhere"};
  Mount({Loader("discrete", "root")});
  testkit::ByKernelAndWalked([&] {
    links.Plant();
    EXPECT_EQ(links.Change(*fs.GetLoader(0)), 0);
  });
}

TEST_F(LooseFiles, ChangesFollowTheLinksOfAPlayerWhoIsNotRoot) {
  if (const auto reason = testkit::WhyNoIsolation()) GTEST_SKIP() << *reason;
  // The player's folders, in a folder that others may write into, beside another user's link.
  const std::string shared = testkit::SharedFolder(dir.Path(), "shared");
  const OwnLinks links = {shared + "/root", shared + "/elsewhere"};
  Mount({{"os", "discrete", links.root, 0, false}});
  const auto loader = fs.GetLoader(0);
  testkit::GiveTo(links.root, testkit::kVictim);
  // Open permissions let the other user put a link into a folder that belongs to the player, so
  // owning the folder does not mean owning each link in it.
  std::filesystem::permissions(links.root, std::filesystem::perms::all);
  ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                            [&] { return symlink((dir / "victim").c_str(), (links.root + "/planted").c_str()); }),
            0)
      << "a folder of the player's that others may write into";
  testkit::ByKernelAndWalked([&] {
    EXPECT_EQ(testkit::AsUser(testkit::kVictim,
                              [&] {
                                links.Plant();
                                const int failed = links.Change(*loader);
                                // Here success is the failure: the player's save must not pass
                                // through the other user's link. Bit 10 cannot clash with the
                                // eight results of Change, which use bits 0 to 7.
                                return failed | (loader->Save("planted\\f", "", 0) ? 1 << 10 : 0);
                              }),
              0);
  });
}

TEST_F(LooseFiles, AFileThatFallsShortOfItsSizeDoesNotOpen) {
  const std::string zip = dir.Write("files.zip", ZipBytes({{"root/file", "0123456789"}}));
  ASSERT_TRUE(RegisterOpener(std::make_shared<HVZipStubOpener>(zip)));
  // This root is a path inside the archive and not in dir, because the zip opener resolves it.
  Mount({{"zip", "discrete", "root", 0, false}});
  EXPECT_EQ(Read("file"), "0123456789");
  EXPECT_EQ(fs.AbsolutePath("file"), Real("files.zip") + "://root/file");

  // The data end the archive, so cutting one byte leaves nine of the ten that the header promises.
  // The open is refused instead of giving a shortened file.
  std::filesystem::resize_file(zip, std::filesystem::file_size(zip) - 1);
  EXPECT_EQ(Read("file"), std::nullopt);
  UnregisterOpener("zip");
}

TEST_F(LooseFiles, ADynamicLoaderWaitsForItsRoot) {
  const std::string obstacle = dir.Write("root", "a file where the directory should be");
  const testkit::LogCapture log;
  // Both entries name a root that is a file. The plain one is dropped, while the dynamic one is
  // kept to wait, which makes the count one and lets Mount succeed.
  Mount({Loader("discrete", "root"), {"os", "discrete", dir / "root", 0, true}});
  ASSERT_EQ(fs.LoaderCount(), 1);
  EXPECT_THAT(log.Lines(), Contains("Dynamic loader will be initialized later."));
  EXPECT_THAT(log.Lines(), Contains("HVDiscreteFileLoader opener cfile, root " + Real("root") +
                                    " does not exist or is not a directory."));
  const auto loader = fs.GetLoader(0);
  EXPECT_EQ(loader->Root(), dir / "root");

  std::filesystem::remove(obstacle);
  dir.Write("root/file", "");
  // The folder exists by now, but the loader does not notice by itself; ReInitialize has to be
  // called. It works once and returns false when the loader is already set up.
  EXPECT_FALSE(fs.HasFile("file"));
  EXPECT_TRUE(loader->ReInitialize());
  EXPECT_TRUE(fs.HasFile("file"));
  EXPECT_FALSE(loader->ReInitialize());
}

TEST_F(LooseFiles, CczFilesDecodeOnceThereIsAKeyThatCounts) {
  CczCryptor cryptor = {.key = {1, 0, 0, 0, 0, 0, 0, 0, 2}};
  InitCczCryptor(cryptor);
  const Files files = {{"secret", MakeCcz("hidden", &cryptor)},
                       {"open", MakeCcz("shown", nullptr)},
                       {"impostor", "CCZ! but no more than that"}};
  for (const auto& [name, contents] : files) dir.Write("root/" + name, contents);
  Mount({Loader("discrete", "root")});

  // With this key nothing is decoded, not even the file that was packed without one. The longer
  // key, with a 2 in ninth place, turns decoding on for both files.
  fs.SetCczDecryptKey({1});
  EXPECT_EQ(Read("open"), files.at("open"));
  fs.SetCczDecryptKey(cryptor.key);
  for (const bool stream : {false, true}) {
    EXPECT_EQ(Read("secret", stream), "hidden");
    EXPECT_EQ(Read("open", stream), "shown");
    // The file has the right first letters but cannot be decoded, so its bytes come back
    // unchanged.
    EXPECT_EQ(Read("impostor", stream), files.at("impostor"));
  }
}

TEST_F(LooseFiles, ACczScriptAboveItsCeilingStaysAsItIs) {
  const std::string kBomb = MakeCcz(std::string(2 << 20, '\0'), nullptr);
  dir.Write("root/bomb.py", kBomb);
  dir.Write("root/bomb.bin", kBomb);
  Mount({Loader("discrete", "root")});
  // Decoding needs a key that counts even for files packed without one; otherwise both reads would
  // return the packed bytes and the ceiling would not be tested.
  fs.SetCczDecryptKey({1, 0, 0, 0, 0, 0, 0, 0, 2});
  const io::EntryCeilings defaults = io::GetEntryCeilings();
  // The contents are 2 MiB of zeros and the ceiling for scripts is 1 MiB, so the .py file stays
  // packed. The .bin file falls under the data ceiling, which is unchanged, and decodes in full.
  io::SetEntryCeilings({.scripts = 1 << 20, .data = defaults.data});
  EXPECT_EQ(Read("bomb.py"), kBomb);
  EXPECT_EQ(Read("bomb.bin")->size(), 2 << 20);
  io::SetEntryCeilings(defaults);
}

TEST_F(LooseFiles, AnIndexedLoaderServesOnlyWhatItWasTold) {
  const std::string path = dir.Write("root/file", "contents");
  Mount({Loader("indexed_discrete", "root")});
  // The file is on disk, but the index starts empty. Validate adds a name only if the file exists.
  EXPECT_FALSE(fs.HasFile("file") || Read("file") || fs.Validate("missing"));
  EXPECT_TRUE(fs.Validate("file"));
  EXPECT_EQ(Read("file"), "contents");

  std::filesystem::remove(path);
  EXPECT_FALSE(fs.HasFile("file"));
  EXPECT_FALSE(fs.Invalidate("file")) << "the failed look-up has dropped it";

  // Saving enters the name into the index without a Validate, and reloading empties the index
  // though the file stays on disk.
  EXPECT_TRUE(fs.Save("file", "", 0) && fs.HasFile("file"));
  fs.ReloadAll();
  EXPECT_FALSE(fs.HasFile("file"));
}

TEST_F(LooseFiles, TheIndexKeepsDirectoriesApart) {
  // The names are close on purpose: top occurs on two levels, and ab begins like a without lying
  // below it.
  for (const char* name : {"top", "a/top", "a/b/deep", "ab/c"}) dir.Write("root/"s + name, "");
  Mount({Loader("indexed_discrete", "root")});

  EXPECT_EQ(fs.ValidateDir("a", false), 1);
  EXPECT_TRUE(fs.HasFile("a\\top"));
  EXPECT_FALSE(fs.HasFile("top") || fs.HasFile("a\\b\\deep"));

  // The result counts loaders and not files: the recursive call covers four files and still gives
  // 1.
  EXPECT_EQ(fs.ValidateDir("", true), 1);
  EXPECT_EQ(fs.RemoveAll("a"), 1);
  EXPECT_TRUE(fs.HasFile("ab\\c"));
  // RemoveAll has already taken the names below a out of the index, so there is nothing left to
  // invalidate.
  EXPECT_FALSE(fs.Invalidate("a\\b\\deep"));
}

// A name found missing once may be answered from memory later, so each change below must show at the next look-up.
TEST_F(LooseFiles, ALookUpSeesEveryChangeSinceTheLastOne) {
  namespace fs_ = std::filesystem;
  dir.Write("root/kept", "");
  dir.Write("elsewhere/placeholder", "");
  fs_::create_directory_symlink(dir / "elsewhere", dir / "root/link");
  Mount({Loader("discrete", "root")});
  // The name is asked for twice before the change, so that the second answer may come from memory.
  // What is returned is the look-up right after the change.
  const auto missing_then = [&](const std::string& name, auto change) {
    EXPECT_FALSE(fs.HasFile(name)) << name;
    EXPECT_FALSE(fs.HasFile(name)) << name << ", asked again";
    change();
    return fs.HasFile(name);
  };

  EXPECT_TRUE(missing_then("new.py", [&] { dir.Write("root/new.py", ""); }));
  // The opposite case: a name just found must not stay found once its file is gone.
  fs_::remove(dir / "root/new.py");
  EXPECT_FALSE(fs.HasFile("new.py")) << "removed";
  EXPECT_TRUE(missing_then("new.py", [&] { dir.Write("root/new.py", "again"); }));
  // Here two folders are missing as well, so the change begins above the folder that will hold the
  // file.
  EXPECT_TRUE(missing_then("pkg\\deep\\__init__.py", [&] { dir.Write("root/pkg/deep/__init__.py", ""); }));
  // A rename brings the file in without anything being written to it.
  EXPECT_TRUE(missing_then("moved.py", [&] { fs_::rename(dir / "root/kept", dir / "root/moved.py"); }));
  EXPECT_TRUE(missing_then("link\\through.py", [&] { dir.Write("elsewhere/through.py", ""); }))
      << "a change behind a link";
  EXPECT_TRUE(missing_then("later\\x.py", [&] {
    dir.Write("elsewhere/later/x.py", "");
    fs_::create_directory_symlink(dir / "elsewhere/later", dir / "root/later");
  })) << "a link that comes later";

  EXPECT_TRUE(missing_then("fresh.py", [&] {
    // The path stays the same but leads to a new folder, so whatever was known about the old one
    // no longer applies.
    fs_::rename(dir / "root", dir / "old root");
    dir.Write("root/fresh.py", "");
  })) << "a root replaced by another folder";
  EXPECT_TRUE(missing_then("fresher.py", [&] { dir.Write("root/fresher.py", ""); })) << "and a change in the new one";
}

TEST_F(LooseFiles, LookUpsOnSeveralThreadsSeeWhatIsWritten) {
  constexpr int kThreads = 4;
  constexpr int kFiles = 200;
  Mount({Loader("discrete", "root")});
  std::atomic<int> written = 0;
  std::atomic<bool> stale = false;
  {
    std::vector<std::jthread> askers;
    for (int t = 0; t < kThreads; ++t) {
      askers.emplace_back([&, t] {
        while (written < kFiles) {
          // One that is still missing, and so kept as missing, then one that was written before the question.
          const int known = written;
          fs.HasFile("m" + std::to_string(known + t));
          // With known at 5, thread 2 asks for m7, which may be missing, and then for m4, which
          // must be there.
          if (known > 0 && !fs.HasFile("m" + std::to_string(known - 1))) stale = true;
        }
      });
    }
    for (int i = 0; i < kFiles; ++i) {
      // The file is written before the counter goes up, so a name below the counter is on disk for
      // certain.
      dir.Write("root/m" + std::to_string(i), "");
      ++written;
    }
  }
  // The block above has ended and joined the threads, so no look-up can still set stale.
  EXPECT_FALSE(stale);
  // Names that the threads found missing along the way must be found now too.
  for (int i = 0; i < kFiles; ++i) EXPECT_TRUE(fs.HasFile("m" + std::to_string(i))) << i;
}

}  // namespace
}  // namespace halvo::filesystem
