#include "platform/files.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/errors.h"
#include "platform/paths.h"
#include "testkit/files.h"

namespace halvo::platform {
namespace {

using testing::ElementsAre;

std::wstring Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

/// The names that a search finds, directories with a slash.
std::vector<std::wstring> Search(const std::string& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName + std::wstring(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? L"/" : L""));
  } while (FindNextFileW(search, &found));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  return names;
}

TEST(Files, ASearchIsSortedAndKnowsOnlyTwoWildcards) {
  const testkit::TempDir dir;
  for (const char* name : {"b.txt", "a.txt", "[a].txt", "sub/c.txt", "back\\slash"}) dir.Write(name, "");
  std::filesystem::create_symlink("nowhere", dir / "dangling");

  EXPECT_THAT(Search(dir / "*"), ElementsAre(L"./", L"../", L"[a].txt", L"a.txt", L"b.txt", L"sub/"));
  EXPECT_THAT(Search(dir / "?.t*"), ElementsAre(L"a.txt", L"b.txt"));
  EXPECT_THAT(Search(dir / "[a].txt"), ElementsAre(L"[a].txt"));
  EXPECT_THAT(Search(dir / "*.png"), ElementsAre());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_THAT(Search(dir / "missing/*"), ElementsAre());
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, RemovingATreeNeverFollowsALink) {
  const testkit::TempDir dir;
  dir.Write("kept/file", "precious");
  dir.Write("tree/file", "");
  std::filesystem::create_directory_symlink(dir / "kept", dir / "tree/link");
  std::filesystem::create_directory_symlink(dir / "kept", dir / "link");

  const std::wstring list = Wide(dir / "tree") + L'\0' + Wide(dir / "link/") + L'\0';
  SHFILEOPSTRUCTW operation = {.wFunc = FO_DELETE, .pFrom = list.c_str(), .fFlags = FOF_NO_UI};
  EXPECT_EQ(SHFileOperationW(&operation), 0);
  EXPECT_THAT(Search(dir / "*"), ElementsAre(L"./", L"../", L"kept/"));
  EXPECT_EQ(dir.Read("kept/file"), "precious");
  EXPECT_NE(SHFileOperationW(&operation), 0);
}

TEST(Files, CanonicalPathsHaveADriveAndNoDots) {
  const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
      {LR"(Z:\a\.\b\..\c\)", LR"(Z:\a\c)"}, {L"/a//b", LR"(Z:\a\b)"}, {LR"(\..\..)", LR"(Z:\)"}, {L"C:", LR"(C:\)"},
      {LR"(a\..\b\...)", LR"(b\...)"},      {LR"(a\..)", LR"(Z:\)"},
  };
  wchar_t buffer[kLongPath];
  for (const auto& [path, canonical] : kCases) {
    ASSERT_TRUE(PathCanonicalizeW(buffer, path));
    EXPECT_STREQ(buffer, canonical);
  }
  EXPECT_FALSE(PathCanonicalizeW(buffer, (L'/' + std::wstring(kLongPath - 3, L'a')).c_str()));
}

}  // namespace
}  // namespace halvo::platform
