// Files made to cost a reader memory or time: each is refused or read within the bound that its reader's header
// states, and within a second.
#include <gmock/gmock.h>
#include <zlib.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "hvimage/format_literal.h"
#include "hvimage/image_bmp.h"
#include "hvimage/image_compblks.h"
#include "hvimage/image_exr.h"
#include "hvimage/image_gif.h"
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_png.h"
#include "hvimage/image_texture.h"
#include "hvimage/image_tga.h"
#include "hvimage/image_webp.h"
#include "jpeg_files.h"
#include "peak_memory.h"
#include "raster_files.h"
#include "testkit/files.h"

namespace halvo::image {
namespace {

using namespace fixtures;

FileBytes& U32Big(FileBytes& file, std::uint32_t value) {
  return file.U16Big(static_cast<std::uint16_t>(value >> 16)).U16Big(static_cast<std::uint16_t>(value));
}

/// A chunk whose length field says `length`, whatever its data.
std::string PngChunk(const std::string& type, const std::string& data, std::uint32_t length) {
  FileBytes chunk;
  U32Big(chunk, length).Text(type).Text(data);
  const auto* checked = reinterpret_cast<const Bytef*>(chunk.String().data() + 4);
  return U32Big(chunk, static_cast<std::uint32_t>(crc32(0, checked, static_cast<uInt>(4 + data.size())))).String();
}

/// 57 bytes: a header, then a chunk of the kind that libpng holds whole, which claims a gigabyte.
std::string PngOfAHugeChunk(const std::string& type) {
  FileBytes header;
  U32Big(U32Big(header, 1), 1).U8(8).U8(2).U8(0).U8(0).U8(0);
  const std::string file = std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header.String(), 13);
  return file + PngChunk(type, std::string(12, 'x'), 1u << 30);
}

/// A progressive picture of one component, 2048 x 2048, whose first scans give each block its DC value and say that it
/// has no AC coefficients, and whose `scans` refinements each say the same in eight bytes. A refinement visits every
/// coefficient of every block.
std::string JpegOfEmptyScans(int scans) {
  FileBytes file;
  file.U16Big(0xFFD8).U16Big(0xFFDB).U16Big(67).U8(0);
  for (int i = 0; i < 64; ++i) file.U8(1);
  file.U16Big(0xFFC2).U16Big(11).U8(8).U16Big(2048).U16Big(2048).U8(1).U8(1).U8(0x11).U8(0);
  // One code of one bit in each table: DC difference 0, and a run of 2^14 blocks without AC coefficients.
  for (const std::uint8_t table : {0x00, 0x10}) {
    file.U16Big(0xFFC4).U16Big(20).U8(table).U8(1).Zeros(15).U8(table == 0 ? 0x00 : 0xE0);
  }
  file.U16Big(0xFFDA).U16Big(8).U8(1).U8(1).U8(0x00).U8(0).U8(0).U8(0).Zeros(2048 * 2048 / 64 / 8);
  for (int i = 0; i <= scans; ++i) {
    file.U16Big(0xFFDA).U16Big(8).U8(1).U8(1).U8(0x00).U8(1).U8(63).U8(i == 0 ? 0x01 : 0x10).Zeros(8);
  }
  return file.U16Big(0xFFD9).String();
}

/// A logical screen of 9000 x 9000 and a frame of one pixel.
std::string GifOfAHugeScreen() {
  FileBytes file;
  file.Text("GIF89a").U16(9000).U16(9000).U8(0).U8(0).U8(0);
  file.U8(0x2C).U16(0).U16(0).U16(1).U16(1).U8(0);
  // Codes of 3 bits: clear, 0, end.
  return file.U8(2).U8(2).U8(0x44).U8(0x01).U8(0).U8(0x3B).String();
}

FileBytes BmpHeader(std::uint32_t file_size, std::uint32_t pixels_at, std::int32_t side, std::uint16_t bits,
                    std::uint32_t compression) {
  FileBytes file;
  file.Text("BM").U32(file_size).U32(0).U32(pixels_at);
  file.U32(40).U32(static_cast<std::uint32_t>(side)).U32(static_cast<std::uint32_t>(side)).U16(1).U16(bits);
  return file.U32(compression).Zeros(20);
}

/// 54 bytes that end where the pixels of an 8192 x 8192 picture would start.
std::string BmpThatEndsAtItsPixels() { return BmpHeader(54, 54, 8192, 32, 0).String(); }

/// An 8192 x 8192 picture of run lengths whose data ends the bitmap at once.
std::string BmpOfNoRuns() {
  FileBytes file = BmpHeader(54 + 1024 + 2, 54 + 1024, 8192, 8, 1);
  return file.Zeros(1024).U8(0).U8(1).String();
}

/// 28 bytes: the header of a lossless 9000 x 9000 picture, and no more.
std::string WebpHeaderAlone() {
  FileBytes file;
  file.Text("RIFF").U32(20).Text("WEBP").Text("VP8L").U32(8).U8(0x2F);
  return file.U32((9000 - 1) | (9000 - 1) << 14).Zeros(3).String();
}

/// A file that the library writes of one grey pixel in chunks of one row, whose data window then claims `width`
/// pixels in that row.
std::string ExrOfOneWideRow(std::int32_t width) {
  const testkit::TempDir directory;
  const std::string path = directory / "file.exr";
  Imf::Header header(1, 1);
  header.compression() = Imf::ZIPS_COMPRESSION;
  header.channels().insert("Y", Imf::Channel(Imf::HALF));
  std::uint16_t sample = 0;
  Imf::FrameBuffer frame;
  frame.insert("Y", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&sample), 2, 2));
  {
    Imf::OutputFile output(path.c_str(), header);
    output.setFrameBuffer(frame);
    output.writePixels(1);
  }
  std::string file = testkit::ReadFile(path);
  const std::size_t at = file.find("dataWindow");
  const std::int32_t last = width - 1;
  // Name, type "box2i", size, then min x, min y, max x, max y.
  std::memcpy(&file[at + 11 + 6 + 4 + 8], &last, 4);
  return file;
}

/// A picture of 2048 x 2048 RGBA pixels, all zero, in one stream of deflate.
std::string PngOfZeros() {
  FileBytes header;
  U32Big(U32Big(header, 2048), 2048).U8(8).U8(6).U8(0).U8(0).U8(0);
  const std::string rows(std::size_t{2048} * (1 + 4 * 2048), '\0');
  std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
  uLongf length = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
            static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION);
  packed.resize(length);
  const auto chunk = [](const char* type, const std::string& data) {
    return PngChunk(type, data, static_cast<std::uint32_t>(data.size()));
  };
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header.String()) + chunk("IDAT", packed) +
         chunk("IEND", "");
}

/// What our writer makes of a grey picture of `side` x `side` pixels, in the format `format`.
std::string WrittenFlat(ImageFormat format, PixelFormatDescriptor pixels, std::uint64_t side) {
  const auto store = SurfaceDataBitmap::Create(side, side, pixels, kFourByteRows);
  std::memset(store->Buffer(), 0x40, store->Size());
  return Written(store, format, format == ImageFormat::TGA ? ISF_TARGA_SAVE_RLE : ISF_HDR_RLE);
}

/// An 8-bit picture of 1024 x 1024 pixels in runs of 255 of index 1.
std::string BmpOfLongRuns() {
  constexpr int kSide = 1024;
  FileBytes runs;
  for (int y = 0; y < kSide; ++y) {
    for (int run = 0; run < kSide / 255; ++run) runs.U8(255).U8(1);
    runs.U8(kSide % 255).U8(1).U8(0).U8(0);
  }
  runs.U8(0).U8(1);
  FileBytes file = BmpHeader(static_cast<std::uint32_t>(54 + 1024 + runs.Size()), 54 + 1024, kSide, 8, 1);
  return file.Counting(1024).Text(runs.String()).String();
}

// Headers of containers that claim 16384 x 16384 pixels, and hold a few bytes of them.
std::string DdsHeaderAlone() {
  FileBytes file;
  file.Text("DDS ").U32(124).U32(0x21007).U32(16384).U32(16384).U32(0).U32(0).U32(15).Zeros(44);
  return file.U32(32).U32(0x4).Text("DXT1").Zeros(20).U32(0x401008).Zeros(16).Zeros(64).String();
}

std::string KtxHeaderAlone() {
  FileBytes file;
  file.Text(std::string("\xabKTX 11\xbb\r\n\x1a\n", 12)).U32(0x04030201).U32(0).U32(1).U32(0);
  file.U32(0x8D64).U32(0x8D64).U32(16384).U32(16384).U32(0).U32(0).U32(1).U32(15).U32(0);
  return file.U32(16384 / 4 * 16384 / 4 * 8).Zeros(64).String();
}

std::string PvrHeaderAlone() {
  FileBytes file;
  file.U32(0x03525650).U32(0).Text("rgba").U8(8).U8(8).U8(8).U8(8).U32(0).U32(0).U32(16384).U32(16384);
  return file.U32(1).U32(1).U32(1).U32(15).U32(0).Zeros(64).String();
}

std::string PkmHeaderAlone() {
  FileBytes file;
  file.Text("PKM 10").U16Big(0).U16Big(16384).U16Big(16384).U16Big(16384).U16Big(16384);
  return file.Zeros(64).String();
}

std::string AstcHeaderAlone() {
  FileBytes file;
  file.U32(0x5CA1AB13).U8(6).U8(6).U8(1).U24(16384).U24(16384).U24(1);
  return file.Zeros(64).String();
}

/// Found by fuzzing: a picture 16 million blocks wide and 0 high, whose row of zeroed blocks took 66 MB.
std::string AstcOfNoRowsAndMillionsOfColumns() {
  FileBytes file;
  file.U32(0x5CA1AB13).U8(4).U8(4).U8(1).U24(0xFC0008).U24(0).U24(1);
  return file.Zeros(2).String();
}

std::string CompBlksHeaderAlone() {
  FileBytes file;
  file.Text("CompBlks").U32(0x8D64).U32(0x803C);
  for (int i = 0; i < 4; ++i) file.U16(16384);
  return file.Zeros(8).Zeros(64).String();
}

std::string TgaHeaderAlone() {
  FileBytes file;
  file.U8(0).U8(0).U8(10).Zeros(5).U16(0).U16(0).U16(16384).U16(16384).U8(32).U8(0x20);
  return file.Zeros(64).String();
}

std::string HdrHeaderAlone() {
  FileBytes file;
  return file.Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16384 +X 16384\n").Zeros(64).String();
}

// Found by a fuzz harness that measures each input's heap: a side of 0 and the other long asked for a blank row of
// blocks that the file does not hold.
std::string AstcOfNoRows() {
  FileBytes file;
  return file.U32(0x5CA1AB13).U8(4).U8(4).U8(1).U24(1 << 22).U24(0).U24(1).String();
}

std::string PkmOfNoColumns() {
  FileBytes file;
  return file.Text("PKM 10").U16Big(0).U16Big(0).U16Big(0xFFFC).U16Big(0).U16Big(0xFFFC).String();
}

/// One row of `width` grey pixels, coded by libjpeg with their one component sampled 4 x 4, so that the decoder keeps
/// rows of blocks 32 pixels high; arithmetic coding stores each block in less than a bit.
std::string JpegOfOneRowInTallMcus(JDIMENSION width, bool progressive) {
  return LibraryJpeg(width, 1, 1, JCS_GRAYSCALE, Bytes(width, 0x80), [progressive](jpeg_compress_struct& info) {
    info.arith_code = TRUE;
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 4;
    if (progressive) jpeg_simple_progression(&info);
  });
}

/// 60 bytes: an RLE8 picture of one column of 2^22 pixels, whose data ends the bitmap at once. The store and the
/// plane of indices take four bytes a row each.
std::string BmpOfOneLongColumnOfNoRuns() {
  FileBytes file;
  file.Text("BM").U32(60).U32(0).U32(58).U32(40).U32(1).U32(1 << 22).U16(1).U16(8).U32(1).U32(0).U32(0).U32(0);
  return file.U32(1).U32(0).U8(1).U8(2).U8(3).U8(0).U8(0).U8(1).String();
}

/// Bytes from their hexadecimal digits.
std::string Unhex(std::string_view digits) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

/// Found by fuzzing: a header that names its data window twice, so that the library's two parsers read two windows.
std::string ExrOfTwoDataWindows() {
  return Unhex(
      "762f3101020000006368616e6e656c730063686c697374001300000059000100000000000000010000000100000000636f6d"
      "707265737329696f6e00636f6d7072657373696f6e0001000000006461746157696e646f7700626f78326900100000000000"
      "0000000000000100000000000000646973706c6172ffa2a2a2a2a2a2a2a26c730063686c6973740013000000590001000000"
      "000000000100000001000000006394927072657373696f6e00636f6d7072657373696f6e0001000000006461746157696e64"
      "6f7700626f783269001000000000000000000000000001b10000000000646973706c617957696e646f7700626f7832690010"
      "000000000000000000000001000000000000006c696e654f72646572006c696e654f72646572000100000000ff0b78656c41"
      "73a2ffa2a2a2a265656e57696e646f576964746800666c6f61740004000000a000803f001d01000000000000000000000400"
      "00000038003c");
}

struct Case {
  const char* name;
  std::function<std::string()> make;
  bool read;
  ReadMemory memory;
};

const Case kCases[] = {
    {"a PNG pCAL chunk of a gigabyte", [] { return PngOfAHugeChunk("pCAL"); }, false, ImagePNG::kReadMemory},
    {"a PNG sCAL chunk of a gigabyte", [] { return PngOfAHugeChunk("sCAL"); }, false, ImagePNG::kReadMemory},
    {"a PNG sPLT chunk of a gigabyte", [] { return PngOfAHugeChunk("sPLT"); }, false, ImagePNG::kReadMemory},
    {"a PNG tEXt chunk of a gigabyte", [] { return PngOfAHugeChunk("tEXt"); }, false, ImagePNG::kReadMemory},
    {"a PNG zTXt chunk of a gigabyte", [] { return PngOfAHugeChunk("zTXt"); }, false, ImagePNG::kReadMemory},
    {"a PNG iTXt chunk of a gigabyte", [] { return PngOfAHugeChunk("iTXt"); }, false, ImagePNG::kReadMemory},
    {"a PNG eXIf chunk of a gigabyte", [] { return PngOfAHugeChunk("eXIf"); }, false, ImagePNG::kReadMemory},
    {"a JPEG of 1000 empty scans", [] { return JpegOfEmptyScans(1000); }, false, ImageJPG::kReadMemory},
    {"a GIF screen of 9000 x 9000", GifOfAHugeScreen, false, ImageGIF::kReadMemory},
    {"a BMP that ends at its pixels", BmpThatEndsAtItsPixels, false, ImageBMP::kReadMemory},
    {"a BMP of no runs", BmpOfNoRuns, false, ImageBMP::kReadMemory},
    {"a WebP header alone", WebpHeaderAlone, false, ImageWEBP::kReadMemory},
    {"an OpenEXR row of 2^25 pixels", [] { return ExrOfOneWideRow((1 << 25) - 64); }, false, ImageEXR::kReadMemory},
    {"an OpenEXR header of two data windows", ExrOfTwoDataWindows, false, ImageEXR::kReadMemory},
    {"a TGA header alone", TgaHeaderAlone, false, ImageTGA::kReadMemory},
    {"a Radiance header alone", HdrHeaderAlone, false, ImageHDR::kReadMemory},
    {"a DDS header alone", DdsHeaderAlone, false, ImageTexture::kReadMemory},
    {"a KTX header alone", KtxHeaderAlone, false, ImageTexture::kReadMemory},
    {"a PVR header alone", PvrHeaderAlone, false, ImageTexture::kReadMemory},
    {"a PKM header alone", PkmHeaderAlone, false, ImageTexture::kReadMemory},
    {"an ASTC header alone", AstcHeaderAlone, false, ImageTexture::kReadMemory},
    {"an ASTC picture of no rows", AstcOfNoRowsAndMillionsOfColumns, false, ImageTexture::kReadMemory},
    {"a CompBlks header alone", CompBlksHeaderAlone, false, ImageCompBlks::kReadMemory},
    {"an ASTC picture of no rows in 16 bytes", AstcOfNoRows, false, ImageTexture::kReadMemory},
    {"a PKM picture of no columns in 16 bytes", PkmOfNoColumns, false, ImageTexture::kReadMemory},
    {"a progressive JPEG row in MCUs of 32 rows", [] { return JpegOfOneRowInTallMcus(65500, true); }, false,
     ImageJPG::kReadMemory},
    {"a JPEG row in MCUs of 32 rows", [] { return JpegOfOneRowInTallMcus(65500, false); }, false,
     ImageJPG::kReadMemory},
    {"a progressive JPEG row in MCUs of 32 rows that its bits cover", [] { return JpegOfOneRowInTallMcus(3200, true); },
     true, ImageJPG::kReadMemory},
    {"a BMP of one long column and no runs", BmpOfOneLongColumnOfNoRuns, false, ImageBMP::kReadMemory},
    // Files that their codecs pack as tightly as they can.
    {"a PNG of zeros in deflate", PngOfZeros, true, ImagePNG::kReadMemory},
    {"a GIF of one colour", [] { return WrittenFlat(ImageFormat::GIF, "B8G8R8"_format, 2048); }, true,
     ImageGIF::kReadMemory},
    {"a TGA of one colour", [] { return WrittenFlat(ImageFormat::TGA, "A8R8G8B8"_format, 2048); }, true,
     ImageTGA::kReadMemory},
    {"a Radiance file of one colour", [] { return WrittenFlat(ImageFormat::HDR, "B32fG32fR32f"_format, 1024); }, true,
     ImageHDR::kReadMemory},
    {"a BMP of long runs", BmpOfLongRuns, true, ImageBMP::kReadMemory},
    {"a JPEG of one colour", [] { return WrittenFlat(ImageFormat::JPG, "B8G8R8"_format, 2048); }, true,
     ImageJPG::kReadMemory},
};

TEST(HostileFiles, AreReadOrRefusedWithinTheirBoundsOfMemoryAndTime) {
  for (const Case& entry : kCases) {
    SCOPED_TRACE(entry.name);
    const std::string bytes = entry.make();
    std::shared_ptr<char> file(new char[bytes.size()], array_deleter<char>());
    std::memcpy(file.get(), bytes.data(), bytes.size());
    bool read = false;
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t peak = PeakHeapBytes([&] { read = Load(file, bytes.size()) != nullptr; });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(read, entry.read);
    EXPECT_LE(peak, entry.memory.For(bytes.size()));
    EXPECT_LT(took, std::chrono::seconds(1));
  }
}

/// An environment map of 8192 x 4096 pixels, each scanline in runs of one value.
std::string HdrOfAnEnvironmentMap() {
  FileBytes file;
  file.Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4096 +X 8192\n");
  for (int y = 0; y < 4096; ++y) {
    file.U8(2).U8(2).U8(0x20).U8(0x00);
    for (const std::uint8_t value : {0x40, 0x80, 0xC0, 0x81}) {
      for (int run = 0; run < 64; ++run) file.U8(0x80 + 127).U8(value);
      file.U8(0x80 + 64).U8(value);
    }
  }
  return file.String();
}

/// Puts the cap back as it was.
class CapSetting {
 public:
  explicit CapSetting(std::uint64_t bytes) { SetLargestDecodedImage(bytes); }
  ~CapSetting() { SetLargestDecodedImage(before_); }
  CapSetting(const CapSetting&) = delete;
  CapSetting& operator=(const CapSetting&) = delete;

 private:
  std::uint64_t before_ = LargestDecodedImage();
};

TEST(DecodedSizeCap, ReadsTheLargeImagesOfGamesByDefault) {
  const auto image = Decoded(HdrOfAnEnvironmentMap());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 8192u);
  EXPECT_EQ(image->Height(), 4096u);
}

TEST(DecodedSizeCap, RefusesWhatPassesItWithALogLine) {
  // Four rows of four pixels of three bytes.
  FileBytes file = BmpHeader(54 + 48, 54, 4, 24, 0);
  const std::string bytes = file.Counting(48).String();
  for (const auto& [cap, read] : {std::pair{47, false}, std::pair{48, true}}) {
    const CapSetting setting(cap);
    const testkit::LogCapture log;
    EXPECT_EQ(Load(bytes) != nullptr, read) << cap;
    EXPECT_EQ(log.Lines(),
              read ? std::vector<std::string>{}
                   : std::vector<std::string>{"Image of 48 bytes is larger than the decoded-size cap of 47 bytes"});
  }
}

}  // namespace
}  // namespace halvo::image
