#include "hvio3/json_data_loader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "byte_strings.h"
#include "hvio3/limits.h"
#include "tagged_samples.h"
#include "tree_text.h"

namespace halvo::hvio3 {
namespace {

using namespace std::string_view_literals;

std::string Parse(std::string_view text) {
  JsonDataLoader loader;
  MemoryStream stream = StreamOf(text);
  const bool loaded = loader.Load(stream);
  EXPECT_EQ(loaded, static_cast<bool>(loader.GetRoot()));
  return TreeText(loader.GetRoot());
}

TEST(JsonDataLoader, BuildsTheTreeThatTheTextDescribes) {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {R"({"a":1,"b":[true,null,"x",{"c":[]}],"d":{}})", "{a:1,b:[true,null,'x',{c:[]}],d:{}}"},
      {"{\"a\":false}\0 anything"sv, "{a:false}"},
      {R"("\u00e9\ud83d\uDE00 \"\\\/\b\f\n\r\t")", "'é😀 \"\\/\b\f\n\r\t'"},
      {R"("a\u0000b")", "'a\0b'"sv},
      {"[0,-0,1e5,1E+5,25e-2,1e-400]", "[0,-0,100000,100000,0.25,0]"},
      {"[9007199254740992,9007199254740993,-9007199254740993]",
       "[9007199254740992,9007199254740993i,-9007199254740993i]"},
      {"[9223372036854775807,9223372036854775808,18446744073709551615,-9223372036854775808]",
       "[9223372036854775807i,9223372036854775808i,18446744073709551615i,-9.2233720368547758e+18]"}};
  for (const auto& [text, expected] : kCases) EXPECT_EQ(Parse(text), expected) << text;
}

TEST(JsonDataLoader, RefusesWhatIsNotJson) {
  for (const char* text : {"",
                           " \n",
                           "{\"a\":1} x",
                           "[1,",
                           "[1,]",
                           "{\"a\" 1}",
                           "tru",
                           "-",
                           "1.",
                           "01",
                           "1e",
                           "1e400",
                           "18446744073709551616",
                           "-9223372036854775809",
                           R"("\ude00")",
                           R"("\ud83d\u0041")",
                           R"("\u+123")",
                           "\"\\",
                           "\"\t\"",
                           "\"\xC0\x80\"",
                           "\"\xED\xA0\x80\"",
                           "\xEF\xBB\xBF{}"}) {
    EXPECT_EQ(Parse(text), "nothing") << text;
  }
}

TEST(JsonDataLoader, FindsSpecialBytesAtEveryOffsetOfAChunk) {
  for (std::size_t length = 0; length < 40; ++length) {
    const std::string blanks(length, ' ');
    const std::string plain(length, 'x');
    EXPECT_EQ(Parse(blanks + '"' + plain + "é" + plain + "\\n" + plain + '"' + blanks),
              '\'' + plain + "é" + plain + '\n' + plain + '\'');
    EXPECT_EQ(Parse('"' + plain + '\x1F' + plain + '"'), "nothing");
    EXPECT_EQ(Parse('"' + plain + '\xFF' + plain + '"'), "nothing");
    EXPECT_EQ(Parse('"' + plain), "nothing");
  }
}

TEST(JsonDataLoader, ObjectsKeepTheirOwnNamesAmongManySimilarOnes) {
  std::string text = "[{}";
  std::string expected = "[{}";
  for (int i = 0; i < 5000; ++i) {
    const std::string first = std::to_string(i % 1500);
    const std::string second = std::to_string(i % 7);
    text += ",{\"" + first + "\":0,\"" + second + "\":{\"" + second + "\":1}}";
    expected += ",{" + first + ":0," + second + ":{" + second + ":1}}";
  }
  EXPECT_TRUE(Parse(text + ']') == expected + ']');
}

/// Large trees take the arena's largest blocks, and a list of many items a block of its own, which a new load gives
/// back.
TEST(JsonDataLoader, BuildsLargeTreesOneAfterAnother) {
  const auto text_of = [](int count, const char* name) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ",[" : "[") + std::to_string(i) + ",{\"" + name + "\":\"v\"}]";
    return text + ']';
  };
  const auto expected_of = [](int count, const char* name) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ",[" : "[") + std::to_string(i) + ",{" + name + ":'v'}]";
    return text + ']';
  };
  JsonDataLoader loader;
  for (const auto& [count, name] : {std::pair(300'000, "a"), std::pair(3, "b"), std::pair(200'000, "c")}) {
    const std::string text = text_of(count, name);
    ASSERT_TRUE(loader.LoadFromString(text.data(), text.size()));
    EXPECT_TRUE(TreeText(loader.GetRoot()) == expected_of(count, name)) << count;
  }
}

TEST(JsonDataLoader, LimitsNesting) {
  std::string nested = "0";
  for (int depth = 0; depth < kMaxNestingDepth; ++depth)
    nested = depth % 2 ? '[' + nested + ']' : "{\"\":" + nested + '}';
  EXPECT_NE(Parse(nested), "nothing");
  EXPECT_EQ(Parse('[' + nested + ']'), "nothing");
}

TEST(JsonDataLoader, LooksMembersUpAndForgetsThemAtTheNextLoad) {
  JsonDataLoader loader;
  ASSERT_TRUE(loader.LoadFromString(std::string(R"({"kk":0,"k":1,"k":2})").c_str(), 0));
  const auto dict = ValueOr<DictData>(loader.GetRoot());
  std::string key;
  EXPECT_EQ(TreeText(dict.GetVariantItem("k")), "1");
  EXPECT_EQ(TreeText(dict.GetVariantItem(2, key)), "2");
  EXPECT_FALSE(dict.GetVariantItem(-1, key) || dict.GetVariantItem(3, key) || dict.HasItem("kkk"));
  EXPECT_EQ(key, "k");

  MemoryStream moved_on = StreamOf(" []");
  moved_on.SeekSet(1);
  EXPECT_FALSE(loader.Load(moved_on) || loader.GetRoot() || loader.LoadFromString(nullptr, 0));
}

TEST(JsonDataLoader, DoublesAgreeWithPython) {
  std::string text =
      "[5e-324,2.4703282292062327e-324,2.4703282292062328e-324,2.2250738585072011e-308,"
      "1.7976931348623158e308,9007199254740993.0,9007199254740993.00000000000000000000000000001";
  std::mt19937_64 random(1);
  for (int i = 0; i < 20000; ++i) {
    if (const auto any = std::bit_cast<double>(random()); std::isfinite(any) && std::abs(any) < 1e15)
      text += ',' + RealText(any);
    const std::string fraction = std::to_string(random()) + std::to_string(random());
    text += ",-" + std::to_string(random() % 1000) + '.' + fraction.substr(0, 1 + random() % 30);
    if (i % 2) text += 'e' + std::to_string(static_cast<int>(random() % 640) - 335);
  }
  const testkit::TempDir directory;
  RunTaggedFormats({"json", directory.Write("reals.json", text + ']'), directory / "expected"});

  JsonDataLoader loader;
  ASSERT_TRUE(loader.LoadFromFile(directory / "reals.json"));
  EXPECT_TRUE(TreeText(loader.GetRoot()) == directory.Read("expected"));
}

// Digits are read several at a time, so every length matters, and so does a number that ends the text. Python tells
// the values; which integers become doubles is the loader's own rule, tested above.
TEST(JsonDataLoader, IntegersOfEveryLengthAgreeWithPython) {
  const auto values = [](std::string text) {
    std::erase(text, 'i');
    return text;
  };
  const std::string digits = "12345678901234567890";
  std::vector<std::string> numbers;
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    for (const std::string sign : {"", "-"}) {
      if (sign.empty() || length < digits.size()) numbers.push_back(sign + digits.substr(0, length));
    }
  }
  std::string list;
  for (const std::string& number : numbers) list += (list.empty() ? "[" : ",") + number + ".5," + number;
  list += ']';
  const testkit::TempDir directory;
  RunTaggedFormats({"json", directory.Write("integers.json", list), directory / "expected"});
  const std::string expected = values(directory.Read("expected"));
  EXPECT_EQ(values(Parse(list)), expected);

  std::istringstream items(expected.substr(1, expected.size() - 2));
  for (const std::string& number : numbers) {
    std::string real, integer;
    std::getline(items, real, ',');
    std::getline(items, integer, ',');
    EXPECT_EQ(values(Parse(number)), integer);
    EXPECT_EQ(values(Parse(number + ".5")), real);
  }
}

TEST(JsonDataLoader, JudgesTheConformanceCorpus) {
  const auto corpus = testkit::Corpus("json");
  if (!corpus) GTEST_SKIP() << "no JSON corpus";

  int judged = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(*corpus)) {
    const std::string name = file.path().filename();
    if (!name.ends_with(".json")) continue;
    const bool loads = JsonDataLoader().LoadFromFile(file.path().string());
    if (!name.starts_with("y_") && !name.starts_with("n_")) continue;

    const bool is_json_up_to_a_zero_byte = name == "n_multidigit_number_then_00.json";
    EXPECT_EQ(loads, name.starts_with("y_") || is_json_up_to_a_zero_byte) << name;
    ++judged;
  }
  EXPECT_GT(judged, 250);
}

}  // namespace
}  // namespace halvo::hvio3
