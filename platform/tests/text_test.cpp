/*
 * Checks the conversions between UTF-16 and the bytes of a code page: results in both directions,
 * replacement of what cannot be converted, and the counts and error codes. ToWide and ToBytes ask
 * for the size first and then convert, and expect both calls to agree. The tests of counts and
 * failures call the Windows functions directly, because there the return value itself is under
 * test.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"

namespace {

using namespace std::string_literals;

constexpr UINT kWesternEurope = 1252;
constexpr UINT kSimplifiedChinese = 936;
constexpr UINT kUnknownCodePage = 12345;

/// Converts in the two steps that callers take: ask for the size, then fill a buffer of that size.
std::u16string ToWide(UINT code_page, const std::string& text) {
  const int needed = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(needed, L'\0');
  EXPECT_EQ(MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), needed), needed);
  // Copies unit by unit, so a surrogate pair stays two units and can be compared with the expected
  // text.
  return {wide.begin(), wide.end()};
}

std::string ToBytes(UINT code_page, const std::u16string& text) {
  const std::wstring wide(text.begin(), text.end());
  // An explicit length keeps nulls inside the text and adds no terminator to the result.
  const int length = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(code_page, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(needed, '\0');
  EXPECT_EQ(WideCharToMultiByte(code_page, 0, wide.data(), length, bytes.data(), needed, nullptr, nullptr), needed);
  return bytes;
}

// The code units are those of the Unicode standard's tables; the code page bytes are those of Windows' tables.
TEST(Text, ConvertsBothWaysByTheStandardTables) {
  // Each row is checked in both directions, so only texts that come back unchanged belong here.
  // The CP_ACP row shows that the default code page is UTF-8: two bytes give one "é".
  const struct {
    UINT code_page;
    std::string bytes;
    std::u16string wide;
  } kCases[] = {
      {CP_UTF8, "A\xC3\xA9", u"A\u00E9"},
      {CP_UTF8, "\xE4\xB8\xAD", u"\u4E2D"},
      {CP_UTF8, "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},  // One character above the first plane: a surrogate pair.
      {CP_UTF8, "a\0b"s, u"a\0b"s},
      {CP_ACP, "\xC3\xA9", u"\u00E9"},
      {kWesternEurope, "\x80\xE9", u"\u20AC\u00E9"},
      {kSimplifiedChinese, "\xD6\xD0", u"\u4E2D"},
  };
  for (const auto& [code_page, bytes, wide] : kCases) {
    SCOPED_TRACE(code_page);
    EXPECT_EQ(ToWide(code_page, bytes), wide);
    EXPECT_EQ(ToBytes(code_page, wide), bytes);
  }
}

TEST(Text, WhatCannotBeConvertedIsReplaced) {
  const std::pair<std::string, std::u16string> kToWide[] = {
      {"a\xFF", u"a\uFFFD"},  // A byte that no UTF-8 text holds.
      {"\xC3", u"\uFFFD"},    // A sequence cut short.
      // The standard's practice: one replacement for each longest part that could begin a character.
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // A surrogate written as UTF-8.
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // An overlong form of '/'.
  };
  // After ED only 80 to 9F may follow, so in ED A0 80 the first byte stands alone and the other
  // two can begin nothing: three replacements. C0 begins no valid character, which gives two.
  for (const auto& [bytes, wide] : kToWide) EXPECT_EQ(ToWide(CP_UTF8, bytes), wide) << bytes;
  // EF BF BD is U+FFFD in UTF-8; a code page without that character falls back to "?", as the next
  // check shows.
  EXPECT_EQ(ToBytes(CP_UTF8, u"\xD800x"), "\xEF\xBF\xBDx") << "a lone surrogate";
  EXPECT_EQ(ToBytes(kWesternEurope, u"a\u4E2D"), "a?") << "a character that the code page lacks";
}

TEST(Text, LengthsAndFailuresAreCountedAsWindowsDocumentsThem) {
  wchar_t wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4) << "-1 converts the terminator too";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 8), 4);
  EXPECT_EQ(wide[3], L'\0');
  // With a length given, exactly those characters are converted and no terminator is added.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 2, wide, 8), 2);

  char bytes[8];
  // "é" takes two bytes in UTF-8, and the terminator makes three.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", -1, bytes, 8, nullptr, nullptr), 3);
  EXPECT_STREQ(bytes, "\xC3\xA9");

  // The lambdas capture nothing, so they fit a plain function pointer. An empty text counts as a
  // failure, so a return of 0 can stand for failure throughout.
  const struct {
    const char* what;
    int (*convert)();
    DWORD error;
  } kFailures[] = {
      {"a buffer that is too small",
       [] {
         wchar_t small[2];
         return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, small, 2);
       },
       ERROR_INSUFFICIENT_BUFFER},
      {"a character that does not fit",
       [] {
         // One unit becomes two bytes, so a buffer of one byte cannot hold even the first
         // character.
         char small[1];
         return WideCharToMultiByte(CP_UTF8, 0, L"\u00E9", 1, small, 1, nullptr, nullptr);
       },
       ERROR_INSUFFICIENT_BUFFER},
      {"an empty text", [] { return MultiByteToWideChar(CP_UTF8, 0, "", 0, nullptr, 0); }, ERROR_INVALID_PARAMETER},
      {"a flag", [] { return MultiByteToWideChar(CP_UTF8, 1, "a", 1, nullptr, 0); }, ERROR_INVALID_PARAMETER},
      {"a default character for UTF-8",
       [] {
         // Windows documents that this pointer must be null for UTF-8; the text itself would
         // convert without trouble.
         BOOL used_default = FALSE;
         return WideCharToMultiByte(CP_UTF8, 0, L"a", 1, nullptr, 0, nullptr, &used_default);
       },
       ERROR_INVALID_PARAMETER},
      {"an unknown code page to UTF-16", [] { return MultiByteToWideChar(kUnknownCodePage, 0, "a", 1, nullptr, 0); },
       ERROR_INVALID_PARAMETER},
      {"an unknown code page from UTF-16",
       [] { return WideCharToMultiByte(kUnknownCodePage, 0, L"a", 1, nullptr, 0, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& [what, convert, error] : kFailures) {
    // Neighbouring rows expect the same code, so one left over from the row before would hide a
    // call that sets none.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(convert(), 0) << what;
    EXPECT_EQ(GetLastError(), error) << what;
  }
}

}  // namespace
