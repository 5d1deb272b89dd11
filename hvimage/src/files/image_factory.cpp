/*
 * Recognises an image file by its bytes and passes it to the matching reader. GetFormat tries the
 * checks of kDetections in order, and the first that passes settles the format; ReadAs then finds
 * the reader in the same table. The Create overloads without an option go through Read and keep
 * only the image, while the one with an option serves PVR alone. A new format needs a check, a
 * reader and a row whose place suits the strength of its check.
 */
#include "hvimage/image_factory.h"

#include <cstring>
#include <string_view>

#include "bytes/bytes.h"
#include "format/file_codes.h"
#include "hvimage/image_astc.h"
#include "hvimage/image_bmp.h"
#include "hvimage/image_compblks.h"
#include "hvimage/image_dds.h"
#include "hvimage/image_exr.h"
#include "hvimage/image_gif.h"
#include "hvimage/image_hdr.h"
#include "hvimage/image_jpg.h"
#include "hvimage/image_ktx.h"
#include "hvimage/image_pkm.h"
#include "hvimage/image_png.h"
#include "hvimage/image_pvr.h"
#include "hvimage/image_tga.h"
#include "hvimage/image_webp.h"
#include "hvimage/surface_data.h"

namespace halvo::image {
namespace {

using namespace std::string_view_literals;

using Check = bool (ImageFactory::*)(const char*, std::size_t) const;
using Reader = ImageRead (*)(std::shared_ptr<char>, std::size_t);

// One row per format. ReadAs stops at the first row with the wanted format, so the reader of a
// second row for it would never run.
struct Detection {
  Check check;
  ImageFormat format;
  Reader reader;
};

ImageRead ReadCompBlks(std::shared_ptr<char> buffer, std::size_t size) {
  return ImageCompBlks::Read(std::move(buffer), size);
}

/// The order matters: the tests of TGA and of the formats after it are weak, so the strong ones go first.
const Detection kDetections[] = {
    {&ImageFactory::CheckPNG, ImageFormat::PNG, &ImagePNG::Read},
    {&ImageFactory::CheckTGA, ImageFormat::TGA, &ImageTGA::Read},
    {&ImageFactory::CheckBMP, ImageFormat::BMP, &ImageBMP::Read},
    {&ImageFactory::CheckJPG, ImageFormat::JPG, &ImageJPG::Read},
    {&ImageFactory::CheckDDS, ImageFormat::DDS, &ImageDDS::Read},
    {&ImageFactory::CheckKTX, ImageFormat::KTX, &ImageKTX::Read},
    {&ImageFactory::CheckPVR, ImageFormat::PVR, static_cast<Reader>(&ImagePVR::Read)},
    {&ImageFactory::CheckPKM, ImageFormat::PKM, &ImagePKM::Read},
    {&ImageFactory::CheckGIF, ImageFormat::GIF, &ImageGIF::Read},
    {&ImageFactory::CheckASTC, ImageFormat::ASTC, &ImageASTC::Read},
    {&ImageFactory::CheckCompBlks, ImageFormat::COMPBLKS, &ReadCompBlks},
    {&ImageFactory::CheckWebP, ImageFormat::WEBP, &ImageWEBP::Read},
    {&ImageFactory::CheckEXR, ImageFormat::EXR, &ImageEXR::Read},
    {&ImageFactory::CheckHDR, ImageFormat::HDR, &ImageHDR::Read},
};

constexpr auto kPngSignature = "\x89PNG\r\n\x1a\n"sv;
// The sv suffix takes the length from the literal, so the closing zero byte counts and the footer
// is 18 bytes long.
constexpr auto kTgaFooter = "TRUEVISION-XFILE.\0"sv;
constexpr auto kKtxIdentifier = "\xabKTX 11\xbb\r\n\x1a\n"sv;
constexpr std::uint32_t kPvr3Version = 0x03525650;
constexpr std::uint32_t kPvr2Magic = 0x21525650;  // "PVR!"
constexpr std::uint8_t kPvr2HeaderSize = 52;
constexpr std::uint32_t kAstcMagic = 0x5CA1AB13;
constexpr std::size_t kHdrMinimumSize = 16;

/// Whether `size` bytes hold `expected` at `offset`.
bool Holds(const char* data, std::size_t size, std::size_t offset, std::string_view expected) {
  // The offset is tested first so that size - offset cannot wrap. For 3 bytes and offset 8 the
  // first test already fails, which is why callers may ask about files of any length.
  return offset <= size && expected.size() <= size - offset &&
         std::memcmp(data + offset, expected.data(), expected.size()) == 0;
}

// UNKNOWN has no row, so an unrecognised file runs through the loop and ends as NotSupported.
ImageRead ReadAs(const std::shared_ptr<char>& buffer, std::size_t size, ImageFormat format) {
  for (const Detection& detection : kDetections) {
    if (detection.format == format) return detection.reader(buffer, size);
  }
  return Refusal::NotSupported;
}

}  // namespace

ImageFactory* ImageFactory::Instance() {
  static ImageFactory factory;
  return &factory;
}

// Copies the bytes, so the result does not depend on the caller's memory. An empty input skips
// memcpy, whose pointers must be valid even for zero bytes; no check passes for it, and it ends as
// UNKNOWN.
std::shared_ptr<Image> ImageFactory::Create(const char* data, std::size_t size) {
  std::shared_ptr<char> copy(new char[size], array_deleter<char>());
  if (size != 0) std::memcpy(copy.get(), data, size);
  return Create(std::move(copy), size);
}

// Drops the reason for a refusal; call Read to learn it.
std::shared_ptr<Image> ImageFactory::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageFactory::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return ReadAs(buffer, size, GetFormat(buffer.get(), size));
}

std::shared_ptr<Image> ImageFactory::Create(std::shared_ptr<char> buffer, std::size_t size,
                                            const ImageCreateOption& option) {
  // A file of another format gives Null even when the factory could read it without the option.
  if (GetFormat(buffer.get(), size) != ImageFormat::PVR) return Image::Null;
  return ImagePVR::Create(std::move(buffer), size, option);
}

// The null test here is what lets the checks read from data without one of their own.
ImageFormat ImageFactory::GetFormat(const char* data, std::size_t size) const {
  if (data == nullptr) return ImageFormat::UNKNOWN;
  for (const Detection& detection : kDetections) {
    if ((this->*detection.check)(data, size)) return detection.format;
  }
  return ImageFormat::UNKNOWN;
}

bool ImageFactory::CheckPNG(const char* data, std::size_t size) const { return Holds(data, size, 0, kPngSignature); }

// The size test guards three things: the bytes at 2 and 16, and the subtraction of the 18-byte
// footer, which would wrap for a shorter file. A footer at the very end is enough by itself.
// Without it the header has to look plausible: type 10 with 24 bits passes, type 10 with 15 bits
// does not.
bool ImageFactory::CheckTGA(const char* data, std::size_t size) const {
  constexpr std::size_t kHeaderSize = 18;
  if (size < kHeaderSize) return false;
  if (Holds(data, size, size - kTgaFooter.size(), kTgaFooter)) return true;
  const auto image_type = static_cast<std::int8_t>(data[2]);
  const auto pixel_depth = static_cast<std::uint8_t>(data[16]);
  const bool known_type = (image_type >= 1 && image_type <= 3) || (image_type >= 9 && image_type <= 11);
  const bool known_depth = pixel_depth == 8 || pixel_depth == 16 || pixel_depth == 24 || pixel_depth == 32;
  return known_type && known_depth;
}

bool ImageFactory::CheckBMP(const char* data, std::size_t size) const { return Holds(data, size, 0, "BM"); }

// Both the opening and the closing marker are required, so a file with extra bytes after the
// closing one is not recognised. Four bytes are the least that hold both without overlap.
bool ImageFactory::CheckJPG(const char* data, std::size_t size) const {
  return size >= 4 && Holds(data, size, 0, "\xff\xd8") && Holds(data, size, size - 2, "\xff\xd9");
}

bool ImageFactory::CheckDDS(const char* data, std::size_t size) const { return Holds(data, size, 0, "DDS "); }

bool ImageFactory::CheckKTX(const char* data, std::size_t size) const { return Holds(data, size, 0, kKtxIdentifier); }

// The file must be longer than 52 bytes, which also keeps the load of bytes 44 to 47 inside it. A
// first byte of 52 marks the older header, and then only the magic at 44 counts; the newer version
// word is not tried.
bool ImageFactory::CheckPVR(const char* data, std::size_t size) const {
  if (size <= kPvr2HeaderSize) return false;
  if (static_cast<std::uint8_t>(data[0]) == kPvr2HeaderSize) return bytes::Load<std::uint32_t>(data + 44) == kPvr2Magic;
  return bytes::Load<std::uint32_t>(data) == kPvr3Version;
}

bool ImageFactory::CheckPKM(const char* data, std::size_t size) const { return Holds(data, size, 0, "PKM"); }

bool ImageFactory::CheckGIF(const char* data, std::size_t size) const {
  return size >= 4 && Holds(data, size, 0, "GIF");
}

// The size is tested before the load, which reads four bytes whatever the length.
bool ImageFactory::CheckASTC(const char* data, std::size_t size) const {
  return size >= 4 && bytes::Load<std::uint32_t>(data) == kAstcMagic;
}

bool ImageFactory::CheckCompBlks(const char* data, std::size_t size) const { return Holds(data, size, 0, "CompBlks"); }

// Bytes 4 to 7, between the two tags, are not looked at. Other RIFF files fail on the second tag.
bool ImageFactory::CheckWebP(const char* data, std::size_t size) const {
  return size >= 12 && Holds(data, size, 0, "RIFF") && Holds(data, size, 8, "WEBP");
}

bool ImageFactory::CheckEXR(const char* data, std::size_t size) const {
  return Holds(data, size, 0, "\x76\x2f\x31\x01");
}

// The newline is part of each signature, so a longer word that merely starts the same way does not
// match.
bool ImageFactory::CheckHDR(const char* data, std::size_t size) const {
  if (size < kHdrMinimumSize) return false;
  return Holds(data, size, 0, "#?RADIANCE\n") || Holds(data, size, 0, "#?RGBE\n") ||
         Holds(data, size, 0, "#?AUTOPANO\n");
}

PixelFormatDescriptor ImageFactory::DefaultPixelFormat() const { return kDefaultPixelFormat; }

const std::string& ImageFactory::FormatToString(ImageFormat format) { return ImageFormatName(format); }

}  // namespace halvo::image
