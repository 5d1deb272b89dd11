/*
 * Pins the byte layout and the limits of the readers, writers and checked arithmetic. Reader and
 * writer are tested against the same record, so they must agree on it.
 */
#include <gtest/gtest.h>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "bytes/writer.h"

namespace halvo::bytes {
namespace {

using namespace std::literals;

constexpr auto kRecord = "RIFF\x01\x02\x03\x04\x00\x00\x80\x3Fname\0"sv;

TEST(Reader, ReadsNumbersAndTextsInOrder) {
  Reader in(AsBytes(kRecord));
  EXPECT_FALSE(in.Match("RIFX"));
  EXPECT_TRUE(in.Match("RIFF"));
  EXPECT_EQ(in.Read<std::uint16_t>(), 0x0201);
  EXPECT_EQ(in.ReadBig<std::uint16_t>(), 0x0304);
  EXPECT_EQ(in.Read<float>(), 1.0f);
  EXPECT_EQ(in.TakeUntil('\0'), "name");
  EXPECT_TRUE(in.AtEnd());
}

TEST(Reader, StaysPutWhenTheBytesRunOut) {
  Reader in(AsBytes("abcd"));
  ASSERT_TRUE(in.Skip(1));
  std::uint16_t first = 7, second = 7;

  EXPECT_FALSE(in.ReadInto(first, second));
  EXPECT_FALSE(in.Read<std::uint32_t>());
  EXPECT_FALSE(in.Take(UINT64_MAX));
  EXPECT_FALSE(in.TakeUntil('\0'));
  EXPECT_FALSE(in.Seek(5));
  // 2^63 times 2 wraps to 0 in 64 bits, so a plain product would seem to fit.
  EXPECT_FALSE(in.Holds(1ull << 63, 2));

  EXPECT_EQ(first, 7);
  EXPECT_EQ(in.TakeText(3), "bcd");
}

TEST(Varint, IsLeb128) {
  std::string file;
  Writer out(file);
  out.WriteVarint(300);
  out.WriteVarint(UINT64_MAX);
  // 300 is 44 + 2 * 128: first 0x2C with the continuation bit, giving 0xAC, then 0x02.
  EXPECT_EQ(file, "\xAC\x02" + std::string(9, '\xFF') + "\x01");

  // The tenth byte now asks for another, yet reading stops there with the same value. The lone
  // 0x80 after it is incomplete and stays unread.
  file.back() = '\xFF';
  file += '\x80';
  Reader in(AsBytes(file));
  EXPECT_EQ(in.ReadVarint(), 300u);
  EXPECT_EQ(in.ReadVarint(), UINT64_MAX);
  EXPECT_FALSE(in.ReadVarint());
  EXPECT_EQ(in.Remaining(), 1u);
}

TEST(Writer, AppendsAndPatches) {
  std::string file;
  Writer out(file);
  out.Append("RIFF");
  out.Write(std::uint16_t{0});
  out.WriteBig<std::uint16_t>(0x0304);
  out.Write(1.0f);
  out.Append("name");
  out.AppendZeros(1);
  // Offset 4 is the zero written just after "RIFF".
  out.Patch<std::uint16_t>(4, 0x0201);
  EXPECT_EQ(file, kRecord);
}

TEST(Checked, RefusesWhatDoesNotFit) {
  EXPECT_EQ(Product(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFE00000001);
  EXPECT_FALSE(Product(0xFFFFFFFFu, 0xFFFFFFFFu, 2));
  EXPECT_FALSE(Product<std::uint32_t>(0x10000, 0x10000));
  EXPECT_FALSE(Product(4, -1));
  EXPECT_FALSE(Sum(UINT64_MAX, 1));
  EXPECT_FALSE(Narrow<std::int32_t>(0x80000000u));
  EXPECT_TRUE(Fits(4, 6, 10));
  // A plain sum would wrap to 3 and pass as below 10.
  EXPECT_FALSE(Fits(4, UINT64_MAX, 10));
}

}  // namespace
}  // namespace halvo::bytes
