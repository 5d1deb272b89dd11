/*
 * Checks the streams in memory and the layers on top of them: binary reader and writer, asset
 * header and EBF adapters. Most tests compare exact bytes, written as hex strings, so they fix the
 * stored format as well as the round trip. Written collects what a callback writes, and ReadUpTo
 * returns only what a stream really delivered, so short reads show in the length.
 */
#include <gtest/gtest.h>

#include "byte_strings.h"
#include "hvio3/asset_stream_header.h"
#include "hvio3/binary_stream.h"
#include "hvio3/ebf_stream.h"

namespace halvo::hvio3 {
namespace {

std::string ReadUpTo(Stream& stream, std::size_t count) {
  std::string data(count, '\0');
  data.resize(stream.Read(data.data(), count));
  return data;
}

std::string Written(auto write) {
  DynamicMemoryStream stream;
  BinaryStreamWriter writer(stream);
  write(writer);
  // Writing leaves the position at the end, so without this the read would return nothing.
  stream.SeekSet(0);
  return ReadUpTo(stream, stream.Length());
}

TEST(MemoryStream, StaysInsideItsBuffer) {
  char buffer[10];
  MemoryStream stream(buffer, sizeof buffer);
  EXPECT_EQ(stream.Length(), 10);
  // Thirteen bytes are offered and ten fit; the rest is cut off and the count says so.
  EXPECT_EQ(stream.Write("0123456789abc", 13), 10);
  EXPECT_EQ(stream.Seek(-5, Stream::kFromStart), 0);
  // SeekEnd counts backwards from the end: 10 - 3 = 7, which leaves three bytes to read.
  EXPECT_EQ(stream.SeekEnd(3), 7);
  EXPECT_EQ(ReadUpTo(stream, 8), "789");
  // The sum of 10 and INT64_MAX must not wrap round to a negative position; it stops at the
  // length.
  EXPECT_EQ(stream.SeekCur(INT64_MAX), 10);
  EXPECT_EQ(stream.Seek(INT64_MIN, Stream::kFromEnd), 10);

  // A refused open also drops the earlier buffer, so every later call gives 0 or null.
  EXPECT_FALSE(stream.Open(buffer, 0, false));
  EXPECT_EQ(stream.Write("x", 1) + stream.SeekSet(1) + stream.Length(), 0);
  EXPECT_EQ(stream.ContinuousData(), nullptr);
}

TEST(DynamicMemoryStream, GrowsWithoutMovingItsBytes) {
  DynamicMemoryStream stream;
  EXPECT_EQ(stream.SeekSet(5), 0);
  EXPECT_EQ(stream.ContinuousData(), nullptr);
  // Even an empty write provides the first block, whose address can then be compared after the
  // stream has grown.
  stream.Write("", 0);
  const std::byte* const start = stream.ContinuousData();
  ASSERT_NE(start, nullptr);

  std::string content;
  // Running numbers do not repeat from block to block, so a block in the wrong place would be
  // noticed.
  for (int i = 0; content.size() < 40000; ++i) content += std::to_string(i);
  content.resize(2 * DynamicMemoryStream::kBlockSize);
  stream.Write(content.data(), content.size());
  EXPECT_EQ(stream.SeekEnd(1), 32767);
  EXPECT_EQ(stream.SeekCur(-40000), 32768);
  EXPECT_EQ(ReadUpTo(stream, 1), "");

  // Blocks are 16384 bytes, so four remain in the first one, and the twelve bytes written next are
  // split into 4 and 8.
  stream.SeekSet(16380);
  EXPECT_EQ(stream.ContinuousDataLength(), 4);
  stream.Write("over an edge", 12);
  stream.SeekSet(0);
  EXPECT_EQ(stream.ContinuousData(), start);
  EXPECT_EQ(ReadUpTo(stream, 40000), content.replace(16380, 12, "over an edge"));

  stream.Clear();
  EXPECT_EQ(stream.Length() + stream.Position(), 0);
}

TEST(BinaryStream, NumbersAreLittleEndianAndMissingBytesZero) {
  const std::string data = Hex("FE FF 04 03 02 01 00 00 C0 3F FD FF FF FF FF FF FF FF 07 00 00 00");
  EXPECT_EQ(data, Written([](BinaryStreamWriter& out) {
              out.WriteInt16(-2);
              out.WriteUInt32(0x01020304);
              out.WriteFloat32(1.5f);
              out.WriteInt64(-3);
              // A size is stored in four bytes, so only the low half, 7, is kept.
              out.WriteSize(0x100000007);
            }));

  MemoryStream stream = StreamOf(data + Hex("34 12"));
  BinaryStreamReader in(stream);
  EXPECT_FALSE(in.UnReadChar());
  EXPECT_EQ(in.PeekChar(), '\xFE');
  EXPECT_EQ(in.ReadUInt16(), 0xFFFE);
  EXPECT_EQ(in.ReadUInt32(), 0x01020304);
  EXPECT_EQ(in.ReadFloat32(), 1.5f);
  EXPECT_EQ(in.ReadInt64(), -3);
  EXPECT_EQ(in.ReadSize(), 7);
  // Only the two bytes 34 12 are left; the six missing ones count as zero.
  EXPECT_EQ(in.ReadUInt64(), 0x1234);
  EXPECT_EQ(in.PeekChar(), 0);
  EXPECT_TRUE(in.UnReadChar());
  EXPECT_EQ(in.ReadByte(), 0x12);
}

TEST(BinaryStream, VarintsAgreeInPlaceAndByteByByte) {
  // For 300 the low seven bits are 2C, which with the continuation bit 80 gives AC, and the
  // remaining bits give 02.
  const std::pair<std::uint32_t, const char*> kCases[] = {
      {0, "00"}, {127, "7F"}, {300, "AC 02"}, {1 << 28, "80 80 80 80 01"}, {UINT32_MAX, "FF FF FF FF 0F"}};
  // Without padding the number ends with the stream; with twelve more bytes there is room to
  // decode it in place. Both ways must give the same value and stop at the same byte.
  for (const std::string& padding : {std::string(), std::string(12, '\xFF')}) {
    for (const auto& [value, encoded] : kCases) {
      MemoryStream stream = StreamOf(std::string(Hex(encoded).size(), '?') + padding);
      BinaryStreamWriter(stream).WriteVarint32(value);
      EXPECT_EQ(stream.Remaining(), padding.size());
      stream.SeekSet(0);
      EXPECT_EQ(ReadUpTo(stream, 20), Hex(encoded) + padding);
      stream.SeekSet(0);
      EXPECT_EQ(BinaryStreamReader(stream).ReadVarint32(), value);
      EXPECT_EQ(stream.Remaining(), padding.size());
    }

    // Every byte asks for another, so the reader has to stop by itself: after ten bytes for 64
    // bits and five for 32, together 15.
    MemoryStream endless = StreamOf(std::string(15, '\xFF') + padding);
    EXPECT_EQ(BinaryStreamReader(endless).ReadVarint64(), UINT64_MAX);
    EXPECT_EQ(BinaryStreamReader(endless).ReadVarint32(), UINT32_MAX);
    EXPECT_EQ(endless.Position(), 15);
  }
}

TEST(BinaryStream, ReadsStringsNoLongerThanTheBufferOrTheStream) {
  MemoryStream stream = StreamOf(Hex("05 00 00 00") + "hello" + Hex("61 62 00 FF FF FF FF") + "rest");
  BinaryStreamReader in(stream);
  char buffer[4];
  // Four bytes hold three characters and the terminator. The whole "hello" is consumed all the
  // same, or the next read would not start at "ab".
  EXPECT_EQ(in.ReadString(buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "hel");
  EXPECT_EQ(in.ReadNullTerminatedString(), "ab");
  const std::string claimed_four_gigabytes = in.ReadString();
  EXPECT_EQ(claimed_four_gigabytes, "rest");
  // The length read is FFFFFFFF but four bytes remain. The small capacity shows that memory is not
  // reserved on the stream's word.
  EXPECT_LT(claimed_four_gigabytes.capacity(), 100);
}

TEST(BinaryStream, WritefPacksItsArguments) {
  // The digit before i is the number of bytes, so "%2i" stores 0x1234 as 34 12. A width of 3
  // writes nothing but still uses up its argument, since "%s" then finds "ab". Strings have a
  // four-byte length in front, and null is written as length 0.
  const std::pair<const char*, const char*> kCases[] = {{"%2i%s", "34 12 02 00 00 00 61 62"},
                                                        {"%1i-%s%s", "34 2D 02 00 00 00 61 62 00 00 00 00"},
                                                        {"%3i%s", "02 00 00 00 61 62"},
                                                        {"%4i", "34 12 00 00"},
                                                        {"a%%%7x", "61 25 78"},
                                                        {"a%99999999999", "61 00"}};
  for (const auto& row : kCases) {
    const char* const null_text = nullptr;
    EXPECT_EQ(Written([&](auto& out) { out.Writef(row.first, 0x1234, "ab", null_text); }), Hex(row.second))
        << row.first;
  }
}

TEST(AssetStreamHeader, HasItsFixedFormAndNoticesAShortStream) {
  // The first number is stored with its highest byte first, unlike those of BinaryStreamWriter,
  // and the 7 with its lowest first. With the four letters that makes 16 bytes.
  const std::string form = "HALV" + Hex("01 02 03 04 07 00 00 00 00 00 00 00");
  EXPECT_EQ(Written([](auto& out) { EXPECT_TRUE(AssetStreamHeader(0x01020304, 7).Write(out.stream())); }), form);

  AssetStreamHeader header;
  MemoryStream whole = StreamOf(form);
  EXPECT_TRUE(header.Read(whole));
  EXPECT_TRUE(header.Check(0x01020304, 7));
  EXPECT_FALSE(header.Check(0x01020304, 8) || header.Check(0x04030201, 7) || header.CheckXml());

  // These 12 bytes are fewer than the header's 16, so reading fails, but the bytes that did arrive
  // are enough to recognise XML. Writing a header into the same space fails too.
  MemoryStream short_xml = StreamOf("<?xml ?><a/>");
  EXPECT_FALSE(header.Read(short_xml));
  EXPECT_TRUE(header.CheckXml());
  short_xml.SeekSet(0);
  EXPECT_FALSE(header.Write(short_xml));
}

TEST(EbfAdapters, CountFromWhereTheStreamStood) {
  MemoryStream stream = StreamOf("0123456789");
  // Both adapters are made while the stream stands at 4, so their position 0 is the stream's 4.
  stream.SeekSet(4);
  EbfInStreamAdapter in(stream);
  EbfOutStreamAdapter out(stream);
  out.Write('x');
  EXPECT_EQ(out.Tell(), 1);
  // The adapters share one stream position, so the reader has to go back over what the writer has
  // just written.
  in.Seek(0);
  EXPECT_EQ(in.Peek(), 'x');
  EXPECT_EQ(in.Read(), 'x');
  // Position 6 is the stream's end, 4 + 6 = 10. Reading there gives 0 and does not move on.
  in.Seek(6);
  EXPECT_EQ(in.Peek() + in.Read(), 0);
  EXPECT_EQ(in.Tell(), 6);
}

}  // namespace
}  // namespace halvo::hvio3
