/*
 * Pins down the edge cases of the text helpers: splitting, case and trimming, version text, trace
 * lines and encodings. The expected values are exact bytes, because several cases turn on a null
 * inside the text, a buffer that just fits or a cut at a fixed length.
 */
#include <gtest/gtest.h>

#include "hvfoundation/encoding.h"
#include "hvfoundation/logger.h"
#include "hvfoundation/string_algo.h"
#include "hvfoundation/version.h"

namespace halvo::foundation {
namespace {

using namespace std::literals;

TEST(StringAlgo, SplitDropsEmptyPiecesExceptTheLast) {
  // Leading delimiters are skipped, and text with no delimiter after them gives no pieces at all,
  // so both "a" and ",a" give an empty list. A trailing delimiter does leave an empty last piece.
  const std::tuple<std::string, std::string, std::list<std::string>> kCases[] = {
      {"a,,b", ",", {"a", "b"}},
      {"a,", ",", {"a", ""}},
      {",a,b", ",", {"a", "b"}},
      {",a", ",", {}},
      {"a", ",", {}},
      {"a", "", {}},
      {"a:::b", "::", {"a", ":b"}},
  };
  for (const auto& [text, delimiter, expected] : kCases) {
    // The old content must be gone even when the split finds nothing.
    std::list<std::string> pieces = {"stale"};
    StringAlgo::Split(pieces, text, delimiter);
    EXPECT_EQ(pieces, expected) << text;
  }
}

TEST(StringAlgo, ComparesAndRewrites) {
  EXPECT_TRUE(StringAlgo::CaseEquals("Abc", "aBC"));
  EXPECT_FALSE(StringAlgo::CaseEquals("abc", "abcd"));
  EXPECT_TRUE(StringAlgo::CaseContains("", ""));
  // The search goes left to right without overlap: the first two letters become "b" and the third
  // stays.
  EXPECT_EQ(StringAlgo::ReplaceCopy("aaa", "aa", "b"), "ba");
  EXPECT_EQ(StringAlgo::ReplaceCopy("aaa", "", "b"), "aaa");
  EXPECT_EQ(StringAlgo::TrimCopy(" \t a b\r\n"), "a b");

  // The bytes of é must stay as they are, and so must the Z, since lowering stops at the null.
  char text[] = "Aé\0Z";
  StringAlgo::ToLower(text);
  EXPECT_EQ(std::string_view(text, sizeof text - 1), "aé\0Z"sv);
}

TEST(Version, TheTextIsRebuiltOnlyOnRequest) {
  // The last number is above the signed 32-bit maximum, so a signed conversion would show a
  // negative one.
  Version version(1, 2, 4'000'000'000);
  version.SetString("beta");
  EXPECT_EQ(version.GetString(), "beta");
  EXPECT_EQ(version.BuildString(), "1.2.4000000000");
  EXPECT_EQ(Version().GetString(), "0.0.0");
}

TEST(Logger, CutsALongTrace) {
  testing::internal::CaptureStderr();
  Logger::TraceLine("%s!", std::string(3000, 'x').c_str());
  // The cut line is 2048 bytes with its line end: 2046 letters and two more. The exclamation mark
  // is lost.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(2046, 'x') + "\r\n");
}

TEST(EncodingConverter, ConvertsBetweenUtf8AndWideTextOnly) {
  using enum Encoding;
  // Sizes are in bytes. The first text needs 2 for the letter and 4 for the surrogate pair, so 6
  // just fits, while 5 gives nothing rather than a part. UTF-8 input ends at a null, but wide
  // input carries it through. An unknown encoding is read as UTF-8, and half a surrogate pair
  // gives nothing.
  const struct {
    Encoding from, to;
    std::string_view source;
    std::uint32_t capacity;
    std::string_view expected;
  } kCases[] = {
      {UTF8, UTF16, "A😀\0after"sv, 6, "A\0\x3D\xD8\x00\xDE"sv},
      {UTF8, UTF16, "A😀", 5, ""},
      {static_cast<Encoding>(9), UCS4, "é", 4, "\xE9\0\0\0"sv},
      {UCS2, UTF8, "A\0\0\0\xE9\0"sv, 8, "A\0é"sv},
      {UTF16, UTF8, "\x3D\xD8", 8, ""},
      {UTF16, UTF32, "A\0"sv, 8, ""},
  };
  const EncodingConverterFactory& factory = EncodingConverterFactory::Instance();
  for (const auto& [from, to, source, capacity, expected] : kCases) {
    std::vector<char> target(capacity);
    const auto size = factory.CreateConverter(from, to)->Convert(source.data(), source.size(), target.data(), capacity);
    EXPECT_EQ(std::string_view(target.data(), size), expected);
  }
  EXPECT_EQ(factory.CreateConverter(UTF16, UCS2), nullptr);
}

}  // namespace
}  // namespace halvo::foundation
