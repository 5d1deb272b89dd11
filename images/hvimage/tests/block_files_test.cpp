// ASTC, PKM and CompBlks files: compressed blocks viewed in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_bytes.h"
#include "hvimage/image_astc.h"
#include "hvimage/image_compblks.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_pkm.h"
#include "hvimage/pyramid.h"
#include "peers.h"
#include "pixels.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::image {
namespace {

using fixtures::FileBytes;
using fixtures::Load;
using namespace std::string_literals;

// Counts blocks in the order they are stored, which for PVRTC is the twiddled one. The index is
// not checked against the surface's size.
std::string BlockAt(const std::shared_ptr<Surface>& surface, std::size_t index, std::size_t block_bytes) {
  return std::string(surface->Buffer() + index * block_bytes, block_bytes);
}

// ---------------------------------------------------------------------------------------------------------------
// ASTC

FileBytes AstcFile(int bx, int by, int bz, std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
  // The header takes 16 bytes: 4 of magic, one for each block side and three for each picture
  // side. Callers append the blocks themselves.
  FileBytes file;
  file.U32(0x5CA1AB13).U8(static_cast<std::uint8_t>(bx)).U8(static_cast<std::uint8_t>(by));
  return file.U8(static_cast<std::uint8_t>(bz)).U24(width).U24(height).U24(depth);
}

TEST(AstcReader, NamesBlockSizesAndViewsTheBlocks) {
  // 12 x 10 pixels in blocks of 6 x 5 make 2 x 2 blocks of 16 bytes.
  const FileBytes file = AstcFile(6, 5, 1, 12, 10, 1).Counting(4 * 16);
  const auto buffer = file.Buffer();
  const auto image = ImageFactory::Instance()->Create(buffer, file.Size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Format(), ImageFormat::ASTC);
  EXPECT_EQ(image->Type(), MipmapType::Surface);
  const auto pyramid = image->CreatePyramid(false);
  // A second call has to give the same pyramid, not an equal one: the pointers are compared.
  EXPECT_EQ(pyramid, image->CreatePyramid(false));
  EXPECT_EQ(pyramid->Format(), "ASTC_RGBA_6x5"_format);
  // The surface points just past the header in the caller's own buffer, so nothing was copied.
  EXPECT_EQ(pyramid->GetSurface(0)->Buffer(), buffer.get() + 16);
  EXPECT_FALSE(image->CreatePyramid(true));
  // The cut is made on a copy, which leaves 63 of the 64 block bytes.
  EXPECT_EQ(RefusalOf(FileBytes(file).Cut(1)), Refusal::Truncated);

  // Two slices of one 16-byte block each.
  const auto volume = Load(AstcFile(4, 4, 1, 4, 4, 2).Zeros(32));
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Type(), MipmapType::Volume);
  EXPECT_EQ(volume->CreatePyramid(false)->Depth(), 2u);

  // Blocks three pixels deep do not make a volume by themselves; a picture of depth 1 is still a
  // surface.
  const auto deep_blocks = Load(AstcFile(4, 4, 3, 4, 4, 1).Zeros(16));
  ASSERT_TRUE(deep_blocks);
  EXPECT_EQ(deep_blocks->Type(), MipmapType::Surface);
  EXPECT_EQ(deep_blocks->CreatePyramid(false)->Format(), "ASTC_RGBA_4x4x3"_format);

  // 24-bit sides.
  const auto wide = Load(AstcFile(4, 4, 1, 0x012345, 1, 1).Zeros((0x012345 + 3) / 4 * 16));
  ASSERT_TRUE(wide);
  // The three bytes of 0x012345 all differ, so reading them in another order would give another
  // width.
  EXPECT_EQ(wide->Width(), 74565u);
}

TEST(AstcReader, RefusesVolumesThatTheFileCannotHold) {
  // Each slice would get a view before the size was checked.
  EXPECT_EQ(RefusalOf(AstcFile(6, 6, 1, 1, 0x020100, 0xFB0403).Zeros(64)), Refusal::Truncated);
  // About 2^22 blocks along each side make 2^66 in all, more than 64 bits can count. The refusal
  // has to be the same as for a size that is merely too large.
  EXPECT_EQ(RefusalOf(AstcFile(4, 4, 4, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF).Zeros(64)), Refusal::Truncated);
}

TEST(AstcReader, RefusesBlockSizesWithoutAFormat) {
  // The 64 bytes that follow each header cover the two blocks that the narrowest of these sizes
  // needs, so a lack of data cannot be the reason for the refusal.
  const int refused[][3] = {{7, 7, 1}, {13, 4, 1}, {4, 4, 2}, {2, 4, 1}, {4, 4, 13}, {3, 4, 3}};
  for (const auto& block : refused) {
    EXPECT_EQ(RefusalOf(AstcFile(block[0], block[1], block[2], 4, 4, 1).Zeros(64)), Refusal::NotSupported)
        << block[0] << block[1] << block[2];
  }
}

TEST(AstcReader, MakesAVolumeOfNoSlicesForDepthZero) {
  // No slices need no bytes, so the header alone is a whole file.
  const auto image = Load(AstcFile(4, 4, 1, 4, 4, 0));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Type(), MipmapType::Volume);
  EXPECT_EQ(image->CreatePyramid(false)->GetBaseMipmap()->Type(), MipmapType::Volume);
}

TEST(AstcReader, ViewsTheBlocksOfAPictureOfNoPixelsOrRefusesIt) {
  // The size of a picture of no pixels still counts a row of blocks, which the file has to hold as any other.
  const auto image = Load(AstcFile(4, 4, 1, 0, 0, 1).Counting(16));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 0u);
  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  ASSERT_EQ(surface->Size(), 16u);
  // Byte 15 of the counting pattern shows that the surface views the file's block rather than a
  // blank one.
  EXPECT_EQ(surface->Buffer()[15], 15);
  // Found by a fuzz harness that measures the heap: 16 bytes that asked for a blank row of 16 MiB.
  for (const FileBytes& file :
       {AstcFile(4, 4, 1, 0, 0, 1), AstcFile(4, 4, 1, 0, 1 << 22, 1), AstcFile(4, 4, 1, 1 << 22, 0, 1)}) {
    EXPECT_EQ(RefusalOf(file), Refusal::Truncated);
  }
  // The magic is the reader's to check too.
  FileBytes wrong = FileBytes().U32(0x5CA1AB14).Text(AstcFile(4, 4, 1, 4, 4, 1).Counting(16).String().substr(4));
  // Only the first four bytes differ from a good file, so the refusal can come from nothing but
  // the magic.
  EXPECT_EQ(ImageASTC::Read(wrong.Buffer(), wrong.Size()).refusal, Refusal::Corrupt);
}

TEST(AstcReader, LoadsTheCorpus) {
  const auto corpus = testkit::Corpus("astc");
  if (!corpus) GTEST_SKIP() << "no astc corpus";
  for (const auto& entry : std::filesystem::directory_iterator(*corpus)) {
    if (entry.path().extension() != ".astc") continue;
    const std::string bytes = testkit::ReadFile(entry.path());
    const auto image = ImageFactory::Instance()->Create(bytes.data(), bytes.size());
    // The corpus marks files that must be refused by this prefix; every other .astc file has to
    // load.
    const bool malformed = entry.path().filename().string().starts_with("negative_");
    EXPECT_EQ(image == nullptr, malformed) << entry.path();
  }
}

/// A ramp down and across whose colours lie on one line, which ASTC keeps almost exactly. In colour and not opaque,
/// because the encoder writes fewer channels without the row padding that KTX wants.
std::shared_ptr<SurfaceData> Gradient(std::uint64_t width, std::uint64_t height) {
  fixtures::Bytes pixels;
  for (std::uint64_t y = 0; y < height; ++y) {
    for (std::uint64_t x = 0; x < width; ++x) {
      // In the 10 x 7 picture below only the last pixel passes 255: 20 * 9 + 15 * 6 = 270 is
      // stored as 14. The other channels are computed from the stored value, so that pixel stays
      // on the same line of colours.
      const auto ramp = static_cast<std::uint8_t>(20 * x + 15 * y);
      pixels.insert(pixels.end(),
                    {ramp, static_cast<std::uint8_t>(40 + ramp / 2), static_cast<std::uint8_t>(255 - ramp), 200});
    }
  }
  return fixtures::StoreOf("A8B8G8R8"_format, width, height, pixels);
}

TEST(AstcReader, AgreesWithTheReferenceEncoder) {
  const testkit::TempDir directory;
  // Neither side is a multiple of 4, so the 3 x 2 blocks include partly covered ones at the right
  // and bottom edges.
  const std::uint16_t width = 10;
  const std::uint16_t height = 7;
  const auto source = Gradient(width, height);

  // The encoder reads our KTX file, and writes its own reading of the blocks as one too.
  std::uint64_t size = 0;
  const auto input =
      Pyramid::Make(std::make_shared<Surface>(source), ImageOrigin::Top)->ToImage(ImageFormat::KTX, &size, 0);
  ASSERT_TRUE(input);
  const std::string input_path = directory.Write("input.ktx", std::string(input.get(), size));
  const std::string blocks = directory / "blocks.astc";
  const std::string decoded = directory / "decoded.ktx";
  // The order matters: the second command decodes the file that the first one writes.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"astcenc", "-cl", input_path, blocks, "4x4", "-thorough"},
        std::vector<std::string>{"astcenc", "-dl", blocks, decoded}}) {
    const testkit::Outcome outcome = testkit::Run({command});
    ASSERT_TRUE(outcome.Succeeded()) << outcome.errors;
  }

  const std::string file = testkit::ReadFile(blocks);
  const auto ours = ImageFactory::Instance()->Create(file.data(), file.size());
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours->Width(), width);
  EXPECT_EQ(ours->Height(), height);
  // This is our own decoding of the encoder's blocks, to be held against the encoder's decoding of
  // them.
  const auto pixels = ours->CreatePyramid(false)->GetSurface(0)->Data()->ConvertCopy("A8B8G8R8"_format);
  ASSERT_TRUE(pixels);

  const std::string reference = testkit::ReadFile(decoded);
  const auto theirs = ImageFactory::Instance()->Create(reference.data(), reference.size());
  ASSERT_TRUE(theirs);
  const auto their_pixels = theirs->CreatePyramid(false)->GetSurface(0)->Data();
  // The bytes are compared without a conversion, which only means something if both pictures have
  // the same format.
  EXPECT_EQ(their_pixels->Format(), "A8B8G8R8"_format);
  // Two decoders may round differently, so a difference of 1 is let pass.
  EXPECT_LE(fixtures::LargestDifference(fixtures::PixelsOf(pixels), fixtures::PixelsOf(their_pixels)), 1);
  // Had the encoder misread our file, its blocks would not show the picture.
  EXPECT_LE(fixtures::LargestDifference(fixtures::PixelsOf(their_pixels), fixtures::PixelsOf(source)), 12);
}

// ---------------------------------------------------------------------------------------------------------------
// PKM

FileBytes PkmFile(std::uint16_t type, std::uint16_t extended_width, std::uint16_t extended_height, std::uint16_t width,
                  std::uint16_t height, const std::string& version = "10") {
  // The header takes 16 bytes: 4 of magic, 2 of version and five big-endian fields of 2 bytes. The
  // extended sides are passed in rather than derived, so that a test can make them disagree with
  // the picture's.
  return FileBytes()
      .Text("PKM ")
      .Text(version)
      .U16Big(type)
      .U16Big(extended_width)
      .U16Big(extended_height)
      .U16Big(width)
      .U16Big(height);
}

TEST(PkmReader, ViewsOneLevelOfEtc1Blocks) {
  // A side of 5 extends to 8, which gives 2 x 2 blocks of 8 bytes.
  const auto image = Load(PkmFile(0, 8, 8, 5, 5).Counting(32));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Format(), ImageFormat::PKM);
  // The width reported is the picture's own, not the extended one.
  EXPECT_EQ(image->Width(), 5u);
  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  EXPECT_EQ(surface->Format(), "ETC1"_format);
  EXPECT_EQ(surface->Size(), 32u);
  // Block 3 covers bytes 24 to 31 of the counting pattern.
  EXPECT_EQ(BlockAt(surface, 3, 8), FileBytes().Counting(8, 24).String());

  struct Case {
    const char* name;
    Refusal reason;
    FileBytes file;
  };
  // Each file but the last departs in one respect from the good one above. An extended side may
  // exceed the real one by less than 4: 8 is accepted for 5, and 9 is not.
  const Case refused[] = {
      {"extended width 4 more", Refusal::Corrupt, PkmFile(0, 9, 8, 5, 5).Counting(32)},
      {"extended width below the width", Refusal::Corrupt, PkmFile(0, 4, 8, 5, 5).Counting(32)},
      {"mip levels", Refusal::NotSupported, PkmFile(1, 8, 8, 5, 5).Counting(32)},
      {"version", Refusal::NotSupported, PkmFile(0, 8, 8, 5, 5, "11").Counting(32)},
      {"a block short", Refusal::Truncated, PkmFile(0, 8, 8, 5, 5).Counting(31)},
      {"a header short", Refusal::Truncated, PkmFile(0, 8, 8, 5, 5).Cut(1)},
  };
  for (const Case& test : refused) EXPECT_EQ(RefusalOf(test.file), test.reason) << test.name;

  // A picture of no pixels views the block that its size counts, or is refused when the file does not hold it.
  const auto empty = Load(PkmFile(0, 0, 0, 0, 0).Counting(8));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->CreatePyramid(false)->GetSurface(0)->Buffer()[7], 7);
  EXPECT_EQ(RefusalOf(PkmFile(0, 0, 0, 0, 0)), Refusal::Truncated);
  // 0xFFFC is a multiple of 4, so the extended height is consistent and only the absent blocks are
  // left to refuse.
  EXPECT_EQ(RefusalOf(PkmFile(0, 0, 0xFFFC, 0, 0xFFFC)), Refusal::Truncated);
}

// ---------------------------------------------------------------------------------------------------------------
// CompBlks

constexpr std::uint32_t kGlEtc1 = 0x8D64;
constexpr std::uint32_t kGlPvrtc4Rgb = 0x8C00;
constexpr std::uint32_t kGlAlpha8 = 0x803C;

// Writes the 32-byte header alone: 8 bytes of magic, two 4-byte formats and eight 2-byte fields.
// Callers append vertices, triangles, colour and alpha, in that order.
FileBytes CompBlks(std::uint32_t color, std::uint32_t alpha, ImageCompBlksShape shape) {
  FileBytes file;
  file.Text("CompBlks").U32(color).U32(alpha);
  for (std::uint16_t field : {shape.width, shape.height, shape.realWidth, shape.realHeight, shape.borderX,
                              shape.borderY, shape.vertexNum, shape.triangleNum}) {
    file.U16(field);
  }
  return file;
}

TEST(CompBlksReader, ReadsTheContainer) {
  // The real size and two borders fill the size: 4 + 2 * 2 = 8 across and 2 + 2 * 1 = 4 down. One
  // vertex takes two 16-bit values and one triangle three; then come two colour blocks of 8 bytes
  // and 8 * 4 bytes of alpha.
  const FileBytes file = CompBlks(kGlEtc1, kGlAlpha8, {8, 4, 4, 2, 2, 1, 1, 1})
                             .U16(0xFFFF)
                             .U16(7)
                             .U16(1)
                             .U16(2)
                             .U16(3)
                             .Counting(16)
                             .Counting(32, 100);
  const auto buffer = file.Buffer();
  const auto image = ImageCompBlks::Create(buffer, file.Size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->BlockCountX(), 2u);
  EXPECT_EQ(image->BlockCountY(), 1u);
  // Vertex values are signed, so 0xFFFF reads as -1.
  EXPECT_EQ(image->GetVertexData()[0], -1);
  EXPECT_EQ(image->GetVertexData()[1], 7);
  EXPECT_EQ(image->GetTriangleData()[2], 3);
  // Header, vertex and triangle put the colour at byte 42, with no padding to align it.
  EXPECT_EQ(image->GetColorData(), buffer.get() + 32 + 4 + 6);
  EXPECT_EQ(image->GetAlphaSize(), 32u);
  EXPECT_TRUE(image->HasSeparateAlpha());
  EXPECT_EQ(image->CreatePyramid(false)->GetSurface(0)->Buffer(), buffer.get() + 42);
  const auto alpha = image->CreatePyramid(true)->GetSurface(0);
  EXPECT_EQ(alpha->Format(), "A8"_format);
  // Alpha counts up from 100, so its last byte is 100 + 31 = 131.
  EXPECT_EQ(alpha->Buffer()[31], static_cast<char>(131));

  // A copy keeps the bytes alive.
  const ImageCompBlks copy = *image;
  EXPECT_EQ(copy.GetColorData(), image->GetColorData());

  // Alpha in the colour's own format is a second set of blocks: 32 bytes of header and two blocks
  // of 8 make 48.
  const auto same = ImageCompBlks::Create(CompBlks(kGlEtc1, kGlEtc1, {4, 4, 4, 4, 0, 0, 0, 0}).Zeros(16).Buffer(), 48);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->AlphaPixelFormat(), same->ColorPixelFormat());
  EXPECT_EQ(same->GetAlphaSize(), same->GetColorSize());
}

TEST(CompBlksReader, RefusesInconsistentContainers) {
  struct Case {
    const char* name;
    Refusal reason;
    FileBytes file;
  };
  // The border case needs 4 + 2 * 3 = 10 pixels in a width of 8. The mesh case asks for 100
  // vertices of 4 bytes with only 16 bytes left, and the last file has 31 of the header's 32
  // bytes.
  const Case refused[] = {
      {"uncompressed colour", Refusal::NotSupported, CompBlks(0x1908, 0, {4, 4, 4, 4, 0, 0, 0, 0}).Counting(64)},
      {"alpha of another format", Refusal::NotSupported,
       CompBlks(kGlEtc1, 0x83F0, {4, 4, 4, 4, 0, 0, 0, 0}).Counting(16)},
      {"border too wide", Refusal::Corrupt, CompBlks(kGlEtc1, 0, {8, 4, 4, 4, 3, 0, 0, 0}).Counting(16)},
      {"not whole blocks", Refusal::Corrupt, CompBlks(kGlEtc1, 0, {6, 4, 4, 4, 0, 0, 0, 0}).Counting(16)},
      {"a byte short", Refusal::Truncated, CompBlks(kGlEtc1, 0, {8, 4, 4, 4, 2, 0, 0, 0}).Counting(15)},
      {"mesh past the end", Refusal::Truncated, CompBlks(kGlEtc1, 0, {4, 4, 4, 4, 0, 0, 100, 0}).Counting(16)},
      {"too short for a header", Refusal::Truncated, FileBytes().Text("CompBlks").Zeros(23)},
  };
  for (const Case& test : refused) EXPECT_EQ(RefusalOf(test.file), test.reason) << test.name;
  // The factory does not take it for a container at all, so the reader is asked directly.
  const FileBytes magic = FileBytes().Text("CompBlkz").Zeros(24).Counting(8);
  EXPECT_EQ(ImageCompBlks::Read(magic.Buffer(), magic.Size()).refusal, Refusal::Corrupt);
  // The blocks need 16 bytes; one byte more at the end does no harm.
  EXPECT_TRUE(Load(CompBlks(kGlEtc1, 0, {8, 4, 4, 4, 2, 0, 0, 0}).Counting(17)));
}

TEST(CompBlksReader, GivesAnEmptyContainerZeroedBlocks) {
  const auto image = ImageCompBlks::Create(CompBlks(kGlEtc1, 0, {}).Buffer(), 32);
  ASSERT_TRUE(image);
  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  // A picture of no pixels still has one ETC1 block, which the file does not hold, so it has to
  // read as zeros.
  EXPECT_EQ(std::string(surface->Buffer(), surface->Size()), std::string(8, '\0'));
  const auto pvrtc = ImageCompBlks::Create(CompBlks(kGlPvrtc4Rgb, 0, {}).Buffer(), 32);
  ASSERT_TRUE(pvrtc);
  EXPECT_EQ(pvrtc->CreatePyramid(false)->Width(), 8u);
  // The square for a side of 35848 would take 2 GiB.
  const auto long_side =
      ImageCompBlks::Create(CompBlks(kGlPvrtc4Rgb, kGlAlpha8, {35848, 0, 0, 0, 0, 0, 0, 0}).Buffer(), 32);
  ASSERT_TRUE(long_side);
  // 35848 pixels are 8962 blocks, and the next power of two is 16384, a side of 65536 pixels. The
  // container itself is accepted, since its header is consistent; the refusal comes only when a
  // pyramid is asked for.
  EXPECT_FALSE(long_side->CreatePyramid(false));
  EXPECT_FALSE(long_side->CreatePyramid(true));
}

TEST(CompBlksReader, ReadsTheOlderLayout) {
  // This header has three numbers after the magic, 20 bytes in all, followed by 6 x 5 blocks of 8
  // bytes.
  const auto image = Load(FileBytes().Text("CompBlks").U32(13).U32(30).U32(10).Zeros(8 * 6 * 5));
  ASSERT_TRUE(image);
  const auto* blocks = static_cast<const ImageCompBlks*>(image.get());
  // The sizes fit a border of one 8 x 4 block on each side, rounded up to whole blocks: 30 + 2 * 8
  // = 46 becomes 48, and 10 + 2 * 4 = 18 becomes 20.
  EXPECT_EQ(blocks->Width(), 48u);
  EXPECT_EQ(blocks->Height(), 20u);
  EXPECT_EQ(blocks->BorderX(), 8u);
  EXPECT_EQ(blocks->BorderY(), 4u);
  EXPECT_EQ(blocks->ColorPixelFormat(), "PVRTC_2bpp_RGBA"_format);
  EXPECT_EQ(RefusalOf(FileBytes().Text("CompBlks").U32(13).U32(30).U32(10).Zeros(8 * 6 * 5 - 1)), Refusal::Truncated);
  // Sixteen bytes end before the third number.
  EXPECT_FALSE(ImageCompBlks::CreateWithOldFormat(FileBytes().Text("CompBlks").U32(13).U32(30).Buffer(), 16));
}

TEST(CompBlksReader, TwiddlesPvrtcBlocksIntoASquare) {
  // 3 x 1 blocks of 4 x 4 pixels: block b holds eight bytes of value b.
  FileBytes file = CompBlks(kGlPvrtc4Rgb, kGlAlpha8, {12, 4, 12, 4, 0, 0, 0, 0});
  for (std::uint8_t block = 0; block < 3; ++block) file.Text(std::string(8, static_cast<char>(block)));
  // One alpha byte for each of the 12 x 4 pixels, in plain row order, so a value tells where it
  // came from: y * 12 + x.
  for (int alpha = 0; alpha < 48; ++alpha) file.U8(static_cast<std::uint8_t>(alpha));
  const auto image = ImageCompBlks::Create(file.Buffer(), file.Size());
  ASSERT_TRUE(image);

  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  // Three blocks across round up to four, and the single row grows to four as well, because the
  // result has to be a square.
  EXPECT_EQ(surface->Width(), 16u);
  EXPECT_EQ(surface->Height(), 16u);
  // Twiddled indices of a 4 x 4 square: (x, y) = (1, 0) is 2, (0, 1) is 1, (3, 0) is 10, (3, 3) is 15.
  struct Case {
    std::size_t index;
    char stored;
  };
  // Places past the source repeat its last column and row. Index 8 is (2, 0) and holds block 2;
  // index 10 is (3, 0) and repeats it; index 1 is (0, 1) and repeats block 0 from the row above.
  for (const Case& test : {Case{0, 0}, Case{2, 1}, Case{8, 2}, Case{1, 0}, Case{10, 2}, Case{11, 2}, Case{15, 2}}) {
    EXPECT_EQ(BlockAt(surface, test.index, 8), std::string(8, test.stored)) << test.index;
  }

  // Alpha repeats its last block column and row the same way: (13, 5) reads (9, 1).
  const auto alpha = image->CreatePyramid(true)->GetSurface(0);
  EXPECT_EQ(alpha->Width(), 16u);
  // Column 13 is the second of its block, as is column 9 in the last source block; row 5 maps to
  // row 1 likewise. The value is 21, found at a pitch of 16 instead of 12.
  EXPECT_EQ(alpha->Buffer()[5 * 16 + 13], 1 * 12 + 9);
  // (3, 2) lies inside the source and is not moved.
  EXPECT_EQ(alpha->Buffer()[2 * 16 + 3], 2 * 12 + 3);
}

TEST(CompBlksReader, RefusesASquareFarLargerThanItsBlocks) {
  // 16 KiB of blocks in one row of 8192 pixels would become a square of 32 MiB; 256 rows of them, 4 MiB, may.
  for (const auto& [rows, square] : {std::pair{1, false}, std::pair{256, true}}) {
    const auto height = static_cast<std::uint16_t>(4 * rows);
    FileBytes file = CompBlks(kGlPvrtc4Rgb, 0, {8192, height, 8192, height, 0, 0, 0, 0});
    // A row of 8192 pixels has 2048 blocks of 8 bytes.
    file.Zeros(std::size_t{2048} * 8 * rows);
    const auto image = ImageCompBlks::Create(file.Buffer(), file.Size());
    ASSERT_TRUE(image);
    // The square is 2048 times the size of the blocks in the first case and 8 times in the second.
    EXPECT_EQ(image->CreatePyramid(false) != nullptr, square) << rows;
  }
  // Found by fuzzing: a container of no rows asked for a square of 64 MiB.
  constexpr std::uint32_t kGlPvrtc2Rgba = 0x8C03;
  const FileBytes empty = CompBlks(kGlPvrtc2Rgba, 0, {8448, 0, 0, 0, 0, 0, 0, 0});
  const auto image = ImageCompBlks::Create(empty.Buffer(), empty.Size());
  ASSERT_TRUE(image);
  // Blocks of this format are 8 pixels wide, so 8448 pixels are 1056 blocks, which round up to
  // 2048.
  EXPECT_FALSE(image->CreatePyramid(false));
}

// The builder tests compare single blocks and bytes, so the content has to vary from place to
// place; a flat fill would hide a copy from the wrong position.
std::shared_ptr<Surface> SurfaceOf(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height) {
  return std::make_shared<Surface>(fixtures::Noise(format, width, height));
}

TEST(CompBlksBuilder, CopiesTheShapesBlocks) {
  const auto color = SurfaceOf("ETC1"_format, 12, 8);
  // The shape takes the first two blocks of a source of 3 x 2. It also claims three vertices and a
  // triangle, but no mesh is passed in, and the checks below expect none in the result.
  const ImageCompBlksShape shape{8, 4, 8, 4, 0, 0, 3, 1};
  const auto image = ImageCompBlks::Create(color, &shape);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->VertexNum(), 0u);
  EXPECT_EQ(image->GetVertexData(), nullptr);
  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  EXPECT_EQ(BlockAt(surface, 1, 8), BlockAt(color, 1, 8));

  const auto alpha = SurfaceOf("A8"_format, 12, 8);
  const auto with_alpha = ImageCompBlks::Create(color, alpha, &shape);
  ASSERT_TRUE(with_alpha);
  const auto alpha_plane = with_alpha->CreatePyramid(true)->GetSurface(0);
  // The same pixel (7, 1) is byte 15 in the result and byte 19 in the source, so alpha cannot be
  // copied as one run.
  EXPECT_EQ(alpha_plane->Buffer()[1 * 8 + 7], alpha->Buffer()[1 * 12 + 7]);

  // A twiddled source has to be a square of blocks, which is read in twiddled order.
  const auto square = SurfaceOf("PVRTC_4bpp_RGB"_format, 8, 8);
  const ImageCompBlksShape half{8, 4, 8, 4, 0, 0, 0, 0};
  const auto twiddled = ImageCompBlks::Create(square, &half);
  ASSERT_TRUE(twiddled);
  // The container keeps its blocks row by row: its second block is (1, 0), which the twiddled
  // square stores at index 2.
  EXPECT_EQ(std::string(twiddled->GetColorData() + 8, 8), BlockAt(square, 2, 8));
  // 16 x 8 pixels are 4 x 2 blocks, which is no square, though the shape would fit inside.
  EXPECT_FALSE(ImageCompBlks::Create(SurfaceOf("PVRTC_4bpp_RGB"_format, 16, 8), &half));
}

TEST(CompBlksBuilder, RefusesWhatItCannotHold) {
  const auto etc1 = SurfaceOf("ETC1"_format, 8, 8);
  const ImageCompBlksShape whole{8, 8, 8, 8, 0, 0, 0, 0};
  // A border of 1 on both sides of 8 real pixels would need a width of 10.
  const ImageCompBlksShape inconsistent{8, 8, 8, 8, 1, 0, 0, 0};
  const ImageCompBlksShape larger{12, 8, 8, 8, 0, 0, 0, 0};
  // A width of 6 cuts through a block.
  const ImageCompBlksShape partial{6, 8, 4, 8, 0, 0, 0, 0};
  EXPECT_FALSE(ImageCompBlks::Create(etc1, &inconsistent));
  EXPECT_FALSE(ImageCompBlks::Create(etc1, &larger));
  EXPECT_FALSE(ImageCompBlks::Create(etc1, &partial));
  EXPECT_FALSE(ImageCompBlks::Create(SurfaceOf("A8R8G8B8"_format, 8, 8), &whole));
  EXPECT_FALSE(ImageCompBlks::Create(etc1, SurfaceOf("L8"_format, 8, 8), &whole));
  // The alpha surface covers only half the height that the shape asks for.
  EXPECT_FALSE(ImageCompBlks::Create(etc1, SurfaceOf("A8"_format, 8, 4), &whole));
  // Alpha may be A8, or blocks in the colour's own format as here.
  EXPECT_TRUE(ImageCompBlks::Create(etc1, SurfaceOf("ETC1"_format, 8, 8), &whole));
}

}  // namespace
}  // namespace halvo::image
