// The opener's view of an archive. hvfilesystem's tests put both zip readers through sound and damaged archives.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "hvio/zip.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/isolation.h"
#include "testkit/log_capture.h"
#include "testkit/process.h"

namespace halvo::io {
namespace {

using testing::ElementsAre;

constexpr char kWriteArchive[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for name in "b.txt", "a/x.txt", "a/y/z.txt", "a.txt", "a/with blank", "only/folders/":
        archive.writestr(zipfile.ZipInfo(name, (2009, 2, 13, 23, 31, 30)), "" if name.endswith("/") else "0123456789")
    archive.writestr("deflated", "0123456789", zipfile.ZIP_DEFLATED)
)";

class ZipOpenerTest : public testing::Test {
 protected:
  ZipOpenerTest() {
    testkit::OutputOf(testkit::Python({"-c", kWriteArchive, dir / "test.zip"}));
    zip.reset(LoadZip(dir / "test.zip"));
  }

  std::vector<std::string> Paths(const std::string& directory) const {
    std::vector<std::string> paths;
    zip->ListPathsUnderDirectory(directory, paths);
    return paths;
  }

  std::vector<std::string> Files(const std::string& directory, bool recursive) const {
    std::vector<std::string> files;
    zip->ListRelativeFilesUnderDirectory(directory, recursive, files);
    return files;
  }

  testkit::TempDir dir;
  std::unique_ptr<Opener, void (*)(Opener*)> zip = {nullptr, UnloadZip};
};

TEST_F(ZipOpenerTest, DirectoriesFollowFromTheNames) {
  EXPECT_EQ(zip->Scheme(), platform::WindowsPath(dir / "test.zip") + "://");
  EXPECT_THAT(Paths(""), ElementsAre("a.txt", "a", "b.txt", "deflated", "only"));
  EXPECT_THAT(Paths("a"), ElementsAre("a/with blank", "a/x.txt", "a/y"));
  EXPECT_THAT(Paths("only\\folders"), ElementsAre());
  EXPECT_THAT(Files("a", false), ElementsAre("with blank", "x.txt"));
  EXPECT_THAT(Files("a", true), ElementsAre("with blank", "x.txt", "y/z.txt"));
  EXPECT_THAT(Files("only", true), ElementsAre());

  for (const char* path : {"", "a", "a\\y", "only/folders"}) {
    EXPECT_TRUE(zip->IsDirectory(path) && !zip->ExistsFile(path) && !zip->OpenInput(path)) << path;
  }
  for (const char* path : {"a\\x.txt", "./a//x.txt"}) EXPECT_TRUE(zip->ExistsFile(path) && !zip->IsDirectory(path));
  for (const char* path : {"a/with blank", "b", "../a"}) EXPECT_FALSE(zip->ExistsFile(path) || zip->IsDirectory(path));
}

TEST_F(ZipOpenerTest, AnInputStaysInsideItsEntry) {
  for (const char* name : {"a/x.txt", "deflated"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<Input> input(zip->OpenInput(name));
    EXPECT_EQ(input->Seek(4, SEEK_SET), 0);
    EXPECT_EQ(input->Seek(-2, SEEK_CUR), 0);
    EXPECT_EQ(input->Seek(-3, SEEK_CUR) + input->Seek(11, SEEK_SET) + input->Seek(1, SEEK_END), -3);
    EXPECT_EQ(input->Tell(), 2);

    char buffer[64];
    EXPECT_EQ(std::string(buffer, input->Read(buffer, sizeof buffer)), "23456789");
    EXPECT_TRUE(input->Eof());
    EXPECT_EQ(std::string(buffer, input->ReadAt(7, buffer, sizeof buffer)), "789");
    const std::unique_ptr<Input> second(input->Reopen());
    input->Close();
    EXPECT_EQ(input->Reopen(), nullptr);
    EXPECT_EQ(std::string(buffer, second->Read(buffer, 3)), "012");
  }
}

TEST_F(ZipOpenerTest, AStoredEntryCanBeReadThroughItsDescriptor) {
  const std::unique_ptr<Input> input(zip->OpenInput("a/x.txt"));
  int descriptor = -1;
  std::uint64_t offset = 0;
  ASSERT_TRUE(input->GetFileDescriptor(&descriptor, &offset));
  char buffer[10];
  EXPECT_EQ(std::string(buffer, pread(descriptor, buffer, sizeof buffer, offset)), "0123456789");
}

TEST_F(ZipOpenerTest, AStoredEntryChangedInPlaceHandsOutNoDescriptor) {
  if (const auto reason = testkit::WhyNoIsolation()) GTEST_SKIP() << *reason;
  const std::string archive = dir / "test.zip";
  const std::string bytes = testkit::ReadFile(archive);
  const std::size_t data = bytes.find("0123456789", bytes.find("a/x.txt"));
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  testkit::GiveTo(archive, testkit::kAttacker);
  ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                            [&] {
                              const int file = open(archive.c_str(), O_WRONLY);
                              return file >= 0 && pwrite(file, "X", 1, static_cast<off_t>(data + 4)) == 1 ? 0 : 1;
                            }),
            0);

  int descriptor = -1;
  std::uint64_t offset = 0;
  EXPECT_FALSE(std::unique_ptr<Input>(zip->OpenInput("a/x.txt"))->GetFileDescriptor(&descriptor, &offset));
  const std::unique_ptr<Input> refused(zip->OpenInput("a/x.txt"));
  char buffer[16];
  EXPECT_EQ(refused->Read(buffer, sizeof buffer), 0);
  EXPECT_FALSE(refused->GetFileDescriptor(&descriptor, &offset));
  EXPECT_TRUE(std::unique_ptr<Input>(zip->OpenInput("b.txt"))->GetFileDescriptor(&descriptor, &offset));
}

TEST_F(ZipOpenerTest, TimestampsAreLocalTime) {
  setenv("TZ", "EST5", 1);
  EXPECT_EQ(zip->GetTimestamp("b.txt"), 1'234'567'890 + 5 * 3600);
  EXPECT_EQ(zip->GetTimestamp("missing"), -1);
}

TEST_F(ZipOpenerTest, WhatIsNoArchiveDoesNotLoad) {
  const testkit::LogCapture log;
  EXPECT_EQ(LoadZip(dir.Write("text", "not an archive, though longer than a header")), nullptr);
  EXPECT_EQ(LoadZip("/missing.zip"), nullptr);
  EXPECT_EQ(LoadZip("a b.zip", zip.get()), nullptr);
  EXPECT_THAT(log.Lines(),
              ElementsAre(R"(LoadZip: Open falied for Z:\missing.zip)", "LoadZip: Invalid zip path format: a b.zip"));
}

}  // namespace
}  // namespace halvo::io
