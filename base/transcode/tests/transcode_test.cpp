/*
 * Checks the conversions against iconv over every scalar value, then against tables of malformed
 * input. The tables set the strict and the lenient functions side by side: what Convert refuses,
 * the string conversions replace, drop or encode.
 */
#include "transcode/transcode.h"

#include <gtest/gtest.h>

#include "testkit/iconv.h"
#include "transcode/code_point.h"

namespace halvo::transcode {
namespace {

using namespace std::literals;

// The capacity is the whole room that Convert gets, so a small one tests the refusal of a short
// target.
std::optional<std::string> Converted(Form from, std::string_view source, Form to, std::size_t capacity) {
  std::string target(capacity, '\0');
  const auto size = Convert(from, source, to, target);
  if (!size) return std::nullopt;
  return target.substr(0, *size);
}

TEST(Transcode, AgreesWithIconvOnEveryScalarValue) {
  std::string utf32;
  for (char32_t value = 0; value <= 0x10FFFF; ++value) {
    // The value's bytes are appended as they lie in memory, which matches "UTF-32LE" on a
    // little-endian machine.
    if (IsScalarValue(value)) utf32.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  const std::string utf8 = testkit::WithIconv(utf32, "UTF-32LE", "UTF-8");
  const std::string utf16 = testkit::WithIconv(utf32, "UTF-32LE", "UTF-16LE");

  const std::pair<Form, std::string_view> kTexts[] = {
      {Form::kUtf8, utf8}, {Form::kUtf16, utf16}, {Form::kUtf32, utf32}};
  for (const auto& [from, source] : kTexts) {
    // Covers all nine pairs of forms, each with a target of exactly the expected size, so asking
    // for one spare byte would fail. The plain comparison keeps a mismatch from printing megabytes
    // of text.
    for (const auto& [to, expected] : kTexts) EXPECT_TRUE(Converted(from, source, to, expected.size()) == expected);
  }
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(ToUtf16(utf8).size(), utf16.size() / 2);
  EXPECT_TRUE(ToUtf8(ToUtf16(utf8)) == utf8);
}

TEST(Transcode, MalformedUtf8IsRefusedReplacedOrDropped) {
  // The replacements are those of Python's errors="replace", and what is dropped is what they replace.
  struct Case {
    std::string_view text;
    std::wstring_view replaced, dropped;
  };
  // The count of replacements follows the longest valid prefix. E6 B8 could still have become a
  // character, so both bytes give one U+FFFD. After E0 the byte 9F is already out of range, so
  // each of the three bytes gives its own.
  const Case kCases[] = {
      {"\x80z", L"\uFFFDz", L"z"},
      {"\xC0\xAF", L"\uFFFD\uFFFD", L""},
      {"\xE0\x9F\xBF", L"\uFFFD\uFFFD\uFFFD", L""},
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", L""},
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD", L""},
      {"\xE6\xB8z", L"\uFFFDz", L"z"},
      {"z\xF0\x9F\x98", L"z\uFFFD", L"z"},
  };
  for (const auto& [text, replaced, dropped] : kCases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_FALSE(IsValidUtf8(text));
    EXPECT_FALSE(Converted(Form::kUtf8, text, Form::kUtf16, 64));
    EXPECT_EQ(ToUtf16(text), replaced);
    EXPECT_EQ(ToUtf16(text, BadUtf8::kDrop), dropped);
  }
}

TEST(Transcode, LoneSurrogatesAreReplacedOrEncoded) {
  struct Case {
    std::wstring_view text;
    std::string_view replaced, encoded;
  };
  // U+D83D encodes as ED A0 BD. The third row holds a pair in the wrong order, which makes two
  // lone surrogates.
  const Case kCases[] = {
      {L"\xD83Dz", "\uFFFDz", "\xED\xA0\xBDz"},
      {L"z\xDE00", "z\uFFFD", "z\xED\xB8\x80"},
      {L"\xDE00\xD83D", "\uFFFD\uFFFD", "\xED\xB8\x80\xED\xA0\xBD"},
      {L"\xD83D\xDE00", "😀", "😀"},
  };
  for (const auto& [text, replaced, encoded] : kCases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(ToUtf8(text), replaced);
    EXPECT_EQ(ToUtf8(text, LoneSurrogate::kEncode), encoded);
  }
}

TEST(Transcode, RefusesMalformedWideTextAndASmallTarget) {
  EXPECT_FALSE(Converted(Form::kUtf16, "\x3D\xD8"sv, Form::kUtf8, 64));
  // The literals with zero bytes need the sv suffix, since a length taken up to the first zero
  // would cut them short.
  EXPECT_FALSE(Converted(Form::kUtf16, "\x00\xDE\x3D\xD8"sv, Form::kUtf8, 64));
  EXPECT_FALSE(Converted(Form::kUtf16, "a\0b"sv, Form::kUtf8, 64));
  // These bytes are 0x110000 in little-endian order, one above the last code point.
  EXPECT_FALSE(Converted(Form::kUtf32, "\x00\x00\x11\x00"sv, Form::kUtf8, 64));
  // The surrogate pair needs four bytes.
  EXPECT_FALSE(Converted(Form::kUtf8, "😀", Form::kUtf16, 3));
}

}  // namespace
}  // namespace halvo::transcode
