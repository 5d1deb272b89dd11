/*
 * Runs tables of paths through the functions that split a path, take its components and resolve
 * its dots, and compares the results with literal pieces. The tables trace each row by its path,
 * so a failure names the input. Single checks beside them cover wide text and the default
 * separators.
 */
#include "pathtext/pathtext.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvo::pathtext {
namespace {

constexpr std::string_view kBackslash = "\\";

// The directory keeps its final separator and the parent drops it, so "/c.txt" has the directory
// "/" and an empty parent.
TEST(PathText, TakesTheLastComponentApart) {
  struct Case {
    std::string_view path, separators, directory, parent, name, extension;
  };
  const Case kCases[] = {
      {"a/b/c.txt", kSlashes, "a/b/", "a/b", "c.txt", ".txt"},
      {"a\\b.c.txt", kSlashes, "a\\", "a", "b.c.txt", ".txt"},
      {"a.b/c", kSlashes, "a.b/", "a.b", "c", ""},
      {"a/.cfg", kSlashes, "a/", "a", ".cfg", ".cfg"},
      {"x.", kSlashes, "", "", "x.", "."},
      {"/c.txt", kSlashes, "/", "", "c.txt", ".txt"},
      {"a/b/", kSlashes, "a/b/", "a/b", "", ""},
      {"", kSlashes, "", "", "", ""},
      // Another separator set: the forward slash is then a character like any other.
      {"a\\b/c.d", kBackslash, "a\\", "a", "b/c.d", ".d"},
      {"res:a.b", "/\\:", "res:", "res", "a.b", ".b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryOf(c.path, c.separators), c.directory);
    EXPECT_EQ(ParentOf(c.path, c.separators), c.parent);
    EXPECT_EQ(NameOf(c.path, c.separators), c.name);
    EXPECT_EQ(ExtensionOf(c.path, c.separators), c.extension);
  }
  // The dot at 1 lies before the last separator, so it starts no extension.
  EXPECT_EQ(ExtensionStart(std::wstring_view(L"a.b\\c")), kNone);
  EXPECT_EQ(ExtensionStart(std::wstring_view(L"a\\b.c")), 3u);
}

TEST(PathText, TakesComponentsOneSeparatorAtATime) {
  // The doubled slash yields an empty component, but the final one yields nothing after "c",
  // because the path is empty by then.
  std::string_view path = "a//b\\c/";
  std::vector<std::string_view> components;
  while (!path.empty()) components.push_back(TakeFirst(path));
  EXPECT_EQ(components, (std::vector<std::string_view>{"a", "", "b", "c"}));

  path = "a/b\\c";
  EXPECT_EQ(TakeFirst(path, kBackslash), "a/b");
  EXPECT_EQ(path, "c");
}

TEST(PathText, ResolvesDotsOrRefusesToClimbOut) {
  struct Case {
    std::string_view path;
    // For "a/../../b" the second ".." finds nothing left to remove: kFail then gives no text,
    // while kStay goes on to "b".
    std::optional<std::string> failing, staying;
  };
  const Case kCases[] = {
      {"a/./b//c", "a\\b\\c", "a\\b\\c"},
      {"a\\b/../c/", "a\\c", "a\\c"},
      {"/a/b/../..", "", ""},
      {"a/../../b", std::nullopt, "b"},
      {"..", std::nullopt, ""},
      {"", "", ""},
      {"a/..b/c..", "a\\..b\\c..", "a\\..b\\c.."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ResolveDots(c.path, '\\', Above::kFail), c.failing);
    EXPECT_EQ(ResolveDots(c.path, '\\', Above::kStay), c.staying);
  }
  // "C:" counts as an ordinary component, and ".." removes only "x".
  EXPECT_EQ(ResolveDots(std::wstring_view(L"C:\\x\\..\\y"), L'/', Above::kStay), L"C:/y");
}

TEST(PathText, CountsOnlyTheSeparatorsItIsGiven) {
  EXPECT_TRUE(IsSeparator('/'));
  EXPECT_TRUE(IsSeparator(L'\\'));
  EXPECT_FALSE(IsSeparator(':'));
  EXPECT_TRUE(IsSeparator(':', "\\:"));
  EXPECT_FALSE(IsSeparator(L'/' + 0x100));  // A wide unit whose low byte is a slash.
  EXPECT_TRUE(EndsWithSeparator("a\\"));
  EXPECT_FALSE(StartsWithSeparator("/a", kBackslash));
}

}  // namespace
}  // namespace halvo::pathtext
