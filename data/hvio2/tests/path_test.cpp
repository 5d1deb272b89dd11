/*
 * Runs tables of inputs through the path functions and compares the text that comes back. One
 * table holds functions of a single path, the other functions of two, and a failed row prints its
 * input. Checks of pointers, flags and wide text stand apart, because the tables take only
 * functions that return std::string.
 */
#include "hvio2/path.h"

#include <gtest/gtest.h>

namespace halvo::hvio {
namespace {

TEST(Path, IsTakenApart) {
  const struct {
    std::string (*function)(const char*);
    const char *path, *expected;
  } cases[] = {
      {FormatPath, "res:\\a\\.\\b//..\\c", "res:/a/c"},
      {FormatPath, "\\\\server\\a\\..\\b", "//server/b"},
      {FormatPath, "//server/../../b", "//b"},
      {GetDeviceName, "res:/a", "res"},
      {GetDeviceName, "res:a", ""},
      {GetDeviceName, "/a:/b", ""},
      {GetParentDirName, "a/b/", "a/"},
      {GetParentDirName, "a/c.txt", ""},
      {GetFileExtension, ".bashrc", ""},
      {GetFileExtension, "dir.d/file", ""},
      {GetFileNameWithoutExtension, "dir/a.b.txt", "a.b"},
      {GetFileNameWithoutExtension, "dir/readme", ""},
      {GetFileNameWithoutExtension, "a*.txt", ""},
      {GetFileNameWithoutExtension, "a.b?.txt", "a"},
  };
  // The result is a std::string, so the comparison is by content, not by address.
  for (const auto& [function, path, expected] : cases) EXPECT_EQ(function(path), expected) << path;

  const char* const path = "dev://a";
  // Compares addresses: the result must point into the argument, here past dev: and one of the two
  // slashes.
  EXPECT_EQ(GetPathWithoutDevice(path), path + 5);
  EXPECT_TRUE(IsPhysicalPath("c:/x") && IsRelativePath(":/x") && IsRelativePath(""));
  // An empty extension matches a name that has none, while a null one matches nothing.
  EXPECT_TRUE(MatchFileExtension("a.TXT", ".txt") && MatchFileExtension("a", "") && !MatchFileExtension("a", nullptr));
  // U+1F600 does not fit 16 bits and takes a surrogate pair: 0xF600 splits into 0x3D and 0x200,
  // giving D83D DE00.
  EXPECT_EQ(ToUtf16Path("é😀"), L"\xE9\xD83D\xDE00");
  EXPECT_EQ(ToUtf8Path(L"\xE9\xD83D\xDE00"), "é😀");
}

TEST(Path, IsPutTogether) {
  const struct {
    // AppendPath is overloaded; this type picks the version that takes two C strings and returns a
    // new one.
    std::string (*function)(const char*, const char*);
    const char *first, *second, *expected;
  } cases[] = {
      {AppendPath, "", "x", "/x"},
      {AppendPath, "dir\\", "x", "dir\\x"},
      {AppendPath, "dir/", "/x", "dir//x"},
      {AppendPath, "dir", "res:/x", "dir/res:/x"},
      {CombinePath, "dir/file.txt", "../x", "x"},
      {CombinePath, "dir/file.txt", "c:\\x", "c:\\x"},
      {CombinePath, "dir/file.txt", "c:x", "dir/c:x"},
      {GetMetaFileName, "a/b.tga", ".tga", "a/b.tga.hvasset"},
      {GetMetaOutputFileName, "a/b.tga.HVASSET", ".dds", "a/b.dds"},
      {GetMetaOutputFileName, "a/b.x.tga", ".dds", "a/b.x.dds"},
      {GetRelativeDir, "a/b/c/x.txt", "a\\b/d//e/", "../../c/"},
      {GetRelativeDir, "a/b/x.txt", "a/b/", ""},
      {GetRelativeDir, "a/x.txt", "a/b/c.txt", "../"},
      {GetRelativeDir, "a/b/c/x.txt", "a/y.txt", "b/c/"},
      {GetRelativeDir, "a/bc/x", "a/b/", "../bc/"},
      {GetRelativeDir, "a/b", "a/b", ""},
  };
  for (const auto& [function, first, second, expected] : cases) {
    EXPECT_EQ(function(first, second), expected) << first << ", " << second;
  }
}

}  // namespace
}  // namespace halvo::hvio
