/*
 * Tests the Zstandard codec through the general functions of hpk/codec.h, with the zstd
 * command-line tool as the independent other side, so that tool must be installed. The fixture
 * registers the codec and builds a text and the tool's frame of it afresh for each test. The tests
 * then cover both directions of exchange, wrong sizes, damaged input and decoding in pieces.
 */
#include "hpk_zstd/zstd_codec.h"

#include <gmock/gmock.h>

#include "hpk/codec.h"
#include "testkit/files.h"
#include "testkit/log_capture.h"
#include "testkit/process.h"

namespace halvo {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

class ZstdTest : public testing::Test {
 protected:
  ZstdTest() {
    RegisterZSTD();
    // Each number takes at least two characters with its space, so the text exceeds 10,000 bytes
    // and the streaming test needs many pieces of 1000. The squares repeat modulo 1009, which
    // leaves plenty to compress.
    for (int i = 0; i < 5000; ++i) text += std::to_string(i * i % 1009) + ' ';
    frame = testkit::OutputOf({{"zstd", "-c", dir.Write("text", text)}});
  }

  std::string Compress() const {
    std::size_t size = CompressCapacity(text.size());
    std::string packed(size, '\0');
    EXPECT_TRUE(HalvoCompress(COMPRESS_TYPE_ZSTD, text.data(), text.size(), packed.data(), &size));
    return packed.substr(0, size);
  }

  static std::optional<std::string> Decompress(const std::string& packed, std::size_t size) {
    // The text holds digits and spaces only, so a byte the decoder failed to write shows as a
    // question mark.
    std::string unpacked(size, '?');
    if (!HalvoDecompress(DECOMPRESS_TYPE_ZSTD, packed.data(), packed.size(), unpacked.data(), size)) return {};
    return unpacked;
  }

  testkit::TempDir dir;
  std::string text;
  std::string frame;  ///< As the zstd tool writes it.
};

TEST_F(ZstdTest, TheCodecAndTheToolReadEachOther) {
  EXPECT_EQ(Decompress(frame, text.size()), text);
  EXPECT_EQ(testkit::OutputOf({{"zstd", "-dc", dir.Write("ours.zst", Compress())}}), text);
  EXPECT_EQ(GetRelatedDecompressType(COMPRESS_TYPE_ZSTD), DECOMPRESS_TYPE_ZSTD);

  EXPECT_EQ(GetZSTDCompressLevel(), 19);
  const std::size_t thorough = Compress().size();
  SetZSTDCompressLevel(-20);
  EXPECT_GT(Compress().size(), thorough);
  // The level belongs to the whole process, and the check for 19 above would fail on a repeated
  // run without this.
  SetZSTDCompressLevel(19);
}

TEST_F(ZstdTest, AFrameThatDecodesShortFails) {
  const testkit::LogCapture log;
  EXPECT_EQ(Decompress(frame, text.size() + 3), std::nullopt);
  EXPECT_EQ(Decompress(frame, text.size() - 1), std::nullopt);
  // The first line is the codec's own check, so its count of 3 is exact. The second comes from
  // Zstandard, whose wording is left open.
  EXPECT_THAT(log.Lines(), ElementsAre("ZSTD Decompress Error: the frame ends 3 bytes short",
                                       StartsWith("ZSTD Decompress Error: ")));
}

TEST_F(ZstdTest, FailuresAreLoggedAndLeaveNothingBehind) {
  const testkit::LogCapture log;
  char small[4];
  std::size_t size = sizeof small;
  EXPECT_FALSE(HalvoCompress(COMPRESS_TYPE_ZSTD, text.data(), text.size(), small, &size));
  EXPECT_EQ(Decompress(frame.substr(0, frame.size() / 2), text.size()), std::nullopt);
  EXPECT_THAT(log.Lines(), ElementsAre(StartsWith("ZSTD Compress Error: "), StartsWith("ZSTD Decompress Error: ")));
  // Runs on the same thread as the failed half frame, so it shows that the decoder the thread
  // keeps is still usable.
  EXPECT_EQ(Decompress(frame, text.size()), text);
}

TEST_F(ZstdTest, AContextDecodesPieceByPieceAndCanBeReset) {
  HalvoDecompressContext* context = GetDecompressContextCreator(DECOMPRESS_TYPE_ZSTD)();
  char piece[1000];
  bool consumed = false;
  context->SetInput("no frame at all", 15);
  EXPECT_EQ(context->Decompress(piece, sizeof piece, &consumed), -1);

  // The first reset follows an error and the second a finished frame; both must lead to a full
  // decode.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(context->ResetStream());
    context->SetInput(frame.data(), frame.size());
    std::string unpacked;
    while (!context->IsFinished()) {
      const std::int64_t count = context->Decompress(piece, sizeof piece, &consumed);
      // Also stops the loop from spinning if a call makes no progress.
      ASSERT_GT(count, 0);
      unpacked.append(piece, count);
    }
    EXPECT_EQ(unpacked, text);
    EXPECT_TRUE(consumed);
    consumed = false;  // Once the frame has ended the flag is left as the caller has it.
    EXPECT_EQ(context->Decompress(piece, sizeof piece, &consumed), 0);
    EXPECT_FALSE(consumed);
  }
  context->Destroy();
}

}  // namespace
}  // namespace halvo
