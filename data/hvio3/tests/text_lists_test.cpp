/*
 * Checks parsers that split delimited text into numbers, strings and key-value pairs, by running
 * tables of inputs. The return value and the output are compared separately, because a failed
 * parse still leaves what it read before the fault. Vector outputs are appended to and not
 * cleared, so some tests reuse a vector on purpose.
 */
#include "hvio3/text_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>

namespace halvo::hvio3 {
namespace {

using Strings = std::vector<std::string>;

TEST(TextLists, NumbersStopAtTheFirstFault) {
  // A blank may follow a comma or a trailing space end the text, but "1 ,2" fails at the space
  // before the comma.
  const std::tuple<const char*, bool, std::vector<float>> kCases[] = {{"1, 2.5,3 ", true, {1, 2.5, 3}},
                                                                      {"1,\t+2", true, {1, 2}},
                                                                      {"0x1.8p1,-inf", true, {3, -INFINITY}},
                                                                      {"  ", true, {}},
                                                                      {"1 ,2", false, {1}},
                                                                      {"1,,2", false, {1}},
                                                                      {"1;2", false, {1}},
                                                                      {"1,", false, {1}},
                                                                      {"1\t", false, {1}},
                                                                      {nullptr, false, {}}};
  for (const auto& [text, succeeds, expected] : kCases) {
    std::vector<float> values;
    EXPECT_EQ(ParseFloatArray(text, values), succeeds) << text;
    EXPECT_EQ(values, expected) << text;
  }

  std::vector<int> integers = {7};
  // A leading zero does not mean octal, so "010" is 10, and numbers beyond the range of int are
  // clamped to its nearest end.
  EXPECT_TRUE(ParseIntArray("010,3000000000,-99999999999999999999", integers));
  EXPECT_EQ(integers, (std::vector{7, 10, INT_MAX, INT_MIN}));
}

TEST(TextLists, ArraysTakeExactlyTheirCount) {
  // With count 2, "1,2,3" fails yet stores 1 and 2; the third element stays 0, so nothing is
  // written past the count.
  const std::tuple<const char*, int, bool, std::array<int, 3>> kCases[] = {
      {"1,2", 2, true, {1, 2, 0}}, {"1,2,3", 2, false, {1, 2, 0}},
      {"1", 2, false, {1, 0, 0}},  {"1", 0, false, {}},
      {"  ", 0, true, {}},         {"", 1, false, {}}};
  for (const auto& [text, count, succeeds, expected] : kCases) {
    std::array<int, 3> values{};
    EXPECT_EQ(ParseIntArray(text, values.data(), count), succeeds) << text;
    EXPECT_EQ(values, expected) << text;
  }
}

TEST(TextLists, StringsLoseOnlyLeadingBlanks) {
  Strings values;
  EXPECT_FALSE(ParseStringArray("   ", values));
  EXPECT_TRUE(ParseStringArray("a, b ,,c,", values));
  EXPECT_EQ(values, (Strings{"a", "b ", "", "c", ""}));
}

TEST(TextLists, PairsSplitAtTheFirstColon) {
  using Map = std::map<std::string, std::string>;
  // A key runs to the first colon, commas included, and its value to the next ',' or ';'. A later
  // "a:1" replaces "a:0".
  const std::pair<const char*, Map> kCases[] = {{"a:0;b:2,c:x:y;a:1", {{"a", "1"}, {"b", "2"}, {"c", "x:y"}}},
                                                {"a,b: 1;", {{"a,b", " 1"}}},
                                                {"no,pair", {{"", "no,pair"}}},
                                                {"", {{"", ""}}}};
  for (const auto& [text, expected] : kCases) {
    Map pairs;
    EXPECT_TRUE(ParseToKeyValueArray(text, pairs));
    EXPECT_EQ(pairs, expected) << text;
  }

  Strings keys, values;
  EXPECT_FALSE(ParseToKeyValueArray("", keys, values));
  // Vectors keep duplicate keys. "bare" adds a value without a key, so the two lists can differ in
  // length.
  EXPECT_TRUE(ParseToKeyValueArray("a:1,a:", keys, values) && ParseToKeyValueArray("bare", keys, values));
  EXPECT_EQ(keys, (Strings{"a", "a"}));
  EXPECT_EQ(values, (Strings{"1", "", "bare"}));
}

}  // namespace
}  // namespace halvo::hvio3
