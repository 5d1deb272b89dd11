#include "hvio3/ebf_reader.h"

#include <gtest/gtest.h>

#include "byte_strings.h"
#include "hvio3/file_stream.h"
#include "hvio3/limits.h"
#include "tagged_samples.h"
#include "tree_text.h"

namespace halvo::hvio3 {
namespace {

std::string Decode(std::string_view data) {
  MemoryStream stream = StreamOf(data);
  EbfStreamReader reader(stream);
  return TreeText(reader, reader.ReadDict());
}

TEST(EbfReader, ReadsAnotherWritersDictsOneAfterAnother) {
  const TaggedSample sample("sample.ebf");
  MemoryStream memory = StreamOf(sample.data + sample.data);
  FileStream file;
  ASSERT_TRUE(file.OpenRead(sample.directory.Write("twice", sample.data + sample.data)));

  for (Stream* stream : std::initializer_list<Stream*>{&memory, &file}) {
    EbfStreamReader reader(*stream);
    const EbfDict* const first = reader.ReadDict();
    EXPECT_EQ(stream->Position(), sample.data.size());
    const EbfDict* const second = reader.ReadDict();
    EXPECT_EQ(reader.ReadDict(), nullptr);
    EXPECT_EQ(TreeText(reader, first), sample.text);
    EXPECT_EQ(TreeText(reader, second), sample.text);
  }
}

TEST(EbfReader, RefusesEveryTruncation) {
  // A dict that claims one byte still reads its first item whole, so here each inner size has to be checked by itself.
  const TaggedSample sample("sample.ebf");
  const std::string blob = Hex("81 01 E9 88 13") + std::string(5000, 'x');
  for (const std::string& data : {sample.data, blob, Hex("81 F0 01 02 03 04 DB 00 00 00 00 00 00 00 00")}) {
    EXPECT_NE(Decode(data), "nothing");
    for (std::size_t size = 0; size < data.size(); ++size) ASSERT_EQ(Decode(data.substr(0, size)), "nothing") << size;
  }
}

TEST(EbfReader, FollowsTheFormatAtItsEdges) {
  const std::pair<const char*, const char*> kCases[] = {{"84 01 05 02 02", "{1:-3i,2:1i}"},
                                                        {"83 01 05 02 02", "{1:-3i,2:1i}"},
                                                        {"F0 00", "{}"},
                                                        {"83 81 F0 C7", "{496:true}"},
                                                        {"C0", "nothing"},
                                                        {"F8 00", "nothing"},
                                                        {"83 01 D0 00", "nothing"},
                                                        {"86 01 DA 00 00 00 00", "nothing"},
                                                        {"83 01 E4 00", "nothing"},
                                                        {"81 01 E3 FF FF FF FF FF FF FF FF", "nothing"},
                                                        {"81 01 EB F5 FF FF FF FF FF FF FF", "nothing"},
                                                        {"F3 FF FF FF FF FF FF FF FF 01 00", "nothing"}};
  for (const auto& [data, expected] : kCases) EXPECT_EQ(Decode(Hex(data)), expected) << data;
}

TEST(EbfReader, LimitsNesting) {
  std::string nested = Hex("00");
  for (int depth = 0; depth < kMaxNestingDepth; ++depth) nested.insert(0, Hex(depth % 2 ? "81 00" : "F8 01"));
  EXPECT_NE(Decode(nested), "nothing");
  EXPECT_EQ(Decode(Hex("81 00") + nested), "nothing");
}

TEST(EbfReader, LeavesOnlyLargeBlobsInTheStream) {
  for (const bool large : {false, true}) {
    MemoryStream stream = StreamOf(Hex(large ? "81 01 E9 01 10" : "81 01 E9 00 10") + std::string(4097, 'x'));
    EbfStreamReader reader(stream);
    const EbfVariant* const blob = reader.GetDictItem(reader.ReadDict(), 1);
    stream.Start()[5] = std::byte{'y'};

    char start[3] = {};
    EXPECT_EQ(reader.GetBinaryData(blob, start, 2), 2);
    EXPECT_STREQ(start, large ? "yx" : "xx");
  }
}

TEST(EbfReader, AccessorsGoByType) {
  MemoryStream stream = StreamOf(Hex("90 07 D2 00 00 C0 3F 08 DC 05 09 42 C3 A9 0A F8 00"));
  EbfStreamReader reader(stream);
  const EbfDict* const dict = reader.ReadDict();
  const auto item = [&](unsigned key) { return reader.GetDictItem(dict, key); };

  double real = 0;
  int integer = 0;
  bool flag = false;
  EXPECT_TRUE(reader.GetDouble(item(7), real));
  EXPECT_EQ(real, 1.5);
  EXPECT_FALSE(reader.CheckNumber(item(7)) || reader.GetInt32(item(7), integer)) << "a float is no number";
  EXPECT_TRUE(reader.CheckNumber(item(8)) && reader.GetInt32(item(8), integer));
  EXPECT_EQ(integer, -3);
  EXPECT_FALSE(reader.GetBool(item(8), flag));

  std::wstring wide;
  const char* text = nullptr;
  EXPECT_TRUE(reader.GetWString(item(9), wide) && reader.GetCString(item(9), text));
  EXPECT_EQ(wide, L"\u00E9");
  EXPECT_STREQ(text, "é");

  EXPECT_EQ(reader.ToDict(item(10), dict), dict);
  EXPECT_NE(reader.ToList(item(10), nullptr), nullptr);
  EXPECT_FALSE(item(11) || reader.GetDictItemAt(dict, 4) || reader.GetListItem(nullptr, 0));
  EXPECT_FALSE(reader.GetDouble(nullptr, real) || reader.GetCString(nullptr, text) || reader.GetBinarySize(nullptr));
}

}  // namespace
}  // namespace halvo::hvio3
