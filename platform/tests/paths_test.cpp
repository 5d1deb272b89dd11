/*
 * Checks the translation between Windows and host paths, the current directory as UTF-16, and the
 * splitting of a path into name and extension.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "testkit/files.h"
#include "testkit/process_state.h"

namespace halvo::platform {
namespace {

using namespace std::literals;

TEST(Paths, EveryAcceptedFormBecomesAHostPath) {
  // An empty result marks a path that is refused: one on another drive, or one with a null inside,
  // which a host call would cut to "/etc/passwd". The `sv` suffix keeps the characters after that
  // null in the test.
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {R"(Z:\home\me)", "/home/me"},
      {"z:/home/me", "/home/me"},
      {R"(\home/me)", "/home/me"},
      {R"(a\b)", "a/b"},
      {"Z:", "/"},
      {R"(C:\home)", ""},
      {"/etc/passwd\0.txt"sv, ""},
  };
  for (const auto& [path, host] : kCases) EXPECT_EQ(HostPath(path), host) << path;
  EXPECT_EQ(WindowsPath("/home/me"), R"(Z:\home\me)");
  EXPECT_EQ(WindowsPath("a/b"), R"(a\b)");
}

TEST(Paths, TheCurrentDirectoryIsUtf16OnTheDrive) {
  const testkit::TempDir dir;
  dir.Write("é😀/file", "");
  const testkit::KeepWorkingDirectory keep_directory;
  const std::string parent = WindowsPath(dir.Path());
  // The folder's name is three units long: one for "é" and a surrogate pair for the emoji.
  const std::wstring path = std::wstring(parent.begin(), parent.end()) + L"\\\xE9\xD83D\xDE00";

  ASSERT_TRUE(SetCurrentDirectoryW(path.c_str()));
  wchar_t buffer[MAX_PATH];
  // The capacity lacks room for the terminator, so the result is the size needed with it; a call
  // that succeeds returns the length without it.
  EXPECT_EQ(GetCurrentDirectoryW(path.size(), buffer), path.size() + 1);
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), path.size());
  EXPECT_EQ(buffer, path);

  EXPECT_FALSE(SetCurrentDirectoryW(L"missing"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Paths, NameAndExtensionComeFromTheLastComponent) {
  EXPECT_STREQ(PathFindFileNameW(LR"(Z:\a.b\game.x.exe)"), L"game.x.exe");
  // A separator at the end stays with the last component instead of giving an empty name.
  EXPECT_STREQ(PathFindFileNameW(LR"(Z:\a\b\)"), LR"(b\)");
  EXPECT_STREQ(PathFindExtensionW(LR"(Z:\a.b\game.x.exe)"), L".exe");
  // The dot in the folder's name does not count, and the result is an empty string, not null.
  EXPECT_STREQ(PathFindExtensionW(LR"(Z:\a.b\game)"), L"");
}

}  // namespace
}  // namespace halvo::platform
