/*
 * Runs the cursor, the writer, the size checks and the inflater on small inputs with known
 * results. One record serves both the reader and the writer test, so the bytes written must be the
 * very bytes read. Reads that are refused are followed by one that succeeds, which shows that the
 * cursor did not move.
 */
#include <gtest/gtest.h>

#include <string>

#include "bytes/checked.h"
#include "bytes/inflate.h"
#include "bytes/reader.h"
#include "bytes/writer.h"

namespace halvo::bytes {
namespace {

using namespace std::literals;

// The sv suffix keeps the closing NUL, which TakeUntil needs to find: 17 bytes in all.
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

  // Three bytes remain and the two fields need four. The sum is checked before anything is copied,
  // so the first field keeps its 7 although it would fit alone.
  EXPECT_FALSE(in.ReadInto(first, second));
  EXPECT_FALSE(in.Read<std::uint32_t>());
  EXPECT_FALSE(in.Take(UINT64_MAX));
  EXPECT_FALSE(in.TakeUntil('\0'));
  EXPECT_FALSE(in.Seek(5));
  // 2^63 items of 2 bytes would wrap to 0 in 64 bits. Holds divides instead, and 2^63 exceeds 3 /
  // 2 = 1.
  EXPECT_FALSE(in.Holds(1ull << 63, 2));

  EXPECT_EQ(first, 7);
  EXPECT_EQ(in.TakeText(3), "bcd");
}

TEST(Varint, IsLeb128) {
  std::string file;
  Writer out(file);
  out.WriteVarint(300);
  out.WriteVarint(UINT64_MAX);
  EXPECT_EQ(file, "\xAC\x02" + std::string(9, '\xFF') + "\x01");

  // The tenth byte lands at shift 63, where only its lowest bit survives, so 0xFF reads like 0x01
  // and still ends the number. The 0x80 after it announces another byte that does not come.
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
  // Adding would wrap 4 + UINT64_MAX to 3 and pass; Fits compares the size with 10 - 4 = 6.
  EXPECT_FALSE(Fits(4, UINT64_MAX, 10));
}

// "hello", as zlib and Python's zlib module deflate it.
constexpr auto kWrapped = "\x78\x9c\xcb\x48\xcd\xc9\xc9\x07\x00\x06\x2c\x02\x15"sv;
constexpr auto kRaw = "\xcb\x48\xcd\xc9\xc9\x07\x00"sv;

TEST(Inflate, FillsTheBufferAndTellsWhetherTheStreamEnded) {
  struct Case {
    const char* name;
    std::string_view deflated;
    Deflate kind;
    std::size_t room;
    int status;
    std::string_view written;
  };
  // Full output does not prove a whole stream: the first nine wrapped bytes lack only the
  // checksum, so "hello" arrives with Z_BUF_ERROR.
  const Case cases[] = {
      {"wrapped", kWrapped, Deflate::Zlib, 5, Z_STREAM_END, "hello"},
      {"raw", kRaw, Deflate::Raw, 5, Z_STREAM_END, "hello"},
      {"room to spare", kRaw, Deflate::Raw, 8, Z_STREAM_END, "hello"},
      {"too little room", kWrapped, Deflate::Zlib, 3, Z_BUF_ERROR, "hel"},
      {"cut short", kWrapped.substr(0, 9), Deflate::Zlib, 5, Z_BUF_ERROR, "hello"},
      {"wrong checksum", "\x78\x9c\xcb\x48\xcd\xc9\xc9\x07\x00\x06\x2c\x02\x16"sv, Deflate::Zlib, 5, Z_DATA_ERROR,
       "hello"},
      {"raw taken as wrapped", kRaw, Deflate::Zlib, 5, Z_DATA_ERROR, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out(c.room, '\0');
    const Inflated result = Inflate(AsBytes(c.deflated), std::as_writable_bytes(std::span(out)), c.kind);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(out.substr(0, result.size), c.written);
    EXPECT_TRUE(result.released);
  }
}

}  // namespace
}  // namespace halvo::bytes
