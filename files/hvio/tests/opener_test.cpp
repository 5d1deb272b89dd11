/*
 * Checks the openers over the operating system's files against real files in a temporary
 * directory, and beside them the path forms and shared buffers they build on. Many tests run the
 * same steps for the three system openers, so a difference between them shows up as a failure
 * naming the opener. Small helpers turn reads into strings whose length is the returned count,
 * which lets one comparison check both the bytes and the count.
 */
#include "hvio/opener.h"

#include <gmock/gmock.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "hvio/memory_input.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/log_capture.h"

namespace halvo::io {
namespace {

using testing::ElementsAre;

constexpr OpenerType kSystemTypes[] = {OpenerType_Sys, OpenerType_CFile, OpenerType_MMap};

std::unique_ptr<Input> Open(OpenerType type, const std::string& path) {
  return std::unique_ptr<Input>(GetOpener(type)->OpenInput(path));
}

std::string Read(Input& input, std::size_t count) {
  std::string bytes(count, '\0');
  // Cutting the string to the returned count makes a short read visible as a shorter string.
  bytes.resize(input.Read(bytes.data(), count));
  return bytes;
}

std::string ReadAt(Input& input, std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  bytes.resize(input.ReadAt(offset, bytes.data(), count));
  return bytes;
}

class OpenerTest : public testing::Test {
 protected:
  // Made anew for each test, so files of one test do not reach another.
  testkit::TempDir dir;
  Opener& opener = *GetOpener(OpenerType_Sys);
};

TEST_F(OpenerTest, EveryOpenerReadsSeeksAndReopens) {
  // The second character lies outside the 16-bit range and needs two UTF-16 units, which tests the
  // conversion of the path.
  const std::string path = platform::WindowsPath(dir.Write("é😀.txt", "0123456789"));
  for (const OpenerType type : kSystemTypes) {
    SCOPED_TRACE(GetOpener(type)->Tag());
    const auto input = Open(type, path);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Size(), 10);
    EXPECT_EQ(Read(*input, 4), "0123");
    // Only two bytes remain from offset 8. The position has to stay at 4, which the Tell below
    // confirms.
    EXPECT_EQ(ReadAt(*input, 8, 5), "89");
    // From position 4 this would land at -1.
    EXPECT_EQ(input->Seek(-5, SEEK_CUR), -1);
    // 3 is none of the three origins.
    EXPECT_EQ(input->Seek(0, 3), -1);
    EXPECT_EQ(input->Tell(), 4);

    // Taken while the first input stands at 4, yet it later reads "01": a reopened input starts at
    // the beginning and outlives the closing of the first.
    const std::unique_ptr<Input> second(input->Reopen());
    EXPECT_EQ(input->Seek(-2, SEEK_END), 0);
    EXPECT_EQ(Read(*input, 5), "89");
    EXPECT_TRUE(input->Eof());

    input->Close();
    EXPECT_TRUE(input->Closed());
    EXPECT_EQ(input->Seek(0, SEEK_SET), -1);
    EXPECT_EQ(Read(*input, 1) + ReadAt(*input, 0, 1), "");
    EXPECT_EQ(Read(*second, 2), "01");

    EXPECT_FALSE(Open(type, dir / "missing"));
    // A directory must not open as a file.
    EXPECT_FALSE(Open(type, dir.Path()));
  }
}

TEST_F(OpenerTest, AReopenedInputReadsTheFileThatWasOpenedNotTheOneNowAtItsPath) {
  const std::string path = dir.Write("archive", "mounted bytes");
  for (const OpenerType type : kSystemTypes) {
    SCOPED_TRACE(GetOpener(type)->Tag());
    const auto input = Open(type, path);
    ASSERT_TRUE(input);
    // The rename puts a different file at the path, while the old one lives on through the open
    // input. Equal sizes mean that only the bytes can tell them apart.
    std::filesystem::rename(dir.Write("update", "other bytes!!"), path);  // The same size.
    const std::unique_ptr<Input> reopened(input->Reopen());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(Read(*reopened, 20), "mounted bytes");
    EXPECT_EQ(ReadAt(*reopened, 8, 20), "bytes");
    // Reopening from a reopened input must lead to the same old file.
    const std::unique_ptr<Input> again(reopened->Reopen());
    EXPECT_EQ(ReadAt(*again, 0, 7), "mounted");
    input->Close();
    EXPECT_EQ(Read(*again, 7), "mounted");
    // Puts the first contents back at the path for the next opener in the loop.
    std::filesystem::rename(dir.Write("original", "mounted bytes"), path);
  }
}

TEST_F(OpenerTest, AMappedFileCutShortGivesShortReads) {
  // Three times 64 KiB, so that the later reads fall on pages far behind the new end.
  const std::string path = dir.Write("archive", std::string(3 * 65536, 'x'));
  const auto input = Open(OpenerType_MMap, path);
  ASSERT_TRUE(input);
  // Touching a mapped page behind the end of its file would normally raise a fault, so the input
  // has to notice the cut by itself.
  std::filesystem::resize_file(path, 10);
  EXPECT_EQ(ReadAt(*input, 65536 * 2, 5), "");
  EXPECT_EQ(ReadAt(*input, 8, 5), "xx");
  // Seeking there still succeeds after the cut, and it is the read that comes back empty.
  ASSERT_TRUE(SeekTo(*input, 65536));
  EXPECT_EQ(Read(*input, 5), "");
  const std::unique_ptr<Input> reopened(input->Reopen());
  EXPECT_EQ(Read(*reopened, 20), "xxxxxxxxxx");
}

TEST_F(OpenerTest, FilesBeyondFourGigabytesAreReached) {
  constexpr std::uint64_t kFar = 5'000'000'000;
  const std::string path = dir / "sparse";
  // Writing behind a far seek leaves a hole, so the file is 5,000,000,003 bytes long but takes
  // little space on most file systems.
  std::ofstream(path).seekp(kFar) << "end";
  for (const OpenerType type : kSystemTypes) {
    const auto input = Open(type, path);
    EXPECT_EQ(input->Size(), kFar + 3);
    // Too far for one 32-bit Seek, so SeekTo has to go in several steps.
    ASSERT_TRUE(SeekTo(*input, kFar));
    EXPECT_EQ(input->Tell(), kFar);
    EXPECT_EQ(Read(*input, 9), "end");
  }
}

TEST_F(OpenerTest, OnlyTheStdioOpenerTruncates) {
  for (const auto& [type, left] : {std::pair{OpenerType_Sys, "new3456789"}, {OpenerType_CFile, "new"}}) {
    const std::string path = dir.Write("file", "0123456789");
    // The output is a temporary that is destroyed at the end of the statement, which closes the
    // file before it is read back.
    EXPECT_EQ(std::unique_ptr<Output>(GetOpener(type)->OpenOutput(path))->Write("new", 3), 3);
    EXPECT_EQ(dir.Read("file"), left);
  }
  EXPECT_EQ(GetOpener(OpenerType_MMap)->OpenOutput(dir / "file"), nullptr);
}

TEST_F(OpenerTest, AMappingIsSharedForAsLongAsAnInputHoldsIt) {
  const std::string path = dir.Write("file", "old");
  auto first = Open(OpenerType_MMap, path);
  std::filesystem::rename(dir.Write("replacement", "newer"), path);
  // The path now names another file, but the first input still holds the old mapping, and a new
  // opening shares it.
  EXPECT_EQ(Read(*Open(OpenerType_MMap, path), 9), "old");
  // Lets go of the last holder, so the next opening has to map the file that is there now.
  first.reset();
  EXPECT_EQ(Read(*Open(OpenerType_MMap, path), 9), "newer");

  const testkit::LogCapture log;
  const std::string empty = dir.Write("empty", "");
  // An empty file offers nothing to map, so opening it fails and is logged.
  EXPECT_FALSE(Open(OpenerType_MMap, empty));
  EXPECT_THAT(log.Lines(), ElementsAre("Failed to open mmap file " + empty));
}

TEST_F(OpenerTest, AnInputWithoutItsOwnReadAtKeepsItsPosition) {
  struct Foreign : InputMemory {
    using InputMemory::InputMemory;
    // Goes around the override of InputMemory to reach the general version, which seeks, reads and
    // seeks back.
    std::uint64_t ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) override {
      return Input::ReadAt(offset, buffer, size);
    }
  };
  // The deleter does nothing because the bytes are a string literal.
  Foreign input("", nullptr, {"0123456789", [](auto) {}}, 10);
  EXPECT_EQ(Read(input, 2), "01");
  // Offset 7 has three bytes left, and offset 11 lies past the end and adds nothing.
  EXPECT_EQ(ReadAt(input, 7, 9) + ReadAt(input, 11, 1), "789");
  // Continues at 2, which shows that both positioned reads restored the position.
  EXPECT_EQ(Read(input, 2), "23");
}

TEST_F(OpenerTest, StandardPathsAreAbsolute) {
  const std::string here = platform::WindowsPath(std::filesystem::current_path().string());
  const std::pair<std::string, std::string> kCases[] = {
      {"C:/a//b/../c/", R"(C:\a\c)"}, {"/a/./b", R"(Z:\a\b)"}, {"data/x.txt", here + R"(\data\x.txt)"}, {"", here}};
  // A copy, since path serves as both input and output: the result must be right even when the two
  // are one string.
  for (auto [path, standard] : kCases) {
    EXPECT_TRUE(opener.Standardize(path, path));
    EXPECT_EQ(path, standard);
  }
  std::string out = "untouched";
  // Too long for a path, and a failure must not touch the output.
  EXPECT_FALSE(opener.Standardize(std::string(3000, 'a'), out));
  EXPECT_EQ(out, "untouched");
}

TEST_F(OpenerTest, DirectoriesAreMadeAndRemoved) {
  EXPECT_TRUE(opener.CreateDirectories(dir / "a\\b"));
  // A second call fails because the directory exists, so true means that it was made by this call.
  EXPECT_FALSE(opener.CreateDirectories(dir / "a\\b"));
  EXPECT_FALSE(opener.CreateDirectories("relative"));
  const std::string file = dir.Write("a/b/file", "");
  // A file in the middle of the path cannot hold a directory.
  EXPECT_FALSE(opener.CreateDirectories(file + "\\below"));
  EXPECT_TRUE(opener.IsDirectory(dir / "a") && !opener.ExistsFile(dir / "a"));
  EXPECT_TRUE(opener.ExistsFile(file) && !opener.IsDirectory(file));

  const utimbuf times = {.actime = 1, .modtime = 1'234'567'890};
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  EXPECT_EQ(opener.GetTimestamp(file), 1'234'567'890);
  EXPECT_EQ(opener.GetTimestamp(dir / "a"), -1);

  const std::string bystander = dir.Write("bystander", "");
  EXPECT_FALSE(opener.Remove(dir / "a"));
  // The zero byte puts a second path behind the first in the same string. Only the first may be
  // removed; the last line of the test finds the bystander still there.
  EXPECT_TRUE(opener.RemoveAll(dir / "a" + '\0' + bystander));
  EXPECT_FALSE(opener.RemoveAll(dir / "a"));
  EXPECT_TRUE(opener.Remove(bystander));
}

TEST_F(OpenerTest, ListingsGoLevelByLevelAndSurviveCyclesOfLinks) {
  for (const char* name : {"a/x", "a/b/y", "a/b/c/z", "a/d/w", "other/v"}) dir.Write(name, "");
  std::filesystem::create_directory_symlink(dir / "other", dir / "a/out");
  // Together the two links form a cycle: a/out leads to other, and other/back leads to a again.
  std::filesystem::create_directory_symlink(dir / "a", dir / "other/back");

  // The entry put in beforehand shows that listings append rather than replace.
  std::vector<std::string> files = {"kept"};
  opener.ListRelativeFilesUnderDirectory(dir / "a", false, files);
  opener.ListRelativeFilesUnderDirectory(dir / "a", true, files);
  // The first "x" comes from the flat listing and the rest from the recursive one, where "b\c\z"
  // is last because it lies deepest. Nothing is listed through other/back, so the cycle is entered
  // no further.
  EXPECT_THAT(files, ElementsAre("kept", "x", "x", "b\\y", "d\\w", "out\\v", "b\\c\\z"));

  std::vector<std::string> paths;
  opener.ListPathsUnderDirectory(dir / "a/b/", paths);
  EXPECT_THAT(paths, ElementsAre(platform::WindowsPath(dir / "a/b/c"), platform::WindowsPath(dir / "a/b/y")));
}

TEST(Paths, TheAsciiFormIsRelativeWithForwardSlashes) {
  // The cases without a result climb above the root, contain a space or name a drive.
  const std::pair<const char*, std::optional<std::string>> kCases[] = {
      {R"(a\b/../c//d/.)", "a/c/d"}, {"/", ""}, {"a/..", ""}, {"é", "é"}, {"../x", {}}, {"a b", {}}, {R"(C:\x)", {}},
  };
  for (const auto& [path, expected] : kCases) {
    std::string out;
    EXPECT_EQ(StandardizePathASCII(path, out) ? std::optional(out) : std::nullopt, expected) << path;
  }
}

// Large buffers come from mappings of their own rather than the heap: each must still end with a zero and live for as
// long as any owner holds it.
TEST(SharedBytes, EndWithAZeroAndLiveWithTheirLastOwner) {
  // With the closing zero, the third and fourth sizes need one byte less than 4 MiB and exactly 4
  // MiB, which tests both sides of that boundary.
  for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{(4 << 20) - 2},
                                   std::uint64_t{(4 << 20) - 1}, std::uint64_t{9 << 20}}) {
    std::shared_ptr<char> bytes = NewSharedBytes(size);
    ASSERT_NE(bytes, nullptr) << size;
    EXPECT_EQ(bytes.get()[size], '\0') << size;
    std::fill_n(bytes.get(), size, 'x');
    const std::shared_ptr<char> other_owner = bytes;
    // The buffer has to survive this through the other owner, whose bytes are counted next.
    bytes.reset();
    EXPECT_EQ(std::count(other_owner.get(), other_owner.get() + size, 'x'), static_cast<std::ptrdiff_t>(size)) << size;
  }
}

}  // namespace
}  // namespace halvo::io
