#include "utils/path.h"

#include <gmock/gmock.h>

#include "utils/directories.h"

namespace halvo::utils {
namespace {

TEST(Path, Splits) {
  const struct {
    const char *path, *name, *parent, *extension, *root_name;
    bool has_root_directory, absolute;
  } kCases[] = {
      {R"(C:\dir\app.exe)", "app.exe", R"(C:\dir)", ".exe", "C:", true, true},
      {R"(C:\app.exe)", "app.exe", "C:", ".exe", "C:", true, true},
      {R"(C:app.exe)", "app.exe", "C:", ".exe", "C:", false, false},
      {R"(C:\a.b\\\c)", "c", R"(C:\a.b)", R"(.b\\\c)", "C:", true, true},
      {R"(a\b:c)", "b:c", "a", "", "a\\b:", false, false},
      {R"(C:\dir\)", R"(\)", R"(C:\dir)", "", "C:", true, true},
      {R"(\x)", "x", R"(\)", "", "", true, false},
      {R"(\\server)", R"(\\server)", "", "", "", false, false},
      {R"(\\server\share\x)", "x", R"(\\server\share)", "", "", true, false},
      {R"(\\)", R"(\\)", "", "", "", false, false},
      {"", "", "", "", "", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileName(c.path), c.name);
    EXPECT_EQ(ParentPath(c.path), c.parent);
    EXPECT_EQ(Extension(c.path), c.extension);
    EXPECT_EQ(RootName(c.path), c.root_name);
    EXPECT_EQ(RootDirectory(c.path), c.has_root_directory ? "\\" : "");
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
  }
}

TEST(Path, IteratorWalksBothWays) {
  const std::vector<std::string> kComponents = {"C", "\\", "a", "\\", "bc"};
  std::vector<std::string> forward, backward;
  PathIterator at(R"(C:\a\\bc)");
  for (; !at.AtEnd(); ++at) forward.push_back(*at);
  EXPECT_EQ(*at, "");
  while (backward.size() < forward.size()) backward.insert(backward.begin(), *--at);
  EXPECT_EQ(forward, kComponents);
  EXPECT_EQ(backward, kComponents);
}

TEST(Path, Joins) {
  const char* const kCases[][3] = {
      {R"(C:\game)", "data/x.txt", R"(C:\game\data\x.txt)"},
      {R"(C:\game)", ".bak", R"(C:\game.bak)"},
      {R"(C:\game)", "..", R"(C:\game\..)"},
      {R"(C:\game)", R"(\x)", R"(C:\game\x)"},
      {R"(C:\game\)", "x", R"(C:\game\\x)"},
      {R"(\)", "x", R"(\x)"},
      {"", "a/b", "a/b"},
  };
  for (const auto& [left, right, joined] : kCases) EXPECT_EQ(JoinPath(left, right), joined);
  EXPECT_EQ(NormalizeDirectory("C:/game/"), R"(C:\game)");
  EXPECT_EQ(NormalizeDirectory("/"), R"(\)");
  EXPECT_EQ(NormalizeDirectory(nullptr), "");
}

TEST(Path, AJoinThatDoesNotFitItsArrayChangesNothing) {
  char path[8] = "a/";
  EXPECT_TRUE(AppendPath(path, "bcdef/"));
  EXPECT_STREQ(path, R"(a\bcdef)");
  EXPECT_FALSE(AppendPath(path, "g"));
  EXPECT_EQ(JoinPathInto(path, "abc", "defg"), nullptr);
  EXPECT_STREQ(path, R"(a\bcdef)");
}

TEST(Path, Canonical) {
  ASSERT_TRUE(SetWorkingDirectory("/usr/lib"));
  const char* const kCases[][2] = {
      {R"(C:\a\.\b\..\\c\)", R"(C:\a\c)"},
      {R"(C:\a\.local\x)", R"(C:\a\.local\x)"},
      {R"(C:\..\x)", R"(C:\x)"},
      {R"(C:\)", "C:"},
      {"C:", "C:"},
      {".config/x", R"(Z:\usr\lib\.config\x)"},
      {"", R"(Z:\usr\lib)"},
  };
  for (const auto& [path, canonical] : kCases) EXPECT_EQ(CanonicalPath(path), canonical) << path;
}

TEST(Path, Relative) {
  const char* const kCases[][3] = {
      {R"(C:\Game\bin)", R"(C:\game\data\x)", R"(..\data\x)"},
      {R"(C:\a\b\c)", R"(C:\a\.cache\.x)", R"(..\..\.cache\.x)"},
      {R"(C:\a)", R"(C:\a\)", ""},
      {R"(C:\x)", R"(D:\y)", nullptr},
      {R"(C:\x)", R"(c:\x)", nullptr},
  };
  for (const auto& [base, target, relative] : kCases) {
    std::string output = "stale";
    EXPECT_EQ(ComputeRelativePath(base, target, output), relative != nullptr) << target;
    EXPECT_EQ(output, relative ? relative : "stale");
  }
}

TEST(Path, OnlyARealPrefixIsCutAsTheWorkingDirectory) {
  ASSERT_TRUE(SetWorkingDirectory("/usr/lib"));
  const char* const kCases[][2] = {
      {R"(a\..\b\c)", R"(b\c)"},
      {".", ""},
      {R"(..\bin)", R"(Z:\usr\bin)"},
      {R"(..\lib64\x)", R"(Z:\usr\lib64\x)"},
      {R"(Z:\usr\lib\x)", R"(Z:\usr\lib\x)"},
  };
  for (const auto& [path, result] : kCases) EXPECT_EQ(RelativeToWorkingDirectory(path), result) << path;
}

TEST(Path, ComparesWithoutCase) {
  EXPECT_TRUE(StartsWithNoCase("Readme.TXT", "README"));
  EXPECT_FALSE(StartsWithNoCase("Read", "README"));
  EXPECT_FALSE(EqualsNoCase("É", "é"));
}

}  // namespace
}  // namespace halvo::utils
