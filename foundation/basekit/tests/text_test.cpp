#include "basekit/text.h"

#include <gtest/gtest.h>

namespace halvo::common {
namespace {

using namespace std::string_literals;

TEST(Text, ALengthTakesZerosInWhileNoLengthStopsAtTheFirst) {
  EXPECT_EQ(Utf8ToUtf16("é\0😀", 7), L"\xE9\0\xD83D\xDE00"s);
  EXPECT_EQ(Utf8ToUtf16("é\0😀", kUpToTerminator), L"\xE9");
  EXPECT_EQ(Utf16ToUtf8(L"\xE9\0\xD83D\xDE00", 4), "é\0😀"s);
  EXPECT_EQ(Utf16ToUtf8(L"\xE9\0\xD83D\xDE00"), "é");
  EXPECT_EQ(Utf8ToUtf16(nullptr), L"");
  EXPECT_EQ(Utf16ToUtf8(nullptr), "");
}

}  // namespace
}  // namespace halvo::common
