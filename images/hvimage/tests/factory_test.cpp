/*
 * Checks the way from raw bytes to an image and from surfaces back to a file. The factory first
 * picks a format by the bytes, then the reader of that format makes an image or gives a reason for
 * refusing, and the image yields surfaces through a pyramid. The `ToImage` tests go the other way,
 * and pin down when a chain may be written as its first surface alone and when it must fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "file_bytes.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_ktx.h"
#include "hvimage/pyramid.h"
#include "hvimage/surface_array.h"
#include "pixels.h"

namespace halvo::image {
namespace {

using fixtures::FileBytes;
using namespace std::string_literals;

// Fills up to exactly `size` bytes with 0x7f. A longer start would be cut, so `size` must cover
// it.
std::string Padded(std::string start, std::size_t size) {
  start.resize(size, '\x7f');
  return start;
}

ImageFormat FormatOf(const std::string& bytes) {
  return ImageFactory::Instance()->GetFormat(bytes.data(), bytes.size());
}

TEST(ImageFactory, RecognisesFormatsByTheirBytes) {
  // The signature ends in a zero byte that belongs to it, 18 bytes in all, and has to be added by
  // hand.
  const std::string tga_footer = "TRUEVISION-XFILE."s + '\0';
  // 44 + 4 + 5 = 53 bytes: the first byte is 0x34, or 52, the size of the header, "PVR!" stands at
  // offset 44, and one byte follows the header.
  const std::string pvr2 = Padded("\x34", 44) + "PVR!" + Padded("", 5);
  struct Case {
    const char* name;
    std::string bytes;
    ImageFormat format;
  };
  // Literals with zero bytes inside need the `s` suffix, since a plain literal would end at the
  // first zero. The TGA rows put the depth at offset 16: 3 bytes, 13 of filler, then 0x20, which
  // passes, or 0x0f, which does not. The rows that fit two formats fix the order of the tests: PNG
  // before the TGA footer, that footer before GIF, and the TGA header before BMP.
  const Case cases[] = {
      {"empty", "", ImageFormat::UNKNOWN},
      {"one byte", "B", ImageFormat::UNKNOWN},
      {"PNG", Padded("\x89PNG\r\n\x1a\n", 8), ImageFormat::PNG},
      {"BMP", "BM", ImageFormat::BMP},
      {"JPEG", "\xff\xd8\x00\xff\xd9"s, ImageFormat::JPG},
      {"JPEG without its end", Padded("\xff\xd8", 8), ImageFormat::UNKNOWN},
      {"DDS", "DDS ", ImageFormat::DDS},
      {"KTX", "\xabKTX 11\xbb\r\n\x1a\n", ImageFormat::KTX},
      {"PVR 3 of 53 bytes", Padded("PVR\x03", 53), ImageFormat::PVR},
      {"PVR 3 of 52 bytes", Padded("PVR\x03", 52), ImageFormat::UNKNOWN},
      {"PVR 2", pvr2, ImageFormat::PVR},
      {"52 first without PVR!", Padded("\x34VR\x03", 60), ImageFormat::UNKNOWN},
      {"PKM", "PKM", ImageFormat::PKM},
      {"GIF", "GIF8", ImageFormat::GIF},
      {"GIF too short", "GIF", ImageFormat::UNKNOWN},
      {"ASTC", "\x13\xab\xa1\x5c", ImageFormat::ASTC},
      {"CompBlks", "CompBlks", ImageFormat::COMPBLKS},
      {"WebP", "RIFF\x10\x00\x00\x00WEBP"s, ImageFormat::WEBP},
      {"OpenEXR", "\x76\x2f\x31\x01", ImageFormat::EXR},
      {"Radiance of 16 bytes", Padded("#?RADIANCE\n", 16), ImageFormat::HDR},
      {"Radiance of 15 bytes", Padded("#?RADIANCE\n", 15), ImageFormat::UNKNOWN},
      {"RGBE", Padded("#?RGBE\n", 16), ImageFormat::HDR},
      {"TGA by its footer", "GIF8" + Padded("", 20) + tga_footer, ImageFormat::TGA},
      {"PNG before the footer", Padded("\x89PNG\r\n\x1a\n", 20) + tga_footer, ImageFormat::PNG},
      {"TGA by its header", "\0\0\x02"s + Padded("", 13) + "\x20" + "\0"s, ImageFormat::TGA},
      {"TGA header of another depth", "\0\0\x02"s + Padded("", 13) + "\x0f" + "\0"s, ImageFormat::UNKNOWN},
      // Bytes that pass two tests get the format of the earlier one.
      {"BMP that looks like TGA", "BM\x02"s + Padded("", 13) + "\x08" + "\0"s, ImageFormat::TGA},
  };
  for (const Case& test : cases) EXPECT_EQ(FormatOf(test.bytes), test.format) << test.name;
}

TEST(ImageFactory, NamesFormats) {
  // Every number, in order, with its name.
  const char* const names[] = {"UNKNOWN", "BMP", "JPG", "PNG", "TGA", "GIF",  "WEBP",    "EXR",
                               "HDR",     "DDS", "KTX", "PKM", "PVR", "ASTC", "COMPBLKS"};
  for (int value = 0; value < static_cast<int>(std::size(names)); ++value) {
    EXPECT_EQ(ImageFactory::FormatToString(static_cast<ImageFormat>(value)), names[value]);
  }
  // 15 is the first number past the names above. A new format moves this limit, so the list and
  // this number must change together.
  EXPECT_THROW(ImageFactory::FormatToString(static_cast<ImageFormat>(15)), std::out_of_range);
  EXPECT_EQ(ImageFactory::Instance()->DefaultPixelFormat(), "A8R8G8B8"_format);
}

/// A 4 x 4 PKM file of one ETC1 block.
FileBytes OneBlockPkm() {
  // Six bytes of text and five big-endian fields make the 16-byte header: the type, the size
  // rounded up to blocks, and the real size. The block's bytes are 0 to 7, so each tells its own
  // position.
  return FileBytes().Text("PKM 10").U16Big(0).U16Big(4).U16Big(4).U16Big(4).U16Big(4).Counting(8);
}

TEST(ImageFactory, CopiesTheCallersBytes) {
  std::string bytes = OneBlockPkm().String();
  const std::shared_ptr<Image> image = ImageFactory::Instance()->Create(bytes.data(), bytes.size());
  ASSERT_TRUE(image);
  // The overwriting comes after `Create` but before any surface is asked for. An image that still
  // pointed at the caller's memory would show 0x55 below instead of 7.
  std::memset(bytes.data(), 0x55, bytes.size());
  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  EXPECT_EQ(surface->Buffer()[7], 7);
  // Makes sure that the caller's bytes really did change, without which the check above would
  // prove nothing.
  EXPECT_EQ(bytes[0], 0x55);
}

TEST(ImageFactory, PassesOnTheReadersReason) {
  const FileBytes pkm = OneBlockPkm();
  const ImageRead read = ImageFactory::Instance()->Read(pkm.Buffer(), pkm.Size());
  EXPECT_TRUE(read.image);
  EXPECT_EQ(read.refusal, Refusal::None);
  // `Cut` changes its object, so it works on a copy. 23 of 24 bytes remain: a whole header and 7
  // of the block's 8 bytes.
  EXPECT_EQ(fixtures::RefusalOf(FileBytes(pkm).Cut(1)), Refusal::Truncated);
  EXPECT_EQ(fixtures::RefusalOf(FileBytes().Text("nothing known")), Refusal::NotSupported);
  // A null buffer of size 0 is refused like unknown bytes.
  EXPECT_EQ(ImageFactory::Instance()->Read(std::shared_ptr<char>(), 0).refusal, Refusal::NotSupported);
  EXPECT_STREQ(ToString(Refusal::TooLarge), "too large");
}

TEST(ImageFactory, HandsOptionsOnlyToPvr) {
  const FileBytes pkm = OneBlockPkm();
  ImageCreateOption option;
  option.endMipLevel = 1;
  EXPECT_TRUE(ImageFactory::Instance()->Create(pkm.Buffer(), pkm.Size()));
  // The same bytes load without an option, so the option alone makes this fail: it is refused for
  // a PKM file, not ignored.
  EXPECT_FALSE(ImageFactory::Instance()->Create(pkm.Buffer(), pkm.Size(), option));
  EXPECT_FALSE(ImageFactory::Instance()->Create(std::shared_ptr<char>(), 0));
}

TEST(ToImage, GivesNothingForFormatsWithoutAStoreWriter) {
  const auto store = fixtures::Noise("A8R8G8B8"_format, 4, 4);
  // 99 is a marker: a format without a writer must leave the caller's size as it was.
  std::uint64_t size = 99;
  for (ImageFormat format : {ImageFormat::KTX, ImageFormat::PVR, ImageFormat::PKM, ImageFormat::ASTC,
                             ImageFormat::COMPBLKS, ImageFormat::UNKNOWN}) {
    EXPECT_FALSE(store->ToImage(format, &size, 0)) << ImageFactory::FormatToString(format);
  }
  EXPECT_EQ(size, 99u);
}

TEST(ToImage, WritesChainsAndFallsBackToTheFirstSurface) {
  const auto surface = std::make_shared<Surface>(fixtures::Noise("A8R8G8B8"_format, 4, 4));
  const auto pyramid = Pyramid::Make(surface, ImageOrigin::Top);
  std::uint64_t size = 0;
  const auto ktx = pyramid->ToImage(ImageFormat::KTX, &size, 0);
  ASSERT_TRUE(ktx);
  // A header of 64 bytes, the 4-byte size of the level, and 4 x 4 pixels of 4 bytes.
  EXPECT_EQ(size, 64u + 4 + 64);

  // DDS has a writer of single stores too, which a chain falls back to.
  std::uint64_t chain_size = 0;
  std::uint64_t store_size = 0;
  const auto chain = pyramid->ToImage(ImageFormat::DDS, &chain_size, 0);
  const auto store = surface->ToImage(ImageFormat::DDS, &store_size, 0);
  ASSERT_TRUE(chain && store);
  // Built with an explicit size, because the files contain zero bytes at which a plain C string
  // would end.
  EXPECT_EQ(std::string(chain.get(), chain_size), std::string(store.get(), store_size));
  // A pyramid without mipmaps has no first surface to fall back to, and must give null.
  EXPECT_FALSE(
      Pyramid::Make(std::vector<std::shared_ptr<Mipmap>>{}, ImageOrigin::Top)->ToImage(ImageFormat::DDS, &size, 0));
}

TEST(ToImage, FailsForChainsThatItsWriterCannotWhollyWrite) {
  // Arrays of formats without a DXGI code: the first element alone is no file of the array.
  for (const PixelFormatDescriptor format : {"R8G8B8"_format, "B8G8R8"_format, "A4R4G4B4"_format}) {
    // Two elements, so that writing only the first would lose data and still look like success.
    // The fallback of the test above must not apply here.
    const auto array =
        std::make_shared<SurfaceArray>(std::vector{std::make_shared<Surface>(fixtures::Noise(format, 4, 4)),
                                                   std::make_shared<Surface>(fixtures::Noise(format, 4, 4))});
    std::uint64_t size = 0;
    EXPECT_FALSE(Pyramid::Make(array, ImageOrigin::Top)->ToImage(ImageFormat::DDS, &size, 0)) << ToString(format);
    EXPECT_EQ(size, 0u);
  }
}

}  // namespace
}  // namespace halvo::image
