/*
 * Exercises the Windows file calls against real files in temporary directories: searching,
 * deleting trees, canonical paths, reading by handle and by mapping, and the error codes of
 * failures. Most paths start as host paths from TempDir and go through Wide, so the calls must
 * accept that form as well. Many checks read GetLastError straight after a call, so no other
 * Windows call may come between the two.
 */
#include "platform/files.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/errors.h"
#include "platform/paths.h"
#include "testkit/files.h"

namespace halvo::platform {
namespace {

using testing::ElementsAre;

// Widens byte by byte, which is right for ASCII only; a temporary directory with other characters
// in its path would come out wrong.
std::wstring Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

/// The names that a search finds, directories with a slash.
std::vector<std::wstring> Search(const std::string& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &found);
  // Returns at once, so that the caller can still read the error that FindFirstFileW left.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName + std::wstring(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? L"/" : L""));
  } while (FindNextFileW(search, &found));
  // FindNextFileW returns false both at the end and on a failure; only this code tells that the
  // list is complete.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  return names;
}

TEST(Files, ASearchIsSortedAndKnowsOnlyTwoWildcards) {
  const testkit::TempDir dir;
  for (const char* name : {"b.txt", "a.txt", "[a].txt", "sub/c.txt", "back\\slash"}) dir.Write(name, "");
  std::filesystem::create_symlink("nowhere", dir / "dangling");

  // Neither `back\slash` nor the dangling link is listed. "[" comes before "a" in byte order,
  // which puts "[a].txt" first among the files.
  EXPECT_THAT(Search(dir / "*"), ElementsAre(L"./", L"../", L"[a].txt", L"a.txt", L"b.txt", L"sub/"));
  // "?" stands for exactly one character, so "[a].txt" with its three before the dot does not
  // match.
  EXPECT_THAT(Search(dir / "?.t*"), ElementsAre(L"a.txt", L"b.txt"));
  // The brackets are plain characters here; as a set in a shell pattern they would find "a.txt"
  // instead.
  EXPECT_THAT(Search(dir / "[a].txt"), ElementsAre(L"[a].txt"));
  EXPECT_THAT(Search(dir / "*.png"), ElementsAre());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_THAT(Search(dir / "missing/*"), ElementsAre());
  // A folder without a match and a folder that does not exist give different codes, and both give
  // an empty list.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, RemovingATreeNeverFollowsALink) {
  const testkit::TempDir dir;
  dir.Write("kept/file", "precious");
  dir.Write("tree/file", "");
  std::filesystem::create_directory_symlink(dir / "kept", dir / "tree/link");
  std::filesystem::create_directory_symlink(dir / "kept", dir / "link");

  // The call reads names until it meets an empty one. Each name gets its own null, and the null
  // that c_str() adds after the last one closes the list. The slash after "link" must not turn the
  // deletion towards the link's target.
  const std::wstring list = Wide(dir / "tree") + L'\0' + Wide(dir / "link/") + L'\0';
  SHFILEOPSTRUCTW operation = {.wFunc = FO_DELETE, .pFrom = list.c_str(), .fFlags = FOF_NO_UI};
  EXPECT_EQ(SHFileOperationW(&operation), 0);
  EXPECT_THAT(Search(dir / "*"), ElementsAre(L"./", L"../", L"kept/"));
  EXPECT_EQ(dir.Read("kept/file"), "precious");
  // Both names are gone by now, so the same request has to fail.
  EXPECT_NE(SHFileOperationW(&operation), 0);
}

TEST(Files, CanonicalPathsHaveADriveAndNoDots) {
  // In the first case "." is dropped, ".." takes back "b" and the last separator goes, which
  // leaves `Z:\a\c`. Three dots are an ordinary name, and a relative path that cancels itself out
  // becomes the root of the drive.
  const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
      {LR"(Z:\a\.\b\..\c\)", LR"(Z:\a\c)"}, {L"/a//b", LR"(Z:\a\b)"}, {LR"(\..\..)", LR"(Z:\)"}, {L"C:", LR"(C:\)"},
      {LR"(a\..\b\...)", LR"(b\...)"},      {LR"(a\..)", LR"(Z:\)"},
  };
  wchar_t buffer[kLongPath];
  for (const auto& [path, canonical] : kCases) {
    ASSERT_TRUE(PathCanonicalizeW(buffer, path));
    EXPECT_STREQ(buffer, canonical);
  }
  // The path has kLongPath - 2 characters; the drive's two bring it to kLongPath, which leaves no
  // room for the terminator.
  EXPECT_FALSE(PathCanonicalizeW(buffer, (L'/' + std::wstring(kLongPath - 3, L'a')).c_str()));
}

TEST(Files, AFileIsReadByHandleAndByMapping) {
  const testkit::TempDir dir;
  const std::wstring path = Wide(dir.Write("file", "hello"));
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);

  LARGE_INTEGER size = {};
  EXPECT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 5);
  // Windows counts in 100 ns steps from 1601, which is 11,644,473,600 s before 1970.
  FILETIME written = {};
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  const auto since_1970 = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(dir / "file"));
  // Nanoseconds divided by 100 give the steps since 1970, and the constant is the offset in
  // seconds times 10,000,000. One second after the start of 1970 is thus 116,444,736,010,000,000.
  const std::uint64_t expected =
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970.time_since_epoch()).count() / 100 +
      116'444'736'000'000'000;
  EXPECT_EQ((std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime, expected);

  const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  // Closed before the view is read, to show that the view alone keeps the contents reachable.
  EXPECT_TRUE(CloseHandle(mapping));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string_view(static_cast<const char*>(view), 5), "hello") << "the view outlives the mapping";
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(file));
}

TEST(Files, ACopyFromAViewStopsWhereAFileCutShortNowEnds) {
  constexpr std::size_t kSize = 4 * 65536;  // Whole pages on any page size of this system.
  const testkit::TempDir dir;
  const std::string path = dir.Write("file", std::string(kSize, 'x'));
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // Filled with another character than the file, so bytes that were not copied would stand out.
  std::string copy(kSize, '-');
  EXPECT_EQ(CopyFromView(copy.data(), view, kSize), kSize);

  // The view keeps its full length, but its pages beyond the new end can no longer be read: a
  // plain memcpy would end the process with SIGBUS.
  std::filesystem::resize_file(path, 10);
  const std::size_t copied = CopyFromView(copy.data(), view, kSize);
  // The page that holds the end reads as zeros after byte 10, so the exact count is left open
  // between the file's end and the first 64 KiB.
  EXPECT_GE(copied, 10u);
  EXPECT_LT(copied, 65536u) << "pages beyond the end are not copied";
  EXPECT_EQ(copy.substr(0, 10), std::string(10, 'x'));
  // Starts 131,072 bytes in, wholly beyond the end, so not one byte can be copied.
  EXPECT_EQ(CopyFromView(copy.data(), view + 2 * 65536, 100), 0u);
  EXPECT_TRUE(UnmapViewOfFile(view) && CloseHandle(mapping) && CloseHandle(file));
}

TEST(Files, WhatCannotBeOpenedOrMappedFailsAsOnWindows) {
  const testkit::TempDir dir;
  dir.Write("empty", "");
  const auto open = [&](const std::string& name, DWORD access, DWORD disposition) {
    return CreateFileW(Wide(dir / name).c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
  };
  EXPECT_EQ(open(".", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE) << "a directory";
  EXPECT_EQ(open("missing", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The file exists and the access is the same as below, so only the disposition can be the cause
  // of this failure.
  EXPECT_EQ(open("empty", GENERIC_READ, OPEN_EXISTING + 1), INVALID_HANDLE_VALUE) << "another disposition";

  const HANDLE empty = open("empty", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(empty, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr) << "an empty file";
  EXPECT_TRUE(CloseHandle(empty));
}

TEST(Files, MakingAndRemovingGiveWindowsErrorCodes) {
  const testkit::TempDir dir;
  dir.Write("file", "");
  // This call returns its error code directly, unlike CreateDirectoryW and DeleteFileW below,
  // which return a flag and set the last error.
  const auto made = [&](const std::string& path) { return SHCreateDirectoryExW(nullptr, Wide(path).c_str(), nullptr); };
  // A braced list is evaluated from left to right, so "a/b" already exists, made on the way to
  // "a/b/c", when the second entry asks for it.
  const std::pair<int, int> kMakes[] = {
      {made(dir / "a/b/c"), ERROR_SUCCESS},
      {made(dir / "a/b"), ERROR_ALREADY_EXISTS},
      {made("relative/path"), ERROR_BAD_PATHNAME},
  };
  for (const auto& [code, expected] : kMakes) EXPECT_EQ(code, expected);

  const auto make = [&](const char* path) { return CreateDirectoryW(Wide(dir / path).c_str(), nullptr); };
  const auto remove = [&](const char* path) { return DeleteFileW(Wide(dir / path).c_str()); };
  // The calls are stored and run later in the loop, in this order: the second needs the "d" that
  // the first makes, and the last needs the file already removed.
  const struct {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  } kCalls[] = {
      {"a new directory", [&] { return make("d"); }, ERROR_SUCCESS},
      {"an existing one", [&] { return make("d"); }, ERROR_ALREADY_EXISTS},
      {"one whose parent is missing", [&] { return make("x/y"); }, ERROR_PATH_NOT_FOUND},
      {"a file", [&] { return remove("file"); }, ERROR_SUCCESS},
      {"a missing file", [&] { return remove("file"); }, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& [what, call, error] : kCalls) {
    // Cleared each time, so a success is also checked to leave the last error alone, and a failure
    // cannot pass on the code of the call before it.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(call(), error == ERROR_SUCCESS) << what;
    EXPECT_EQ(GetLastError(), error) << what;
  }

  // Written again because the calls above removed it; "d" is still there from them.
  dir.Write("file", "");
  EXPECT_EQ(GetFileAttributesW(Wide(dir / "d").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(Wide(dir / "file").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(Wide(dir / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace halvo::platform
