/*
 * Tests the path functions, which work on text alone, with tables of input and expected output.
 * ExpectResults takes functions of one path and ExpectJoined those of two, and both name the
 * failing row. The last test covers the conversion between UTF-8 and UTF-16.
 */
#include "hvio3/path.h"

#include <gtest/gtest.h>

namespace halvo::hvio3 {
namespace {

using namespace std::string_view_literals;
using View = std::string_view;

// Rows are string views, so a path may contain a NUL when its literal has the sv suffix.
void ExpectResults(auto function, std::initializer_list<std::pair<View, View>> cases) {
  for (const auto& [path, expected] : cases) EXPECT_EQ(function(path), expected) << path;
}

void ExpectJoined(auto function, std::initializer_list<std::tuple<View, View, View>> cases) {
  for (const auto& [first, second, expected] : cases)
    EXPECT_EQ(function(first, second), expected) << first << ", " << second;
}

// clang-format off

TEST(Path, FormattingResolvesDotsButNeverClimbsAboveARoot) {
  // An extra ".." is dropped below a root, so "/a/../../b" gives "/b", but kept in a relative
  // path, where "a/b/../../../c" gives "../c". A final ".." with no slash after it stays, and a
  // NUL ends the path.
  ExpectResults(FormatPath, {
      {"", ""}, {"a\\b\\c", "a/b/c"}, {"x///y", "x/y"}, {"a/././b", "a/b"}, {"res:a/b/../../c", "res:c"},
      {"name://a/../b", "name://b"}, {"name:/../x", "name:/x"}, {"/a/../../b", "/b"}, {"a/b/../../../c", "../c"},
      {"../../x", "../../x"}, {"a./../b", "a./../b"}, {"a/b/", "a/b/"}, {"a/b/..", "a/b/.."},
      {"C:\\Users\\x\\..\\y", "C:/Users/y"}, {"//server/share", "/server/share"}, {"a/b\0/c"sv, "a/b"}});
}

TEST(Path, AppendingRespectsDevicesAndRoots) {
  // A second path that starts with a slash replaces the first but keeps its device: "res:x/y" and
  // "/z" give "res:/z". One that names a device replaces everything.
  ExpectJoined(AppendPath, {
      {"a", "b", "a/b"}, {"a\\", "b", "a\\b"}, {"a", "", "a/"}, {"", "b", "b"}, {"a", "/b", "/b"}, {"a", ":b", "a/b"},
      {"res:x/y", "/z", "res:/z"}, {"x", "res:a", "res:/a"}, {"x", "res:", "res:/"}, {"x", "C:\\a", "C:\\a"},
      {"C:\\x", "y", "C:\\x/y"}, {":x", "/y", "/y"}});
}

TEST(Path, RelativeWaysGoByWholeComponents) {
  // "a/bc" and "a/bd" share only "a", not the letter "b", hence "../bd". Doubled and final slashes
  // add no component.
  ExpectJoined(GetRelativeDir, {
      {"a/b/c", "a/d", "../../d"}, {"a/b", "a/b/c", "c"}, {"a/b/c", "a/b", "../"}, {"a/b", "a/b", ""},
      {"a/bc", "a/bd", "../bd"}, {"a/b", "a/bc", "../bc"}, {"a\\b", "a/b/c", "c"}, {"a/b//c/", "a/d", "../../d"}});
}

TEST(Path, ComesApart) {
  EXPECT_EQ(SplitDevice("C:/x"), std::pair("C"sv, "/x"sv));
  EXPECT_EQ(SplitDevice("a/b:c"), std::pair(""sv, "a/b:c"sv));
  ExpectResults(GetPathWithoutDevice, {{"n://x", "/x"}, {"n:/x", "/x"}, {"n:/\\x", "/\\x"}, {"//a:b", "//a:b"}});
  ExpectResults(GetDirName, {{"a/b/c.txt", "a/b/"}, {"c.txt", ""}, {"name:c", "name:"}});
  ExpectResults(GetFileName, {{"a\\c.txt", "c.txt"}, {"name:c", "c"}, {"a/", ""}});
  ExpectResults(GetParentDirName, {{"a/b/c.txt", "a/"}, {"a/b", ""}, {"b", ""}, {"n:/a", "n:"}});
  // Only one final slash is taken off.
  ExpectResults(RemoveBackslash, {{"a//", "a/"}, {"a\\", "a"}, {"", ""}});
  for (const View path : {"/x", "C:/x", "res:\\x"}) EXPECT_TRUE(IsFullPath(path)) << path;
  // A device alone does not make a path full: "C:x" has no slash after the colon, and ":/x" has no
  // name before it.
  for (const View path : {"C:x", "C:", "a/b", ":", ":/x", ""}) EXPECT_TRUE(IsRelativePath(path)) << path;
  EXPECT_TRUE(IsFileSpec("a.b") && !IsFileSpec("a:b"));
}

TEST(Path, ExtensionsBelongToTheLastComponent) {
  // A name that starts with its only dot has no extension when it stands alone, but does after a
  // folder.
  ExpectResults(GetFileExtension, {{"a/b.c.txt", ".txt"}, {"a.b/c", ""}, {".cfg", ""}, {"a/.x", ".x"}, {"x.", "."}});
  ExpectResults(GetFileNameWithoutExtension, {{"a/b.tar.gz", "b.tar"}, {".cfg", ""}, {"a.b*.c", "a"}, {"*.c", "*.c"}});
  ExpectJoined(GetMetaFileName, {{"a/b.png", ".png", "a/b.png.hvasset"}, {"A/B.HVASSET", ".png", "A/B.HVASSET"}});
  ExpectJoined(GetMetaOutputFileName, {{"a/b.png.hvasset", ".dds", "a/b.png.dds"}, {"a/b.png", ".dds", "a/b.dds"}});
  // The last argument allows a difference in case. The whole extension must match, so ".pyc" does
  // not pass for ".py".
  EXPECT_TRUE(MatchFileExtension("a.PY", ".py", true) && MatchFileExtension("a", "", false));
  EXPECT_FALSE(MatchFileExtension("a.PY", ".py", false) || MatchFileExtension("a.pyc", ".py", true));
}

// clang-format on

TEST(Path, NamesSurviveConversionBeyondTheBasicPlane) {
  // Four characters in five units, since the last lies beyond 0xFFFF and takes the pair D83D DE00.
  const std::wstring wide = {L'a', 0xE9, 0x4E2D, 0xD83D, 0xDE00};
  EXPECT_EQ(ToUtf16("aé中😀"), wide);
  EXPECT_EQ(ToUtf8(wide.c_str()), "aé中😀");
  // Half a pair is not rejected but encoded by itself in three bytes.
  EXPECT_EQ(ToUtf8(wide.c_str() + 3, 1), "\xED\xA0\xBD");
  // The length 6 cuts the last character after two of its three bytes. The stray bytes and the
  // incomplete character are dropped, which leaves "xy".
  EXPECT_EQ(ToUtf16("\x80x\xFFy\xE4\xB8\xAD", 6), L"xy");
}

}  // namespace
}  // namespace halvo::hvio3
