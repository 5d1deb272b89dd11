/*
 * Reads a PKM file that holds one ETC1 picture into an image with a single level. Read checks the
 * buffer, has ReadHeader match the magic, version and fields, and compares the sides before
 * LevelCursor takes the blocks that follow the header. Create runs the same path and passes on
 * only the image, without the reason for a refusal.
 */
#include "hvimage/image_pkm.h"

#include "bytes/reader.h"
#include "files/file_format.h"
#include "files/outcome.h"
#include "files/texture_levels.h"

namespace halvo::image {
namespace {

// The magic "PKM " takes 4 bytes, the version 2 and the five 16-bit fields 10, which makes 16.
constexpr std::size_t kHeaderSize = 16;
constexpr std::uint16_t kEtc1WithoutLevels = 0;
/// The extended sides round the sides up to whole blocks.
constexpr std::uint32_t kBlockSide = 4;

struct Header {
  std::uint16_t data_type, extended_width, extended_height, width, height;
};

/// Version "20" files (ETC2) are not read.
Outcome<Header> ReadHeader(bytes::View file) {
  bytes::Reader in(file);
  if (!in.Match("PKM ")) return Refusal::Corrupt;
  if (!in.Match("10")) return Refusal::NotSupported;
  Header header{};
  // The list follows the order of the fields in the file, so reordering it would swap their
  // values.
  for (std::uint16_t* field :
       {&header.data_type, &header.extended_width, &header.extended_height, &header.width, &header.height}) {
    const auto value = in.ReadBig<std::uint16_t>();
    if (!value) return Refusal::Truncated;
    *field = *value;
  }
  return header;
}

// For a side of 5, an extended side of 8 passes while 4 and 9 do not. The 32-bit parameters keep
// 65535 + 4 from wrapping.
bool Rounds(std::uint32_t extended, std::uint32_t side) { return extended >= side && extended < side + kBlockSide; }

}  // namespace

std::shared_ptr<Image> ImagePKM::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImagePKM::Read(std::shared_ptr<char> buffer, std::size_t size) {
  if (!buffer) return Refusal::Truncated;
  const auto header = ReadHeader(bytes::AsBytes(buffer.get(), size));
  if (!header) return header.Reason();
  if (header->data_type != kEtc1WithoutLevels) return Refusal::NotSupported;
  if (!Rounds(header->extended_width, header->width) || !Rounds(header->extended_height, header->height)) {
    return Refusal::Corrupt;
  }

  const PixelFormatDescriptor format = CompressedDescriptor(CompressFormat::ETC1);
  // Also a picture of no pixels views the blocks that its size counts, which the file has to hold.
  auto store = LevelCursor(buffer, size, kHeaderSize).TakeStore(format, header->width, header->height, kPackedRows);
  if (!store) return Refusal::Truncated;

  const Description description{header->width, header->height, 1, false, format, MipmapType::Surface};
  auto pyramid = Pyramid::Make(std::make_shared<Surface>(std::move(store)), ImageOrigin::Top);
  return std::shared_ptr<Image>(new ImagePKM(description, std::move(pyramid)));
}

namespace {

bool IsPkmFile(const char* data, std::size_t size) { return Holds(data, size, 0, "PKM"); }

}  // namespace

// clang-format off
constinit const FileFormat kPkmFile = {
    ImageFormat::PKM, "PKM", &IsPkmFile, &ImagePKM::Read, nullptr, nullptr};
// clang-format on

}  // namespace halvo::image
