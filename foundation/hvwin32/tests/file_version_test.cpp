/*
 * Checks version resources against libraries that a Python script builds for each test. `Link`
 * returns a library's bytes, and `Open` writes given bytes to a file and opens that, so a test can
 * damage them in between. Results are 1 for success and 0 for failure.
 */
#include "hvwin32/file_version.h"

#include <gtest/gtest.h>

#include "hvwin32/process.h"
#include "hvwin32/text.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::win32 {
namespace {

class FileVersionTest : public testing::Test {
 protected:
  /// The bytes of a library made by the GNU resource compiler and linker.
  std::string Link(const std::string& option = "") {
    testkit::OutputOf(testkit::Python({HALVO_TESTS_DIR "/version_library.py", dir_ / "linked.dll", option}));
    return dir_.Read("linked.dll");
  }

  int Open(std::string_view file) {
    std::wstring path;
    UTF8ToWideChar(dir_.Write("library.dll", file), path);
    return version.Open(path.c_str());
  }

  FileVersion version;

 private:
  testkit::TempDir dir_;
};

TEST_F(FileVersionTest, ReadsTextsAndNumbers) {
  ASSERT_EQ(Open(Link()), 1);
  // The copy must keep its data when the original is closed.
  const FileVersion copy = version;
  version.Close();
  EXPECT_EQ(version.GetFileVersion(), L"");

  EXPECT_EQ(copy.GetCompanyName(), L"游戏");
  EXPECT_EQ(copy.QueryValue(L"CompanyName", 0x040904B0), L"Games");
  EXPECT_EQ(copy.GetFileVersion(), L"1.2 beta");
  EXPECT_EQ(copy.GetOriginalFilename(), L"game.exe");
  EXPECT_EQ(copy.GetProductName(), L"");
  EXPECT_EQ(copy.GetFixedFileVersion(), L"1, 2, 3, 4");
  EXPECT_EQ(copy.GetFixedProductVersion(), L"5, 6, 7, 65535");
}

TEST_F(FileVersionTest, AFileWithoutAWholeResourceLeavesNothingOpen) {
  const std::string library = Link();
  ASSERT_EQ(Open(library), 1);
  // Follows a successful open, so the empty version afterwards shows that a failed one discards
  // the earlier data.
  EXPECT_EQ(Open(Link("--no-translation")), 0);
  EXPECT_EQ(version.GetFixedFileVersion(), L"");
  EXPECT_EQ(version.Open(GetExecutablePath()), 0);
  EXPECT_EQ(version.Open(L"Z:\\"), 0);

  // The key is stored as two-byte characters; the explicit length 9 keeps the literal from ending
  // at its first zero byte.
  const std::size_t last_key = library.rfind(std::string_view("T\0r\0a\0n\0s", 9));
  ASSERT_NE(last_key, std::string::npos);
  // Each cut ends before the last key, so no prefix holds the whole resource.
  for (std::size_t size = 0; size < last_key; size += 7) EXPECT_EQ(Open(library.substr(0, size)), 0) << size;
}

}  // namespace
}  // namespace halvo::win32
