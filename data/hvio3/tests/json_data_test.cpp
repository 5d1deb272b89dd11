/*
 * Checks JsonData through its public calls: loading from streams and files, saving, and the static
 * functions that read and change a Dict or List by pointer. Load puts a text into a memory stream,
 * and Compact turns the whole document back into one line without spaces, so a single string
 * comparison covers all that a test left behind.
 */
#include "hvio3/json_data.h"

#include <gtest/gtest.h>

#include "hvio3/memory_stream.h"
#include "testkit/files.h"

namespace halvo::hvio3 {
namespace {

std::string Compact(const JsonData& document) { return ujson::to_string(document.GetRootValue(), {.indent = 0}); }

// Takes the text by value, so the buffer outlives the stream that reads it. Position is where the
// stream stands, offset is what the load is told; of the cases below, those where the two differ
// give -1.
int Load(JsonData& document, std::string text, std::uint64_t position = 0, std::uint64_t offset = 0) {
  MemoryStream stream(text.data(), static_cast<int>(text.size()));
  stream.SeekSet(position);
  return document.Load(stream, offset);
}

TEST(JsonData, KeepsNothingOfAFailedLoad) {
  const struct {
    const char* text;
    std::uint64_t position, offset;
    int result;
  } cases[] = {
      {"[1,2", 0, 0, 4}, {"", 0, 0, 4}, {"[1e400]", 0, 0, 2}, {"[1]", 0, 4, -1}, {"head[1]", 4, 0, -1},
  };
  JsonData document;
  // A good load comes first in each round, so that the failing one has something to clear. A text
  // that ends early, even an empty one, gives 4; 1e400, too large for a double, gives 2.
  for (const auto& [text, position, offset, result] : cases) {
    ASSERT_EQ(Load(document, "head[1]", 4, 4), 0);
    EXPECT_EQ(Compact(document), "[1]");
    EXPECT_EQ(Load(document, text, position, offset), result) << text;
    EXPECT_EQ(Compact(document), "null") << text;
  }
}

TEST(JsonData, SavesAndLoadsFiles) {
  const testkit::TempDir dir;
  const std::string path =
      dir.Write("a.json", R"({"a":     1.25,    "b": "a longer text than the one that is saved"})");
  JsonData document;
  ASSERT_EQ(document.Load(path), 0);
  // Drops "b", so the next save is far shorter than the file it replaces and any leftover tail
  // would show.
  document.GetRoot()->pop_back();

  // One decimal turns 1.25 into 1.2 in the file only; the text taken from memory below still has
  // 1.25.
  EXPECT_EQ(document.Save(path, {.indent = 0, .max_decimals = 1}), 0);
  EXPECT_EQ(dir.Read("a.json"), R"({"a":1.2})");
  std::string text;
  JsonData::GetJsonString(text, document.GetRoot());
  EXPECT_EQ(text, "{\n\t\t\t\t\"a\" : 1.25\n}");

  char small[4];
  MemoryStream stream(small, sizeof small);
  EXPECT_EQ(document.Save(stream), -1);
  EXPECT_EQ(document.Save(path + "/below-a-file"), 1);
  EXPECT_EQ(document.Load(dir / "missing.json"), -1);
  EXPECT_EQ(document.GetRoot(), nullptr);
}

TEST(JsonData, ReplacesInPlaceAndAppendsWhatIsNew) {
  JsonData document;
  document.New();
  // Every change goes through the copy's root, yet the document itself is compared at the end:
  // both share one tree.
  JsonData copy = document;
  JsonData::Dict* const root = copy.GetRoot();

  JsonData::SetInt32(root, "n", 1);
  JsonData::SetBool(JsonData::SetDict(root, "dict"), "dropped", true);
  JsonData::List* const list = JsonData::SetList(root, "list");
  // Setting an existing key replaces its value and keeps its place, so "n" stays first.
  JsonData::SetUInt32(root, "n", 4000000000u);
  // SetDict on a key that holds a dictionary puts an empty one there, which is why "dropped" is
  // gone from the result.
  JsonData::SetNull(JsonData::SetDict(root, "dict"), "k");
  JsonData::SetString(root, "good", "text");
  // The source text lives in the same dictionary that the call adds to, so it must survive the
  // insertion.
  JsonData::SetString(root, "copied", JsonData::GetString(root, "good"));
  // C3 needs a continuation byte and 28 is none. Given as a char pointer such text becomes null;
  // given as a std::string its bytes are stored as they are.
  JsonData::SetString(root, "good", "\xC3\x28");
  JsonData::SetString(root, "bad", std::string("\xC3\x28"));

  JsonData::AppendNull(list);
  JsonData::AppendInt32(list, 7);
  JsonData::AppendString(JsonData::AppendList(list), "inner");
  // The list is now [null, 7, ["inner"]]. Indices 0 and 1 are replaced; index 3 equals the size,
  // so that call changes nothing.
  JsonData::SetFloat(JsonData::SetDict(list, 0), "f", 0.5f);
  JsonData::SetDouble(list, 1, -2.5);
  JsonData::SetBool(list, 3, true);

  EXPECT_EQ(Compact(document), R"({"n":4000000000,"dict":{"k":null},"list":[{"f":0.5},-2.5,["inner"]],)"
                               R"("good":null,"copied":"text","bad":")"
                               "\xC3\x28\"}");
}

TEST(JsonData, ReadsWithFallbacks) {
  JsonData document;
  // "k" appears twice, and the first value, 1.5, is the one found.
  ASSERT_EQ(Load(document, R"({"k2":0,"k":1.5,"k":2,"list":[true,"x",{"n":-3}]})"), 0);
  JsonData::Dict* const root = document.GetRoot();
  JsonData::List* const list = JsonData::GetList(root, "list");

  EXPECT_EQ(JsonData::GetDouble(root, "k"), 1.5);
  EXPECT_EQ(JsonData::GetInt32(JsonData::GetDict(list, 2), "n"), -3);
  EXPECT_TRUE(JsonData::GetBool(list, 0));
  EXPECT_FALSE(JsonData::GetBool(root, "k"));
  EXPECT_STREQ(JsonData::GetString(list, 1), "x");
  EXPECT_STREQ(JsonData::GetString(list, 0, "fallback"), "fallback");
  EXPECT_STREQ(JsonData::GetString(root, "none", "fallback"), "fallback");
  // An index past the end gives null in spite of the fallback, unlike a missing key or an element
  // of another type.
  EXPECT_EQ(JsonData::GetString(list, 3, "fallback"), nullptr);

  // "list" is no dictionary, so this gives null, and the calls below show that null passes through
  // setters, getters and appenders without harm.
  JsonData::Dict* const no_dict = JsonData::GetDict(root, "list");
  JsonData::List* const no_list = JsonData::SetList(no_dict, "k");
  EXPECT_EQ(JsonData::GetUInt32(no_dict, "k", 9), 9u);
  EXPECT_EQ(JsonData::GetFloat(no_list, 0, 9), 9);
  EXPECT_EQ(JsonData::AppendDict(no_list), nullptr);
  EXPECT_EQ(JsonData::GetSize(no_list), 0u);
}

}  // namespace
}  // namespace halvo::hvio3
