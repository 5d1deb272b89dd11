/*
 * Checks the path functions against tables of inputs and expected results; nothing here touches
 * the disk.
 */
#include "hvfilesystem/path.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace halvo::filesystem {
namespace {

// Brings an expected path into the flag and string that the functions return. Nothing becomes
// false with an empty string, which stays distinct from a valid empty path such as that of "a\..".
std::pair<bool, std::string> Result(const std::optional<std::string>& path) {
  return {path.has_value(), path.value_or("")};
}

TEST(Path, TheStandardFormResolvesDotsAndRefusesSomeCharacters) {
  const std::pair<std::string, std::optional<std::string>> kCases[] = {
      {"", ""},           {"\\", ""},           {R"(a/b\.\c\..\d)", R"(a\b\d)"},
      {"/A//b/", "A\\b"}, {"a\\..", ""},        {"res:a b\\\xE4...", "res:a b\\\xE4..."},
      {"..\\a", {}},      {R"(a\..\..\b)", {}}, {"x<y\\..", {}},
      {"a\tb", {}},       {"it's", {}},
  };
  for (const auto& [path, standard] : kCases) {
    EXPECT_EQ(MakeStandard(path), Result(standard)) << path;
    EXPECT_EQ(IsValid(path), standard.has_value()) << path;
    // Standard means unchanged by `MakeStandard`: "/A//b/" is valid, but becomes "A\b".
    EXPECT_EQ(IsStandard(path), standard == path) << path;
  }
  EXPECT_EQ(MakeStandard("x", "..\\y"), Result("y"));
  // The first ".." takes back the "x", the second would climb above the root.
  EXPECT_EQ(MakeStandard("x", R"(..\..\y)"), Result({}));
}

TEST(Path, RelativePathsCompareWholeComponents) {
  const std::tuple<const char*, const char*, std::optional<std::string>> kCases[] = {
      {"a\\b", R"(a\c\d)", R"(..\c\d)"},
      {"a", "a/b/c", "b\\c"},
      {"a\\b", "a", "..\\"},
      {"a", "ab", "..\\ab"},
      {"a", "a", ""},
      {"a", "..", {}},
  };
  // From "a\b" to "a\c\d" is one step up, then "c\d". "ab" only begins like "a", so it is a
  // sibling.
  for (const auto& [from, to, way] : kCases) EXPECT_EQ(MakeRelative(from, to), Result(way)) << from << " to " << to;
}

TEST(Path, OnlyTheBackslashSeparatesItsParts) {
  // The last dot begins the extension, so "f.tar.gz" splits into "f.tar" and ".gz".
  const std::array<std::string, 4> kCases[] = {
      {R"(a\b\f.tar.gz)", "a\\b", "f.tar", ".gz"},
      {"d.x\\f", "d.x", "f", ""},
      {"\\.cfg", "", "", ".cfg"},
      {"a/b", "", "a/b", ""},
      {"a\\", "a", "", ""},
  };
  for (const auto& [path, parent, stem, extension] : kCases) {
    EXPECT_EQ(ParentPath(path), parent);
    EXPECT_EQ(FileName(path), stem + extension);
    EXPECT_EQ(FileNameWithoutExtension(path), stem);
    EXPECT_EQ(Extension(path), extension);
  }
}

}  // namespace
}  // namespace halvo::filesystem
