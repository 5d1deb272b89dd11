#include "hvwin32/text.h"

#include <gtest/gtest.h>

#include "testkit/iconv.h"

namespace halvo::win32 {
namespace {

using namespace std::literals;

TEST(Text, CodePagesAgreeWithIconv) {
  std::string long_text;
  while (long_text.size() < 9000) long_text += "启动器 ";
  const std::tuple<int, std::string, std::string> kCases[] = {
      {936, "GBK", long_text},          {932, "SHIFT_JIS", "ゲーム"}, {1252, "WINDOWS-1252", "é€\0z"s},
      {50220, "ISO-2022-JP", "ゲーム"}, {54936, "GB18030", "游戏😀"},
  };
  for (const auto& [code_page, encoding, utf8] : kCases) {
    SCOPED_TRACE(encoding);
    std::string text = utf8;
    ASSERT_TRUE(UTF8ToCodePage(code_page, text, text));
    EXPECT_EQ(text, testkit::WithIconv(utf8, "UTF-8", encoding.c_str()));
    ASSERT_TRUE(CodePageToUTF8(code_page, text, text));
    EXPECT_EQ(text, utf8);
  }
}

TEST(Text, WideStringsHoldSurrogatePairs) {
  std::wstring wide;
  std::string utf8;
  ASSERT_TRUE(UTF8ToWideChar("a😀", wide));
  EXPECT_EQ(wide, L"a\xD83D\xDE00");
  ASSERT_TRUE(WideCharToUTF8(wide, utf8));
  EXPECT_EQ(utf8, "a😀");
}

TEST(Text, WhatCannotBeConvertedIsSubstitutedAndAnUnknownCodePageFails) {
  std::string out;
  EXPECT_TRUE(UTF8ToCodePage(1252, "a😀b", out));
  EXPECT_EQ(out, "a?b");
  EXPECT_TRUE(CodePageToUTF8(936, "a\xD3", out));
  EXPECT_EQ(out, "a\uFFFD");

  EXPECT_FALSE(UTF8ToCodePage(12345, "text", out));
  EXPECT_EQ(out, "a\uFFFD");
  EXPECT_TRUE(UTF8ToCodePage(12345, "", out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace halvo::win32
