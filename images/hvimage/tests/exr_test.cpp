/*
 * Checks how OpenEXR files are decoded to stores and encoded from them. The reader tests take
 * files that the library itself writes, some with header bytes changed or the end cut off, or
 * files kept as hexadecimal text, and compare the decoded pixels or the reason for the refusal.
 * The writer tests send a store through the writer and back through the reader, so a fault in
 * either can fail them. The compression is checked with the library's own reader instead.
 */
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>

#include "hvimage/half.h"
#include "hvimage/image_exr.h"
#include "raster_files.h"
#include "testkit/files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

/// A file that the library writes of one channel a name, each sample `value + pixel index`.
std::string LibraryFile(const std::vector<std::string>& channels, Imf::PixelType type, Imath::Box2i window) {
  const testkit::TempDir directory;
  const std::string path = directory / "file.exr";
  Imf::Header header(window, window);
  for (const std::string& name : channels) header.channels().insert(name, Imf::Channel(type));
  // Both corners belong to the window, hence the `+ 1`: (10, 20) to (11, 21) is 2 x 2 pixels.
  const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
  // The frame buffer keeps raw pointers into these vectors, so they get their full size here and
  // must not grow or go away before `writePixels`.
  std::vector<std::vector<float>> floats(channels.size(), std::vector<float>(width * height));
  std::vector<std::vector<std::uint16_t>> halves(channels.size(), std::vector<std::uint16_t>(width * height));
  Imf::FrameBuffer frame;
  for (std::size_t c = 0; c < channels.size(); ++c) {
    for (int i = 0; i < width * height; ++i) {
      // Steps of 1/64 are exact in a half as well as in a float at these sizes: pixel 3 of the
      // second channel is 2.046875 in both, so the tests can compare for equality.
      floats[c][i] = static_cast<float>(c + 1) + static_cast<float>(i) / 64;
      halves[c][i] = FloatToSF16(floats[c][i]);
    }
    char* base =
        type == Imf::HALF ? reinterpret_cast<char*>(halves[c].data()) : reinterpret_cast<char*>(floats[c].data());
    const std::size_t sample = type == Imf::HALF ? 2 : 4;
    // `Slice::Make` shifts the base pointer by the window's minimum. The library addresses pixels
    // by their absolute coordinates, and pixel (10, 20) must land on element 0.
    frame.insert(channels[c], Imf::Slice::Make(type, base, window, sample, sample * width));
  }
  {
    // The inner scope destroys the output before the file is read: the library completes the table
    // of line offsets only in the destructor.
    Imf::OutputFile output(path.c_str(), header);
    output.setFrameBuffer(frame);
    output.writePixels(height);
  }
  return testkit::ReadFile(path);
}

// Flattens a store to floats in memory order. It tells halves from floats by size alone, so it
// suits only formats whose channels are all 16-bit or all 32-bit floats.
std::vector<float> Samples(const Store& store) {
  std::vector<float> values;
  const Bytes bytes = PixelsOf(store);
  // Bytes of one channel: 8 / 4 = 2 for A16fB16fG16fR16f, 12 / 3 = 4 for B32fG32fR32f.
  const bool half = BytesPerPixel(store->Format()) / ChannelCount(store->Format()) == 2;
  for (std::size_t i = 0; i < bytes.size(); i += half ? 2 : 4) {
    if (half) {
      // The low byte comes first: 0x00, 0x3C gives 0x3C00, which is 1.
      values.push_back(SF16ToFloat(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8)));
    } else {
      float value;
      std::memcpy(&value, &bytes[i], 4);
      values.push_back(value);
    }
  }
  return values;
}

TEST(ExrReader, PlacesChannelsByName) {
  // The window starts away from (0, 0), so a reader that takes its minimum for zero looks for the
  // pixels in the wrong place.
  const Imath::Box2i window({10, 20}, {11, 21});
  struct Case {
    std::vector<std::string> channels;
    Imf::PixelType type;
    const char* size;
    std::vector<float> first;  ///< the samples of the window's first pixel, in memory order
  };
  // For the list B, R, G the file holds B = 1, R = 2 and G = 3, which red-first memory shows as 2,
  // 3, 1. A lone Y fills all three colours, and an A beside it stays separate.
  const Case cases[] = {
      // Each channel holds its place in the list plus one; red comes first in memory.
      {{"R", "G", "B", "A"}, Imf::HALF, "2x2 A16fB16fG16fR16f", {1, 2, 3, 4}},
      {{"B", "R", "G"}, Imf::FLOAT, "2x2 B32fG32fR32f", {2, 3, 1}},
      {{"Y"}, Imf::HALF, "2x2 B16fG16fR16f", {1, 1, 1}},
      {{"Y"}, Imf::FLOAT, "2x2 B32fG32fR32f", {1, 1, 1}},
      {{"Y", "A"}, Imf::HALF, "2x2 A16fB16fG16fR16f", {1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    const Store store = Decoded(LibraryFile(c.channels, c.type, window));
    ASSERT_TRUE(store) << c.size;
    EXPECT_EQ(Describe(store), c.size);
    const std::vector<float> samples = Samples(store);
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + c.first.size()), c.first) << c.size;
    // The last pixel of the window is its fourth.
    EXPECT_EQ(samples[3 * c.first.size()], c.first[0] + 3.0f / 64) << c.size;
  }
}

TEST(ExrReader, LogsWhyItRefuses) {
  const Imath::Box2i window({0, 0}, {15, 15});
  const testkit::LogCapture log;
  EXPECT_EQ(RefusalOf(LibraryFile({"R", "G", "B", "Z"}, Imf::HALF, window)), Refusal::NotSupported);
  // The library keeps channels sorted by name, so the message lists B first although the file was
  // made from R, G, B, Z.
  EXPECT_THAT(log.Lines(), LogsLine("ERROR: Can not load EXR image which format is B, G, R, Z"));

  const std::string file = LibraryFile({"R", "G", "B"}, Imf::FLOAT, window);
  // The cut takes bytes from the end, where the pixel data lies, and leaves the header whole. The
  // file is thus recognised and fails only when the pixels are read.
  EXPECT_EQ(RefusalOf(file.substr(0, file.size() - 100)), Refusal::Truncated);
  const auto lines = log.Lines();
  // Only the start of the line is compared, because what follows is the detail of the particular
  // failure.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("Can not load EXR image, ERROR MESSAGE: ");
  }));

  // A data window far beyond the ceiling, in a file of a few hundred bytes.
  std::string huge = LibraryFile({"Y"}, Imf::HALF, Imath::Box2i({0, 0}, {0, 0}));
  const std::size_t at = huge.find("dataWindow");
  ASSERT_NE(at, std::string::npos);
  // Only the maxima change, so the window claims 1048577 x 1048577 pixels. The name with its zero
  // takes 11 bytes, the type 6, the size 4 and the two minima 8, which puts max x at `at + 29` and
  // max y at `at + 33`.
  const std::int32_t far = 1 << 20;
  // Name, type "box2i", size, then min x, min y, max x, max y.
  std::memcpy(&huge[at + 11 + 6 + 4 + 8], &far, 4);
  std::memcpy(&huge[at + 11 + 6 + 4 + 12], &far, 4);
  // The pixels are missing as well, yet the reason must be the size: the claim in the header has
  // to be judged before the pixels are read.
  EXPECT_EQ(RefusalOf(huge), Refusal::TooLarge);

  // Several parts, or deep data, as the version field names them: kinds of file that the reader does not decode.
  for (const std::uint32_t flags : {0x1000u, 0x800u, 0x1800u}) {
    std::string other_kind = LibraryFile({"R", "G", "B"}, Imf::HALF, window);
    // The low byte is the version number, 2, and the flags lie above it. Nothing else in the file
    // changes, so the flags alone must cause the refusal.
    const std::uint32_t version = 2 | flags;
    // The version field follows the four bytes of the magic number.
    std::memcpy(&other_kind[4], &version, 4);
    EXPECT_EQ(RefusalOf(other_kind), Refusal::NotSupported) << flags;
  }
}

/// Bytes from their hexadecimal digits.
std::string Unhex(std::string_view digits) {
  std::string bytes;
  // Two digits make one byte, and an odd last digit is dropped. `std::stoi` throws if a pair does
  // not start with a hexadecimal digit.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

TEST(ExrReader, RefusesHeadersThatAskForMoreThanTheFileHolds) {
  // Found by fuzzing: each made the library allocate a gigabyte or more before it read a byte of pixels.
  const char* const kFiles[] = {
      "762f3101020000006368616e6e656c730063686c697374001300000059000100000000000000010000000100000000636f6d"
      "7072657373696f6ee200636f6d7072657373696f6e00010000000072006c696e654f72646572000169780000700000656c41"
      "7370676374526174696f00666c6f617400040000000000803f73637265656e57696e646f7743656e74657200763266000800"
      "0000000000000000000073637265656e57696e646f77576964746800666c6f617400040000000000803f001d010000000000"
      "0000000000040002000038003c",
      "762f3101020000006368616e6e656c730063686c69737400130000005900056f78326900400001000000010000001d00636f"
      "6d70722b657373696f6e00636f6d7072657373696f6e00010000640000725700746161696e646f7700626f78326900100000"
      "000000646973706c617957696e646f7700626f78326900100000000034160000f0600000000000000000000100000000002a"
      "00006c696e654f72006900100000000000000000000000003d0100666c6f6172006900100000000000000000000000003d01"
      "74646572006c696e650000000000646973706c617900666c6f61000000000000000000040000000038003c",
      "762f3101020000006368616e6e656c730063686c697374001300000059000200000000000000010000000100000000636f6d"
      "707265733b696f6e00636f6d7072657373696f6e0001000000006461746157696e646f7700626f7832690010000000000000"
      "00000000006000ff00000000000000000000000000000000000030000000008b218b8b8b8b8b8b92d20600506100008bffff"
      "8b8b8b8b8b8b8b8b8b8b8b8b8b8b8b800000006368616e6e656c730063686c69737400130000005900020000000000000001"
      "0000000100000000636f6d707265733b696f6e00636f6d7072657373696f6e0001000000006461746157696e646f7700626f"
      "7832690010000000000000000000000060000000000000000000000000000000000000000030000000008b218b8b8b8b8b8b"
      "92d20600506100008bffff8b8b8b8b8b8b8b8b8b8b8b8b3f736f7743000000003b00000073637265656e57696e646f775774"
      "003c",
  };
  // The first two end in damage that the library finds; the third names its channels and data window twice.
  const Refusal kReasons[] = {Refusal::Corrupt, Refusal::Corrupt, Refusal::Corrupt};
  // Literals without a comma between them join into one file, so a lost comma would merge two.
  // `kFiles` sets the number of rounds, so `kReasons` needs an entry for each file.
  for (std::size_t i = 0; i < std::size(kFiles); ++i) EXPECT_EQ(RefusalOf(Unhex(kFiles[i])), kReasons[i]) << i;
}

TEST(ExrWriter, WritesTheChannelsOfEachLayout) {
  const std::vector<float> rgba = {0.25f, 0.5f, 1.0f, 0.75f};
  struct Case {
    PixelFormatDescriptor format;
    Bytes pixel;
  };
  // Each row is the same colour in the memory order of its layout. A32fR32fG32fB32f has blue
  // first, so 1.0 leads there, and the half rows hold the same four numbers as codes, such as
  // 0x3400 for 0.25.
  const Case cases[] = {
      {"A32fB32fG32fR32f"_format, F32({0.25f, 0.5f, 1.0f, 0.75f})},
      {"A32fR32fG32fB32f"_format, F32({1.0f, 0.5f, 0.25f, 0.75f})},
      {"A16fB16fG16fR16f"_format, U16({0x3400, 0x3800, 0x3C00, 0x3A00})},
      {"A16fR16fG16fB16f"_format, U16({0x3C00, 0x3800, 0x3400, 0x3A00})},
  };
  for (const Case& c : cases) {
    // The reader returns red first whatever the source order was, so one expected list serves all
    // rows. A writer that mixed up channel names would swap 0.25 and 1.0.
    const Store back = Decoded(Written(RowOf(c.format, c.pixel), ImageFormat::EXR));
    ASSERT_TRUE(back) << ToString(c.format);
    EXPECT_EQ(Samples(back), rgba) << ToString(c.format);
  }
  // Sixteen-bit integers keep their values in the file's 32-bit samples.
  const Store wide = Decoded(Written(RowOf("B16G16R16"_format, U16({1, 300, 65535})), ImageFormat::EXR));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->Format(), "B32G32R32"_format);
  EXPECT_EQ(PixelsOf(wide), U32({1, 300, 65535}));
  // The first value in memory is blue here, so 1 comes back in the last place and 65535, the red
  // one, in the first.
  const Store swapped = Decoded(Written(RowOf("R16G16B16"_format, U16({1, 300, 65535})), ImageFormat::EXR));
  EXPECT_EQ(PixelsOf(swapped), U32({65535, 300, 1}));
}

TEST(ExrWriter, WritesPaddedRowsAndTheCompressionOfTheFlags) {
  // Three pixels of 6 bytes take 18, which rounds up to 20, so each row ends in two bytes of
  // padding.
  const Store padded = SurfaceDataBitmap::Create(3, 2, "B16fG16fR16f"_format, kFourByteRows);
  ASSERT_EQ(padded->BytesPerRow(), 20u);
  // The padding is filled as well: value 9 lies behind the first row and the second row starts at
  // 10. A writer that ignored the row size would put 9 into the picture.
  for (std::uint64_t i = 0; i < padded->Size() / 2; ++i) {
    const std::uint16_t half = FloatToSF16(static_cast<float>(i));
    std::memcpy(padded->Buffer() + 2 * i, &half, 2);
  }
  for (const int flags : {ISF_OPENEXR_NONE, ISF_OPENEXR_ZIP, ISF_OPENEXR_PIZ, ISF_OPENEXR_DWAB}) {
    const std::string file = Written(padded, ImageFormat::EXR, flags);
    ASSERT_FALSE(file.empty()) << flags;
    const testkit::TempDir directory;
    // The library reads the header here, so the check does not rest on our reader. `input` is
    // declared after `directory` and so is closed before it goes.
    Imf::InputFile input(directory.Write("file.exr", file).c_str());
    EXPECT_EQ(input.header().compression(), static_cast<Imf::Compression>(flags));
    const Store back = Decoded(file);
    ASSERT_TRUE(back) << flags;
    // DWAB is lossy, so for it only the compression and a successful decoding are checked.
    if (flags != ISF_OPENEXR_DWAB) {
      EXPECT_EQ(PixelsOf(back), PixelsOf(padded)) << flags;
    }
  }
  const testkit::LogCapture log;
  // An unknown compression and a format that the writer cannot convert both give an empty result.
  EXPECT_EQ(Written(padded, ImageFormat::EXR, 42), "");
  EXPECT_EQ(Written(RowOf("A8R8G8B8"_format, {1, 2, 3, 4}), ImageFormat::EXR), "");
  EXPECT_THAT(log.Lines(), LogsLine("Can not convert format A8R8G8B8 to exr"));
}

}  // namespace
}  // namespace halvo::image
