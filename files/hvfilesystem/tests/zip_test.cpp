// Both zip readers: the package, and the opener of hvio behind a stub.
#include <random>

#include "fixtures.h"
#include "hvfilesystem/zip_stub_opener.h"
#include "testkit/process.h"

namespace halvo::filesystem {
namespace {

using namespace std::literals;
using testing::ElementsAre;

constexpr std::uint16_t kDeflated = 8;

/// One final, uncompressed block of deflate data.
const std::string kDeflatedHello = "\x01\x05\x00\xFA\xFFhello"s;

// Keeps two readers on one game.zip, the mounted package and the stub opener. After the file
// changes, both have to be reloaded, or they would answer from different archives.
class Zip : public FileSystemTest {
 protected:
  // No archive exists yet at this point; `Use` or `Reload` brings in the one that a test writes.
  Zip() { Mount({Loader("zip", "game")}); }

  void Use(const std::vector<ZipRecord>& records) {
    dir.Write("game.zip", ZipBytes(records));
    Reload();
  }

  void Reload() {
    fs.ReloadAll();
    // Drops the opener that was loaded from the old file, so that the next request loads the new
    // one.
    opener.CloseZipOpener();
  }

  /// What the opener, a memory file and a stream give, which have to agree.
  std::optional<std::string> ReadBothWays(const std::string& name) {
    // The shared pointer takes over the returned input. A null one leaves `through_opener` null
    // too, so a failure has to show as no contents in all three readings.
    const std::shared_ptr<io::Input> input(opener.OpenInput(name));
    const auto through_opener = input ? std::make_shared<HVStreamFile>() : nullptr;
    if (input) through_opener->SetRealFile(input);
    const auto contents = Contents(through_opener);
    EXPECT_TRUE(Read(name, false) == contents && Read(name, true) == contents) << name;
    return contents;
  }

  HVZipStubOpener opener{dir / "game.zip"};
};

TEST_F(Zip, ArchivesOfOtherWritersReadBackByteForByte) {
  Files files = {{"empty", ""}, {"a/b/c/nested.txt", "nested\n"}, {"zeros", std::string(3'000'000, '\0')}};
  std::mt19937 random;
  // The generator is not seeded from outside, so the noise is the same on every run. It hardly
  // compresses, unlike the zeros.
  std::generate_n(std::back_inserter(files["noise"]), 100'000, random);
  // Their last bytes come out of the inflater when its input is used up already.
  for (int size = 250; size < 270; ++size) files["runs/" + std::to_string(size)] = std::string(size * 7, 'r');
  for (const auto& [name, contents] : files) dir.Write("source/" + name, contents);

  constexpr char kZipWithPython[] = R"(
import pathlib, sys, zipfile
with zipfile.ZipFile("../game.zip", "w", int(sys.argv[1])) as archive:
    for path in pathlib.Path().rglob("*"):
        archive.write(path)
)";
  // Each tool writes once stored and once deflated; for Python, 0 and 8 are the numbers of these
  // methods.
  const testkit::Command kWriters[] = {
      {{"zip", "-qr0", "../game.zip", "."}},
      {{"zip", "-qr9", "../game.zip", "."}},
      testkit::Python({"-c", kZipWithPython, "0"}),
      testkit::Python({"-c", kZipWithPython, "8"}),
  };
  for (testkit::Command writer : kWriters) {
    // The zip tool would add to an archive that is already there.
    std::filesystem::remove(dir / "game.zip");
    writer.directory = dir / "source";
    testkit::OutputOf(writer);
    Reload();
    // Compared inside `EXPECT_TRUE`, a mismatch prints the name and not megabytes of contents.
    for (const auto& [name, contents] : files) EXPECT_TRUE(ReadBothWays(name) == contents) << name;
    EXPECT_EQ(ReadBothWays("a\\b\\c\\nested.txt"), "nested\n");
  }
}

TEST_F(Zip, AnEntryThatDoesNotComeToItsSizeFails) {
  // Five bytes of block header come before "hello", so the first 8 bytes hold only "hel". "short"
  // claims 6 bytes where 5 come out. In "garbage" the byte 7 announces a block type that deflate
  // reserves.
  const std::pair<ZipRecord, std::vector<std::string>> kCases[] = {
      {{"cut", kDeflatedHello.substr(0, 8), 5, kDeflated}, {"Failed to inflate file cut"}},
      {{"short", kDeflatedHello, 6, kDeflated}, {"Failed to inflate file short"}},
      {{"bomb", kDeflatedHello, 0xFFFFFFFF, kDeflated}, {"Failed to inflate file bomb"}},
      {{"garbage", "\x07garbage", 5, kDeflated}, {"Z_DATA_ERROR Failed to inflate file garbage"}},
      {{"bzip2", "data", 4, 12}, {"Compress method 12 is not available for file bzip2"}},
      {{"stored", "data", 20}, {}},
  };
  for (const auto& [record, lines] : kCases) {
    // The good entry behind the bad one shows that a failure does not stop the walk or spoil later
    // reads.
    Use({record, {"next", kDeflatedHello, 5, kDeflated, 0, {}, "hello"}});
    EXPECT_EQ(ReadBothWays(record.name), std::nullopt) << record.name;
    EXPECT_EQ(ReadBothWays("next"), "hello");
    // Begins after the readings above, so the list holds the lines of one single read.
    const testkit::LogCapture log;
    Read(record.name);
    EXPECT_EQ(log.Lines(), lines);
  }
}

TEST_F(Zip, TheWalkEndsAtAnEntryWithoutAUsableSize) {
  // A local header takes 30 bytes and the name "last" 4, so a size of -34 leads the walk back to
  // where it began, without end. 1000 leads past the file. Flag 8 puts the sizes behind the data
  // and leaves zeros in the header.
  const ZipRecord kEnds[] = {
      {.name = "last", .data = "", .compressed_size = static_cast<std::uint32_t>(-34)},  // Back to its own header.
      {.name = "last", .data = "", .compressed_size = 1000},
      {.name = "last",
       .data = kDeflatedHello,
       .uncompressed_size = 0,
       .method = kDeflated,
       .flags = 8,
       .compressed_size = 0},
  };
  for (const ZipRecord& last : kEnds) {
    // Of two entries with one name the first is served, and a name ends at its first zero byte.
    Use({{"twice", "first"}, {"twice", "second"}, {"ends\0here"s, "1"}, last});
    EXPECT_EQ(ReadBothWays("twice"), "first");
    EXPECT_EQ(ReadBothWays("ends"), "1");
    EXPECT_FALSE(fs.HasFile("last") || opener.ExistsFile("last"));
  }
}

TEST_F(Zip, APackageRefusesAnEncryptedEntry) {
  // Flag 1 marks the entry as encrypted; the flag alone is enough for the refusal.
  Use({{.name = "locked", .data = "data", .flags = 1}});
  const testkit::LogCapture log;
  EXPECT_EQ(Read("locked"), std::nullopt);
  EXPECT_THAT(log.Lines(), ElementsAre("File locked in package " + Real("game.zip") + " opener cfile is encrypted!"));
}

TEST_F(Zip, AnArchiveInsideAFileEndsWithThatFile) {
  // The entries lie one behind the other, so a walk that ran on would find the neighbour's.
  const Files archives = {
      {"a.zip", ZipBytes({{"stored", "inner"}, {"deflated", kDeflatedHello, 5, kDeflated, 0, {}, "hello"}})},
      {"b.zip", ""},
      {"c.zip", ZipBytes({{"neighbour", ""}})}};
  for (const auto& [name, bytes] : archives) dir.Write("discrete/" + name, bytes);
  for (const std::string kind : {"discrete", "hpk", "ppk"}) {
    SCOPED_TRACE(kind);
    // The loose files serve the first round as they are; the other two pack the same three into an
    // archive.
    if (kind != "discrete") WritePackage(kind, kind, archives);
    ASSERT_TRUE(fs.InsertLoader(0, Loader(kind, kind)));
    const auto zip = fs.OpenZip("a.zip");
    const auto empty = fs.OpenZip("b.zip");
    // The zips are used only after their loader is gone, so they have to keep what they read from
    // alive.
    fs.RemoveLoader(0);

    // The file of no bytes opens as well, as an archive without entries.
    ASSERT_TRUE(zip && empty);
    EXPECT_TRUE(zip->Load("stored")->IsStream());
    EXPECT_EQ(Contents(zip->Load("stored")), "inner");
    EXPECT_EQ(Contents(zip->Load("deflated")), "hello");
    EXPECT_FALSE(zip->HasFile("neighbour") || empty->HasFile("neighbour"));
  }
}

TEST_F(Zip, AStubLoadsItsArchiveWhenItIsThere) {
  // Without the file the stub answers no and stays empty, and it tries again at a later request.
  EXPECT_FALSE(opener.ExistsFile("file") || opener.GetZipOpener());
  EXPECT_EQ(opener.Tag(), "");
  dir.Write("game.zip", ZipBytes({{"file", ""}}));
  EXPECT_TRUE(opener.ExistsFile("file"));

  // A copy takes the path but not the loaded opener. `GetZipOpener` only reports, while `Tag`
  // loads, so the null has to be checked before the tag.
  const HVZipStubOpener copy = opener;
  EXPECT_EQ(copy.GetZipOpener(), nullptr);
  EXPECT_EQ(copy.Tag(), "zip");
  EXPECT_NE(copy.GetZipOpener(), opener.GetZipOpener());
}

}  // namespace
}  // namespace halvo::filesystem
