/*
 * Writes small hpk, ppk and zip archives into a temporary folder, mounts them by base name and
 * reads them back through the file system, both as memory files and as streams. The first cases
 * run alike for all three kinds. Later ones pin what is particular to a format or to the loader:
 * nested archives, keys, forced hashes, patches and records that do not fit. Order carries much of
 * the meaning: an archive changed before the mount shows what loading or reading refuses, one
 * changed after it shows what a mounted package still answers. A log capture has to exist before
 * the step whose lines are checked.
 */
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures.h"
#include "hpk/writer.h"
#include "hvfilesystem/hpk_package.h"
#include "hvfilesystem/package_loader.h"
#include "testkit/isolation.h"
#include "testkit/process.h"

namespace halvo::filesystem {
namespace {

using namespace std::literals;
using testing::Contains;
using testing::ElementsAre;
using testing::StartsWith;

// What holds for every kind of package

class EveryPackage : public FileSystemTest, public testing::WithParamInterface<std::string> {
 protected:
  // The archive has to be on disk before `Mount` in the body looks for it. The empty entry sits
  // between two filled ones, so that a wrong length would show in a neighbour.
  EveryPackage() : holder(WritePackage(GetParam(), "game", {{"a", "first"}, {"b\\__init__.py", ""}, {"c", "last"}})) {
    Mount({Loader(GetParam(), "game")});
  }

  // Path of the written archive, kept so that a test can move the file away while it is mounted.
  std::string holder;
};

// The empty first argument leaves out the instance prefix, and the lambda ends each test name with
// its kind, such as "hpk".
INSTANTIATE_TEST_SUITE_P(, EveryPackage, testing::Values("hpk", "ppk", "zip"), [](auto& test) { return test.param; });

TEST_P(EveryPackage, APlainEntryComesAsAskedAndEndsWhereItEnds) {
  // False asks for a memory file, true for a stream. Exactly "first" has to come back: more would
  // mean that the read ran on into what follows the entry.
  for (const bool stream : {false, true}) {
    const auto file = fs.Open("a", stream);
    EXPECT_EQ(Contents(file), "first");
    EXPECT_EQ(file->IsStream(), stream);
    EXPECT_EQ(file->Path(), "a");
  }
  // An entry's absolute path is the real path of its archive, then "::" and the name inside, as in
  // "game.zip::c".
  EXPECT_EQ(fs.AbsolutePath("c"), Real("game." + GetParam()) + "::c");
  // `Read` gives an empty optional for a missing entry, which is not the same as an empty string
  // for an entry without bytes.
  EXPECT_FALSE(fs.HasFile("d") || Read("d"));
}

TEST_P(EveryPackage, AnEmptyEntryIsEmptyAlsoAsAStream) {
  const auto file = fs.Open("b\\__init__.py", true);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 0);
  // The stream flag is a request: an entry with nothing to stream reports that it is not one.
  EXPECT_FALSE(file->IsStream());
}

TEST_P(EveryPackage, AMountedArchiveIsReadWhateverIsAtItsPathNow) {
  // An update moves the old file aside and writes a new one, of the same size, where it was.
  std::filesystem::rename(holder, holder + ".old");
  // "other" is as long as "first", so only the contents tell which of the two files was read.
  WritePackage(GetParam(), "game", {{"a", "other"}, {"b\\__init__.py", ""}, {"c", "later"}});
  for (const bool stream : {false, true}) {
    const auto file = fs.Open("a", stream);
    EXPECT_EQ(Contents(file), "first") << stream;
    EXPECT_EQ(file->IsStream(), stream);
  }
  // For hpk and ppk the result is non-null although "first" is no zip archive, so a non-null
  // result does not promise any entries.
  EXPECT_EQ(fs.OpenZip("a") != nullptr, GetParam() != "zip") << "a zip package opens no archive inside";
  // Now the mounted archive has no name left at all. "c" was not read before, so "last" can only
  // come from what the package kept since the mount.
  std::filesystem::remove(holder + ".old");
  EXPECT_EQ(Read("c", true), "last");
}

TEST_P(EveryPackage, OpenFilesOutliveTheirPackage) {
  const auto stream = fs.Open("c", true);
  // Nothing was read from the stream yet, so it has to keep its source alive by itself once the
  // packages are gone.
  fs.UnloadAll();
  EXPECT_FALSE(fs.HasFile("c"));
  EXPECT_EQ(Contents(stream), "last");
}

// The archives are changed before the mount, which still succeeds: the damage shows when an entry
// is read. Names begin with the kind, so both archives can be mounted together without hiding each
// other's entries.
TEST_F(FileSystemTest, AChangedByteIsRefusedOnEveryRoadThatReadsAnEntryWhole) {
  const std::string kContents = "print('the module as it was packed')";
  const std::vector<std::string> kKinds = {"hpk", "zip"};
  for (const std::string& kind : kKinds) {
    const std::string holder =
        WritePackage(kind, kind, {{kind + "_damaged.py", kContents}, {kind + "_sound.py", kContents}});
    std::string archive = testkit::ReadFile(holder);
    // Turns 'p' into 'q' and leaves every length as it was, so nothing but a check of the contents
    // can notice.
    archive[archive.find("packed")] ^= 1;  // In the first entry.
    testkit::WriteFile(holder, archive);
  }
  Mount({Loader("hpk", "hpk"), Loader("zip", "zip")});

  for (const std::string& kind : kKinds) {
    SCOPED_TRACE(kind);
    const std::string damaged = kind + "_damaged.py";
    // A memory file is refused as a whole, while a stream opens first and fails later.
    EXPECT_EQ(Read(damaged, false), std::nullopt);
    EXPECT_EQ(Read(damaged, true), "") << "the read that completes it fails";
    const auto stream = fs.Open(damaged, true);
    ASSERT_TRUE(stream && stream->IsStream());
    char tail[8];
    // Two bytes still come out, because the whole entry has not been seen yet. Of its 36 bytes the
    // changed one is at offset 28; the seek then goes to 34 and passes over it.
    EXPECT_EQ(stream->Read(tail, 2), 2);
    EXPECT_EQ(stream->Seek(-2, SEEK_END), 0);
    EXPECT_EQ(stream->Read(tail, sizeof tail), 0) << "what the seek passed over is checked too";
    // The refusal lasts: asking again does not bring out the tail.
    EXPECT_EQ(stream->Read(tail, sizeof tail), 0);

    const auto sound = fs.Open(kind + "_sound.py", true);
    // The same seek over intact bytes passes, and the two bytes behind it are handed out.
    EXPECT_EQ(sound->Seek(-2, SEEK_END), 0);
    EXPECT_EQ(Contents(sound), "')");
    EXPECT_EQ(Read(kind + "_sound.py", true), kContents);
  }
}

// Whoever gets the descriptor reads past the library and its check, so the contents have to be
// checked before it is given out. Here they change after the mount, when the package has already
// been loaded.
TEST_F(FileSystemTest, AStreamHandsOutItsDescriptorOnlyOverContentsThatPassedTheCheck) {
  if (const auto reason = testkit::WhyNoIsolation()) GTEST_SKIP() << *reason;
  const std::string kContents = "print('the module as it was packed')";
  const std::vector<std::string> kKinds = {"hpk", "zip"};
  std::vector<std::string> holders;
  for (const std::string& kind : kKinds) {
    holders.push_back(WritePackage(kind, kind, {{kind + "_changed.py", kContents}, {kind + "_sound.py", kContents}}));
  }
  Mount({Loader("hpk", "hpk"), Loader("zip", "zip")});
  // The archives lie in a folder that another user may write, and that user changes them in place after the mount.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  for (const std::string& holder : holders) {
    // The permissions on the folder let the other user reach the file by name; writing to it takes
    // the ownership given here.
    testkit::GiveTo(holder, testkit::kAttacker);
    const std::size_t packed = testkit::ReadFile(holder).find("packed");  // In the first entry.
    ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                              [&] {
                                // Opened without truncation and written by `pwrite`, the file
                                // stays the same one that is mounted, with one byte changed from
                                // 'p' to 'P'. The lambda returns 0 for success, like an exit
                                // status.
                                const int archive = open(holder.c_str(), O_WRONLY);
                                return archive >= 0 && pwrite(archive, "P", 1, static_cast<off_t>(packed)) == 1 ? 0 : 1;
                              }),
              0);
  }

  for (const std::string& kind : kKinds) {
    SCOPED_TRACE(kind);
    int descriptor = -1;
    std::uint64_t offset = 0;
    EXPECT_FALSE(fs.Open(kind + "_changed.py", true)->GetFileDescriptor(&descriptor, &offset)) << "before any read";
    const auto refused = fs.Open(kind + "_changed.py", true);
    // The stream itself opens, but reading it to the end gives nothing.
    EXPECT_EQ(Contents(refused), "");
    EXPECT_FALSE(refused->GetFileDescriptor(&descriptor, &offset)) << "after the read was refused";

    const auto sound = fs.Open(kind + "_sound.py", true);
    ASSERT_TRUE(sound->GetFileDescriptor(&descriptor, &offset));
    std::string through(kContents.size(), '\0');
    // The offset is where the entry's plain bytes begin in the archive. `pread` leaves the
    // descriptor's position alone, and the stream can still be read from its start afterwards.
    EXPECT_EQ(pread(descriptor, through.data(), through.size(), static_cast<off_t>(offset)), kContents.size());
    EXPECT_EQ(through, kContents);
    EXPECT_EQ(Contents(sound), kContents);
  }
}

TEST_F(FileSystemTest, AMountedHpkConfirmsNamesWithoutReadingThemAgain) {
  // The names are the last bytes of the archive. Changed in place after the mount, they change no look-up.
  const std::string holder = WritePackage("hpk", "game", {{"a", "first"}});
  Mount({Loader("hpk", "game")});
  std::string archive = testkit::ReadFile(holder);
  // Guards the premise of the next step: the archive ends in the name and its terminating zero, so
  // the byte at size - 2 is the 'a'.
  ASSERT_EQ(archive.substr(archive.size() - 2), "a"s + '\0');
  archive[archive.size() - 2] = 'z';
  testkit::WriteFile(holder, archive);
  EXPECT_TRUE(fs.HasFile("a"));
  EXPECT_EQ(Read("a", false), "first");
  EXPECT_FALSE(fs.HasFile("z"));
}

// The hash of "m30972" leads to the record of "m9093". The package has to compare the names as
// well and decline, or the loose file behind it could never be reached.
TEST_F(FileSystemTest, ANameThatAnArchiveDoesNotHoldIsAskedOfTheNextLoader) {
  constexpr char kPacked[] = "m9093", kSameId[] = "m30972";  // One MurmurHash3.
  ASSERT_EQ(NameHashMurmur3(kPacked), NameHashMurmur3(kSameId));
  WriteHpk("game.hpk", {{kPacked, "packed"}});
  dir.Write(std::string("loose/") + kSameId, "loose");
  // The hpk loader comes first, so it is asked first for both names.
  Mount({Loader("hpk", "game"), Loader("discrete", "loose")});
  EXPECT_EQ(Read(kPacked), "packed");
  for (const bool stream : {false, true}) EXPECT_EQ(Read(kSameId, stream), "loose");
  EXPECT_EQ(fs.AbsolutePath(kSameId), Real(std::string("loose/") + kSameId));
}

// The loader and hpk

using Packages = FileSystemTest;

TEST_F(Packages, ArchivesInTheTreeAreMountedByTheirNamesAsDeepAsAllowed) {
  WriteHpk("game.hpk", {{"a\\both", "root"}});
  WriteHpk("game/a.hpk", {{"both", "a"}, {"x", "a"}, {"b\\both", "a"}});
  WriteHpk("game/a/b.hpk", {{"both", "b"}, {"y", "b"}});
  dir.Write("game/damaged.hpk", "HVPK");
  // Depth -1 mounts nothing, 0 only game.hpk, and each further level adds one archive. A "-"
  // stands for a path that is not served.
  const std::pair<int, std::string> kServedAtDepth[] = {
      {-1, "- - - - "}, {0, "root - - - "}, {1, "root a a - "}, {2, "root a a b "}};
  for (const auto& [depth, expected] : kServedAtDepth) {
    // Each round puts its loader in front of the earlier ones, which stay. That is why the
    // look-ups go to loader 0 and not through `fs`.
    ASSERT_TRUE(fs.InsertLoader(0, Loader("hpk", "game", depth)));
    std::string served;
    for (const char* path : {"a\\both", "a\\x", "a\\b\\both", "a\\b\\y"}) {
      served += Contents(fs.GetLoader(0)->Open(path, false)).value_or("-") + ' ';
    }
    EXPECT_EQ(served, expected) << depth;
  }

  // The last round left the loader of depth 2 in front.
  const auto deepest = std::dynamic_pointer_cast<HVPackageFileLoader>(fs.GetLoader(0));
  std::string absolute;
  EXPECT_TRUE(deepest->AbsolutePath("a\\b\\y", &absolute));
  EXPECT_EQ(absolute, Real("game/a/b.hpk") + "::y");
  // `Path` keeps the path as it was asked for, while the absolute path above names the archive and
  // only the part inside it.
  EXPECT_EQ(deepest->Open("a\\b\\y", false)->Path(), "a\\b\\y");
  // The root, a.hpk and b.hpk; the four bytes of damaged.hpk do not count.
  EXPECT_EQ(deepest->PackageCount(), 3);
}

TEST_F(Packages, AnArchiveWhoseNameIsNoValidPathIsNotMountedAtTheRoot) {
  // A refused path comes back from `MakeStandard` as an empty string, which is also the mount
  // point of the root. If the refusal were ignored, "file" would appear there.
  WriteHpk("game/it's.hpk", {{"file", ""}});
  Mount({Loader("hpk", "game", 1)});
  EXPECT_FALSE(fs.HasFile("file"));
}

TEST_F(Packages, TheKeyAndTheForcedHasherSurviveAReload) {
  HpkWriter writer;
  ASSERT_TRUE(writer.Open(io::GetOpener(io::OpenerType_Sys), dir / "game.hpk", nullptr, 0));
  // The key has to be set before `AddFile`, since the entry is to be encrypted with it.
  writer.key[0] = 9;
  ASSERT_TRUE(writer.AddFile("secret", "contents", COMPRESS_TYPE_NONE, ENC_AES));
  writer.SetType(HASH_XXH);  // Which is not what the id was made with.
  ASSERT_TRUE(writer.Flush());
  Mount({Loader("hpk", "game")});

  // Look-ups follow the type noted in the archive and miss, until the hash that made the id is
  // forced.
  EXPECT_FALSE(fs.HasFile("secret"));
  fs.ForceHasher(true, HASH_MURMUR3);
  EXPECT_TRUE(fs.HasFile("secret"));
  // Finding the entry takes no key, reading it does.
  EXPECT_EQ(Read("secret", true), std::nullopt);
  fs.GetLoader(0)->SetKey(writer.key);
  // The read below needs both settings again after the reload: the hasher to find the entry and
  // the key to decrypt it.
  fs.ReloadAll();
  EXPECT_EQ(Read("secret", true), "contents");
  fs.ForceHasher(true, static_cast<NameHashType>(99));
  EXPECT_FALSE(fs.HasFile("secret"));
}

TEST_F(Packages, AnEntryOpensByARecordThatFits) {
  WriteHpk("game.hpk", {{"file", "contents"}}, COMPRESS_TYPE_ZSTD);
  Mount({Loader("hpk", "game")});
  const auto loader = std::dynamic_pointer_cast<HVPackageFileLoader>(fs.GetLoader(0));
  const auto package = std::dynamic_pointer_cast<HVHpk>(loader->GetPackage(""));
  EXPECT_THAT(package->GetFileNames(), ElementsAre("file"));
  EXPECT_EQ(Contents(package->Load(NameHashMurmur3("file"), true)), "contents");

  const HalvoIndex& own = *package->GetHpkReader()->GetIndex("file");
  // A record built by hand from the package's own index; 8 is the length of "contents".
  HvPackageIndex index = {own.id, own.offset_low, own.compress_size, 8, DECOMPRESS_TYPE_ZSTD};
  EXPECT_EQ(Contents(loader->Open(&index, true)), "contents");
  // 9 is one byte more than the frame gives, and 0xFFFFFFFF is just under 4 GiB. Neither may yield
  // a file.
  for (const std::uint32_t size : {9u, 0xFFFFFFFF}) {
    index.uncompressed_size = size;
    EXPECT_FALSE(loader->Open(&index, false));
  }
  // Both sizes agree, so only the range is wrong: 64 + 5000 = 5064 lies past the end of this small
  // archive.
  const HvPackageIndex beyond_the_end = {.offset = 64, .stored_size = 5000, .uncompressed_size = 5000};
  EXPECT_FALSE(loader->Open(&beyond_the_end, true) || loader->OpenZip(&beyond_the_end));
}

// ppk

TEST_F(Packages, ALaterPatchReplacesAnEarlierOne) {
  const std::string packed = testkit::OutputOf({{"zstd", "-c", dir.Write("text", "unpacked")}});
  // The index names its sub files by bytes, and each file is called by their hex digits: "next" is
  // 6e657874. The `s` suffix keeps the zero byte inside the first name.
  dir.Write("game.ppk", PpkIndexBytes({"\x12\xAB\x00\xFF"s, "next"}));
  dir.Write("12ab00ff", PpkSubFileBytes({{"untouched", "1"}, {"replaced", "1"}, {"packed", packed, 8, 3}}));
  dir.Write("6e657874", PpkSubFileBytes({{"replaced", "2"}, {"replaced", "3"}}));
  // The xor of two signed numbers is negative only if their signs differ.
  ASSERT_LT(NameHashLegacy("untouched") ^ NameHashLegacy("replaced"), 0) << "hashes of both signs";

  const testkit::LogCapture log;
  Mount({Loader("ppk", "game")});
  // Fits the five records written, 3 + 2, and the three different names among them.
  EXPECT_THAT(log.Lines(), Contains("GetPPK indice: 5:3"));
  EXPECT_EQ(Read("untouched"), "1");
  EXPECT_EQ(Read("replaced"), "3");
  EXPECT_EQ(Read("packed", true), "unpacked");

  // Sub files count from 0, so 1 is "next". A record still reaches the "2" that the later "3"
  // replaced for look-ups by name.
  HvPackageIndex index = {.offset = 48, .stored_size = 1, .uncompressed_size = 1, .sub_file = 1};
  EXPECT_EQ(Contents(fs.GetLoader(0)->Open(&index, false)), "2");
  // One past the last of the two sub files.
  index.sub_file = 2;
  EXPECT_FALSE(fs.GetLoader(0)->Open(&index, false));
}

TEST_F(Packages, ADamagedPatchIsPassedOver) {
  const std::string index = PpkIndexBytes({"1234"});
  const std::string sub_file = PpkSubFileBytes({{"file", "contents"}});
  // Index bytes, sub file bytes and the start of a line that has to be logged. "1234" is 31323334
  // in hex; "4321" asks for 34333231, which is not there.
  const std::array<std::string, 3> kCases[] = {
      {index + "more", sub_file, "PPK file " + Real("game.ppk") + " verify failed!"},
      {"HV", sub_file, "PPK file " + Real("game.ppk") + " verify failed!"},
      {PpkIndexBytes({"1234"}, -1), sub_file, "Succeeded"},
      {PpkIndexBytes({"1234"}, 0x20000001), sub_file, "Succeeded"},
      {PpkIndexBytes({"4321"}), sub_file, "PPK Sub real file " + Real("34333231") + " open failed"},
      {index, "\xFF\xFF\xFF\xFF" + sub_file, "Succeeded"},
      {index, "\xFF\xFF\xFF\x7F" + sub_file, "Read ppk subfile " + Real("31323334") + " error"},
  };
  for (const auto& [index_bytes, sub_file_bytes, first_line] : kCases) {
    dir.Write("game.ppk", index_bytes);
    dir.Write("31323334", sub_file_bytes);
    const testkit::LogCapture log;
    // Inserting the loader succeeds even when its only package is passed over, which leaves a
    // count of 0.
    ASSERT_TRUE(fs.InsertLoader(0, Loader("ppk", "game")));
    EXPECT_EQ(std::dynamic_pointer_cast<HVPackageFileLoader>(fs.GetLoader(0))->PackageCount(), 0);
    EXPECT_THAT(log.Lines(), Contains(StartsWith(first_line)));
    EXPECT_THAT(log.Lines(), Contains("Package " + Real("game.ppk") + " is damaged and is passed over."));
  }
}

TEST_F(Packages, APatchRecordWhoseSizesLieIsRefused) {
  const std::string packed = testkit::OutputOf({{"zstd", "-c", dir.Write("text", "unpacked")}});
  // Each record lies in its own way: the frame unpacks to 8 bytes and not 9, ten plain bytes claim
  // to be 2, two claim to be 10, and so on.
  const std::vector<PpkRecord> kRecords = {
      {"short frame", packed, 9, DECOMPRESS_TYPE_ZSTD},
      {"overrun", "0123456789", 2},
      {"underrun", "01", 10},
      {"beyond the end", "01", 5000, 0, 5000},
      {"unknown codec", "01", 2, 77},
      {"bomb", "01", 0xFFFFFFFF, DECOMPRESS_TYPE_ZLIB},
      {"garbage", "0123456789", 10, DECOMPRESS_TYPE_ZLIB},
  };
  dir.Write("game.ppk", PpkIndexBytes({"1234"}));
  dir.Write("31323334", PpkSubFileBytes(kRecords));
  Mount({Loader("ppk", "game")});

  // Starts after the mount, so the lines below come from opening the entries.
  const testkit::LogCapture log;
  for (const PpkRecord& record : kRecords) {
    // Mounting accepts these records, and look-ups find them; they are refused when they are
    // opened.
    EXPECT_TRUE(fs.HasFile(record.name));
    EXPECT_FALSE(fs.Open(record.name, false) || fs.Open(record.name, true) || fs.OpenZip(record.name)) << record.name;
  }
  EXPECT_THAT(log.Lines(), Contains("Unsupport decompress type 77"));
  EXPECT_THAT(log.Lines(),
              Contains("Failed to uncompress ppk file " + std::to_string(NameHashLegacy("garbage")) + " in real file " +
                       Real("game.ppk") + " subfile " + Real("31323334") + ". Opener tag cfile"));
}

}  // namespace
}  // namespace halvo::filesystem
