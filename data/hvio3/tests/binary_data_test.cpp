#include "hvio3/binary_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "byte_strings.h"
#include "bytes/bytes.h"
#include "hvio3/file_stream.h"
#include "hvio3/limits.h"
#include "tagged_samples.h"
#include "tree_text.h"

namespace halvo::hvio3 {
namespace {

class BinaryDataTest : public testing::Test {
 protected:
  VariantData Load(std::string_view file) {
    MemoryStream stream = StreamOf(file);
    const bool loaded = data_.Load(stream);
    EXPECT_EQ(loaded, static_cast<bool>(data_.GetRoot()));
    return data_.GetRoot();
  }

  /// Loads a file that has no string table.
  VariantData LoadRoot(const std::string& value) { return Load(Hex("C1 01") + value); }
  VariantData LoadDouble(double value) {
    return LoadRoot(Hex("33").append(bytes::AsText(bytes::AsBytes(&value, sizeof value))));
  }

  BinaryData data_;
};

TEST_F(BinaryDataTest, LoadsAnotherWritersFileFromAnyStream) {
  const TaggedSample sample("sample.bin");
  const std::string embedded = "before" + sample.data + "after";
  MemoryStream memory = StreamOf(embedded);
  DynamicMemoryStream blocks;
  blocks.Write(embedded.data(), embedded.size());
  FileStream file;
  ASSERT_TRUE(file.OpenRead(sample.directory.Write("embedded", embedded)));

  for (Stream* stream : std::initializer_list<Stream*>{&memory, &blocks, &file}) {
    stream->SeekSet(6);
    ASSERT_TRUE(data_.Load(*stream));
    EXPECT_EQ(TreeText(data_.GetRoot()), sample.text);
    EXPECT_EQ(stream->Remaining(), 5);
  }

  EXPECT_TRUE(data_.LoadFromFile((sample.directory / "sample.bin").c_str()));
  EXPECT_FALSE(data_.LoadFromFile((sample.directory / "missing").c_str()));
  EXPECT_FALSE(data_.GetRoot());
}

TEST_F(BinaryDataTest, RefusesEveryTruncation) {
  const TaggedSample sample("sample.bin");
  for (std::size_t size = 0; size < sample.data.size(); ++size) {
    ASSERT_FALSE(Load(std::string_view(sample.data).substr(0, size))) << size;
  }
}

TEST_F(BinaryDataTest, RefusesMalformedFiles) {
  EXPECT_FALSE(Load(Hex("08 01 80"))) << "the top value is a list";
  EXPECT_FALSE(Load(Hex("C1 02 80"))) << "no root";
  for (const char* bad_tag : {"00", "03", "13", "05", "16", "27", "0B", "3F"}) {
    EXPECT_FALSE(LoadRoot(Hex(bad_tag) + std::string(16, '\0'))) << bad_tag;
  }
  for (const char* counted_tag : {"34", "38", "39"}) {
    EXPECT_FALSE(LoadRoot(Hex(counted_tag) + Hex("FF FF FF FF FF FF FF FF 80"))) << counted_tag;
    EXPECT_FALSE(LoadRoot(Hex(counted_tag) + Hex("00 00 00 00 00 00 00 10 80"))) << counted_tag;
  }
}

TEST_F(BinaryDataTest, LimitsNesting) {
  std::string nested = Hex("80");
  for (int depth = 1; depth < kMaxNestingDepth; ++depth) nested.insert(0, Hex(depth % 2 ? "08 01" : "C1 00"));
  EXPECT_TRUE(LoadRoot(nested));
  EXPECT_FALSE(LoadRoot(Hex("08 01") + nested));
}

TEST_F(BinaryDataTest, FindsItemsByNamePositionAndHash) {
  // The table is ["ab", 0, "a"]. The keys are 0x12345678, 1 (no string), 0, 2, and 256; the last value refers past it.
  const auto dict = ValueOr<DictData>(
      Load(Hex("C2 00 08 03 42 61 62 80 41 61 01 C5 F7 12 34 56 78 82 01 84 00 86 02 85 81 00 0A 03")));
  EXPECT_EQ(dict.GetSize(), 5);
  EXPECT_EQ(TreeText(dict.GetVariantItem("a")), "-3i");
  EXPECT_FALSE(dict.HasItem("abc") || dict.HasKey(""));

  const std::pair<int, const char*> kKeys[] = {{-1, "ab"}, {0, "ab"}, {2, "ab"}, {3, "a"}, {4, "untouched"}};
  for (const auto& [position, expected] : kKeys) {
    std::string key = "untouched";
    dict.GetItemKey(position, key);
    EXPECT_EQ(key, expected) << position;
  }

  auto& reader = dynamic_cast<BinaryDataReader&>(*dict.GetReader());
  VariantData item;
  EXPECT_FALSE(reader.GetDictItemByHash(dict.GetHandle(), item, 3));
  EXPECT_TRUE(reader.GetDictItemByHash(dict.GetHandle(), item, 0x12345678));
  EXPECT_EQ(TreeText(item), "1i");
  EXPECT_TRUE(reader.GetDictItemByHash(dict.GetHandle(), item, 256));
  EXPECT_EQ(item.GetType(), VariantDataType::kString);
  EXPECT_EQ(ValueOr<std::wstring>(item, L"unreadable"), L"unreadable");

  EXPECT_FALSE(ValueOr<DictData>(LoadRoot(Hex("C1 00 80"))).HasItem("ab")) << "the table of the last load is gone";
}

TEST_F(BinaryDataTest, DoublesBecomeIntegersAsTheProcessorMakesThem) {
  constexpr std::uint64_t kTopBit = 1ull << 63;
  const std::tuple<double, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t> kCases[] = {
      {2.9, 2, 2, 2, 2},
      {-1.9, -1, UINT32_MAX, -1, UINT64_MAX},
      {3e9, INT32_MIN, 3000000000, 3000000000, 3000000000},
      {5e9, INT32_MIN, 705032704, 5000000000, 5000000000},
      {1e19, INT32_MIN, 0, INT64_MIN, 10000000000000000000u},
      {0x1p64, INT32_MIN, 0, INT64_MIN, kTopBit},
      {-1e30, INT32_MIN, 0, INT64_MIN, kTopBit},
      {NAN, INT32_MIN, 0, INT64_MIN, kTopBit}};
  for (const auto& row : kCases) {
    const auto [real, int32, uint32, int64, uint64] = row;
    const VariantData value = LoadDouble(real);
    EXPECT_EQ(std::tuple(ValueOr<int>(value), ValueOr<unsigned>(value), ValueOr<long long>(value),
                         ValueOr<unsigned long>(value)),
              std::tuple(int32, uint32, int64, uint64))
        << real;
  }
}

TEST_F(BinaryDataTest, ConversionKeepsLowBitsAndLeavesTheOutputOnFailure) {
  const VariantData all_ones = LoadRoot(Hex("32 FF FF FF FF FF FF FF FF"));
  EXPECT_EQ(ValueOr<int>(all_ones), -1);
  EXPECT_EQ(ValueOr<float>(all_ones), 0x1p64f);
  EXPECT_TRUE(ValueOr<bool>(all_ones));
  EXPECT_EQ(ValueOr<unsigned char>(LoadRoot(Hex("12 2C 01"))), 44);
  EXPECT_EQ(ValueOr<std::wstring>(LoadRoot(Hex("42 C3 A9"))), L"\u00E9");

  EXPECT_FALSE(ValueOr<bool>(LoadDouble(1.0)));
  EXPECT_EQ(ValueOr<short>(LoadRoot(Hex("30")), 9), 9);
  EXPECT_EQ(ValueOr<int>(LoadRoot(Hex("41 31")), 9), 9);
  EXPECT_EQ(ValueOr<double>(VariantData(), 9), 9);
  EXPECT_EQ(DictData().GetSize(), -1);
  EXPECT_FALSE(DictData().GetVariantItem("a") || ListData().GetVariantItem(0));
}

}  // namespace
}  // namespace halvo::hvio3
