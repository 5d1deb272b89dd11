/*
 * Reads KTX 11 texture files into an image and writes pyramids back out as such files. Reading
 * goes through the fixed header, the key/value data and then the mip levels, with one cursor
 * moving over the shared buffer; two private keys may add a separate alpha plane. Writing makes
 * two passes over the levels, the first to check them and add up the size, the second to copy, and
 * both must use the same size and padding arithmetic.
 */
#include "hvimage/image_ktx.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "files/file_format.h"
#include "files/outcome.h"
#include "files/texture_levels.h"
#include "hvimage/format_codes.h"
#include "hvimage/format_literal.h"
#include "hvimage/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::image {
namespace {

using namespace std::string_view_literals;

constexpr auto kIdentifier = "\xabKTX 11\xbb\r\n\x1a\n"sv;
// Stored in the writer's byte order, so a file from a machine of the opposite order shows
// 0x01020304 here and Read refuses it.
constexpr std::uint32_t kEndianness = 0x04030201;
constexpr std::uint32_t kCubeFaces = 6;
/// Uncompressed rows are padded to four bytes.
constexpr unsigned kKtxRows = kFourByteRows;

// Copied to and from the file as raw bytes, so field order and size are the file layout: 12
// identifier bytes and 13 fields of 4 make 64.
struct Header {
  std::array<char, 12> identifier;
  std::uint32_t endianness, gl_type, gl_type_size, gl_format, gl_internal_format, gl_base_internal_format;
  std::uint32_t pixel_width, pixel_height, pixel_depth, array_elements, faces, mip_levels, key_value_bytes;
};
static_assert(sizeof(Header) == 64);

/// What the keys say.
struct Keys {
  bool bottom_up = false;
  std::optional<std::uint32_t> alpha_pitch;
  std::optional<bytes::View> alpha_bytes;   ///< "AlChann": A8 rows.
  std::optional<bytes::View> alpha_blocks;  ///< "AlChanl": ETC1 blocks.
};

// The outer remainder turns 4 into 0 for sizes that already fit: 5 gives 3, 8 gives 0.
std::uint64_t PaddingToFour(std::uint64_t size) { return (4 - size % 4) % 4; }

/// The entries must lie within the key/value data, and that within the file.
Outcome<Keys> ReadKeys(bytes::View file, std::uint32_t key_value_bytes) {
  bytes::Reader whole(file);
  if (!whole.Seek(sizeof(Header))) return Refusal::Truncated;
  const auto data = whole.Take(key_value_bytes);
  if (!data) return Refusal::Truncated;

  Keys keys;
  bytes::Reader in(*data);
  while (!in.AtEnd()) {
    const auto entry_size = in.Read<std::uint32_t>();
    const auto entry = entry_size ? in.Take(*entry_size) : std::nullopt;
    // The padding is cut to what remains, so the last entry may end without it. An entry of 5
    // bytes is followed by up to 3 bytes of padding.
    if (!entry || !in.Skip(std::min<std::uint64_t>(PaddingToFour(*entry_size), in.Remaining()))) {
      return Refusal::Corrupt;
    }

    const std::string_view text = bytes::AsText(*entry);
    const std::size_t end_of_key = text.find('\0');
    // An entry without a terminating zero has no key to match; it is passed over and does not fail
    // the file.
    if (end_of_key == std::string_view::npos) continue;
    const std::string_view key = text.substr(0, end_of_key);
    const bytes::View value = entry->subspan(end_of_key + 1);
    // The first spelling is the standard one; the second is what older files of ours carry.
    if (key == "KTXorientation" || key == "KTXOrientation") {
      keys.bottom_up = bytes::AsText(value).find("T=u") != std::string_view::npos;
    } else if (key == "AlPitch" && value.size() >= sizeof(std::uint32_t)) {
      keys.alpha_pitch = bytes::Load<std::uint32_t>(value.data());
    } else if (key == "AlChann") {
      keys.alpha_bytes = value;
    } else if (key == "AlChanl") {
      keys.alpha_blocks = value;
    }
  }
  return keys;
}

/// A view of the alpha plane inside its value; nothing when the value cannot hold the plane.
std::optional<std::shared_ptr<Pyramid>> AlphaOf(const std::shared_ptr<char>& buffer, const Keys& keys,
                                                const Header& header) {
  PixelFormatDescriptor format = kNoFormat;
  std::optional<bytes::View> value;
  unsigned alignment = kPackedRows;
  // ETC1 blocks win when both kinds are present. A8 rows count only with a nonzero pitch; without
  // one the file is treated as having no alpha, which is not an error.
  if (keys.alpha_blocks) {
    format = CompressedDescriptor(CompressFormat::ETC1);
    value = keys.alpha_blocks;
  } else if (keys.alpha_bytes && keys.alpha_pitch.value_or(0) != 0) {
    format = "A8"_format;
    value = keys.alpha_bytes;
    // The trailing zero bits give the exponent of the largest power of two that divides the pitch:
    // 64 gives 6, 100 gives 2. A pitch of 0 has been ruled out above, as it would give 32.
    alignment = static_cast<unsigned>(std::countr_zero(*keys.alpha_pitch));
  } else {
    return Pyramid::Null;
  }
  // Cursor positions count from the start of the buffer, so the value's address becomes an offset.
  // The buffer must therefore be the one ReadKeys looked at. Ending the cursor at the end of the
  // value keeps the plane from running into the data behind it.
  const auto start = static_cast<std::uint64_t>(reinterpret_cast<const char*>(value->data()) - buffer.get());
  auto store = LevelCursor(buffer, start + value->size(), start)
                   .TakeSurface(format, header.pixel_width, std::max<std::uint32_t>(1, header.pixel_height), alignment);
  if (!store) return std::nullopt;
  return Pyramid::Make(std::move(store), ImageOrigin::Top);
}

// Six faces make a cube whatever the depth, and any other face count falls through to the depth
// test. Six faces with 3 array elements give CubeArray; a depth of 4 with 3 elements is refused.
// The caller has already raised zero counts to 1.
Outcome<MipmapType> TypeOf(const Header& header, std::uint64_t depth, std::uint64_t array_elements) {
  MipmapType type = header.faces == kCubeFaces ? MipmapType::Cube
                    : depth > 1                ? MipmapType::Volume
                                               : MipmapType::Surface;
  if (array_elements <= 1) return type;
  if (type == MipmapType::Volume) {
    log::LogError(LogChannel, "Unknown texture array type %d", 1);
    return Refusal::NotSupported;
  }
  return type == MipmapType::Cube ? MipmapType::CubeArray : MipmapType::SurfaceArray;
}

constexpr std::uint32_t kGlRgb = 0x1907;

/// The pixels' format. Four bytes whose base format has no alpha keep their fourth byte as padding.
PixelFormatDescriptor FormatOf(const Header& header) {
  // A zero gl_format marks compressed data, whose format is told by the internal format alone.
  if (header.gl_format == 0) return FromGLCompressedFormat(header.gl_internal_format);
  const PixelFormatDescriptor format = FromGLFormat(header.gl_format, header.gl_type);
  if (header.gl_base_internal_format == kGlRgb) {
    if (format == "A8R8G8B8"_format) return "X8R8G8B8"_format;
    if (format == "A8B8G8R8"_format) return "X8B8G8R8"_format;
  }
  return format;
}

// The defaults are what a compressed format keeps: type 0, type size 1 and format 0, the last
// being how FormatOf recognises compression.
struct GlCodes {
  std::uint32_t type = 0, type_size = 1, format = 0, internal_format = 0, base_internal_format = 0;
};

// Gives nothing for a format that cannot be parsed or has no GL code, and ToImageKTX then writes
// no file.
std::optional<GlCodes> GlCodesOf(PixelFormatDescriptor format) {
  PixelFormatMeta meta;
  if (!ParseFormat(format, &meta)) return std::nullopt;
  GlCodes codes;
  if (meta.compressed) {
    codes.internal_format = codes.base_internal_format = ToGLCompressedFormat(format);
    if (codes.internal_format == 0) {
      log::LogError(LogChannel, "Compressed pixel Format %s is not supported by ktx container.",
                    ToString(format).c_str());
      return std::nullopt;
    }
    return codes;
  }
  if (!ToGLFormat(format, codes.format, codes.type)) {
    log::LogError(LogChannel, "Uncompressed pixel Format %s is not supported by ktx container.",
                  ToString(format).c_str());
    return std::nullopt;
  }
  codes.internal_format = codes.base_internal_format = codes.format;
  // Padding is no alpha, which the base format says.
  if (SetSRGB(format, false) == "X8R8G8B8"_format) codes.internal_format = codes.base_internal_format = kGlRgb;
  std::uint64_t bits = 0;
  bool whole_bytes = true;
  for (const ComponentMeta& component : meta.components) {
    bits += component.bits;
    whole_bytes = whole_bytes && component.bits % 8 == 0;
  }
  // A packed pixel counts as one unit, rounded up to bytes: 5+6+5 bits give (16+7)/8 = 2.
  if (!whole_bytes) codes.type_size = static_cast<std::uint32_t>((bits + 7) / 8);
  return codes;
}

}  // namespace

std::shared_ptr<Image> ImageKTX::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

// Each step relies on the one before: the header gives the type and the key data's length, and the
// levels start where the key data ends. The reason for a refusal goes back to the caller.
ImageRead ImageKTX::Read(std::shared_ptr<char> buffer, std::size_t size) {
  if (!buffer) return Refusal::Truncated;
  const bytes::View file = bytes::AsBytes(buffer.get(), size);
  bytes::Reader in(file);
  const auto header = in.Read<Header>();
  if (!header) return Refusal::Truncated;
  if (header->endianness != kEndianness) {
    log::CLogError(LogChannel, "KTX File Created in different endianness!");
    return Refusal::NotSupported;
  }

  // KTX stores 0 for a dimension or count that is not used, so zeros become 1 before any size is
  // computed.
  const LevelExtent base{header->pixel_width, std::max<std::uint32_t>(1, header->pixel_height),
                         std::max<std::uint32_t>(1, header->pixel_depth)};
  const std::uint64_t array_elements = std::max<std::uint32_t>(1, header->array_elements);
  const std::uint64_t level_count = std::max<std::uint32_t>(1, header->mip_levels);
  const auto type = TypeOf(*header, base.depth, array_elements);
  if (!type) return type.Reason();

  const auto keys = ReadKeys(file, header->key_value_bytes);
  if (!keys) return keys.Reason();
  const auto alpha = AlphaOf(buffer, *keys, *header);
  const PixelFormatDescriptor format = FormatOf(*header);
  // An empty optional means an alpha value too short for its plane. A file without alpha passes,
  // since AlphaOf then returns Pyramid::Null.
  if (!alpha) return Refusal::Truncated;
  if (format == kNoFormat) return Refusal::NotSupported;

  // With 32 bytes of key data the levels start at 96. The sum is made in 64 bits so that a large
  // length cannot wrap, and ReadKeys has already shown that this position lies within the file.
  LevelCursor cursor(buffer, size, sizeof(Header) + std::uint64_t{header->key_value_bytes});
  std::vector<std::shared_ptr<Mipmap>> levels;
  for (std::uint64_t level = 0; level < level_count; ++level) {
    std::uint32_t image_size = 0;
    // Checked before the copy below, which reads straight from the buffer and has no bounds check
    // of its own.
    if (cursor.Remaining() < sizeof image_size) return Refusal::Truncated;
    std::memcpy(&image_size, buffer.get() + cursor.Position(), sizeof image_size);
    if (!cursor.Skip(sizeof image_size)) return Refusal::Truncated;
    // No level is added for a cube array, so the file ends in a refusal, at the latest at the
    // empty check after the loop.
    if (*type == MipmapType::CubeArray) {
      log::CLogError(LogChannel, "Ktx cube array not implemented!");
    } else {
      // The level's layout follows from format and extent; the stored image_size is used only for
      // the padding below.
      auto mipmap = TakeLevel(cursor, *type, format, ExtentOfLevel(base, level), array_elements,
                              IsCompressed(format) ? kPackedRows : kKtxRows, true);
      if (!mipmap) return Refusal::Truncated;
      levels.push_back(std::move(mipmap));
    }
    // A size of 5 gives 3 - (4 % 4) = 3 and 8 gives 3 - (7 % 4) = 0. A size of 0 wraps to the
    // largest unsigned value and also gives 0. The skip is cut to what remains, so the last level
    // may lack its padding.
    const std::uint32_t padding = 3 - ((image_size - 1) % 4);
    if (!cursor.Skip(std::min<std::uint64_t>(padding, cursor.Remaining()))) return Refusal::Truncated;
  }
  if (levels.empty()) return Refusal::NotSupported;

  const Description description{header->pixel_width, base.height, base.depth, array_elements > 1, format, *type};
  auto pyramid = Pyramid::Make(std::move(levels), keys->bottom_up ? ImageOrigin::Bottom : ImageOrigin::Top);
  return std::shared_ptr<Image>(new ImageKTX(description, std::move(pyramid), *alpha));
}

// Without an alpha plane in the file, asking for alpha yields the Pyramid::Null that Read stored.
std::shared_ptr<Pyramid> ImageKTX::CreatePyramid(bool alpha) { return alpha ? alpha_ : Levels(); }

// Returns null when the pyramid cannot be written, and sets *size only on success, so callers must
// test the result first. Only plain surfaces and cubes are accepted, not volumes or arrays.
std::shared_ptr<char> ToImageKTX(const Pyramid* pyramid, std::size_t* size) {
  if (pyramid == nullptr) return nullptr;
  const PixelFormatDescriptor format = pyramid->Format();
  const auto codes = GlCodesOf(format);
  // The file holds only the base extent, and Read derives the smaller levels from it, so levels
  // that do not halve could not be read back.
  if (!codes || !HasHalvingLevels(*pyramid)) return nullptr;
  const std::shared_ptr<Mipmap> base = pyramid->GetBaseMipmap();
  const MipmapType type = base->Type();
  if (type != MipmapType::Surface && type != MipmapType::Cube) return nullptr;

  const std::uint64_t faces = type == MipmapType::Cube ? kCubeFaces : 1;
  const unsigned alignment = IsCompressed(format) ? kPackedRows : kKtxRows;
  // First pass, which must arrive at exactly the bytes written later. Levels of 4x4, 2x2 and 1x1
  // with four-byte pixels give 64 + (4+64) + (4+16) + (4+4) = 160.
  std::uint64_t total = sizeof(Header);
  for (std::uint64_t level = 0; level < pyramid->LevelsCurrent(); ++level) {
    const std::shared_ptr<Mipmap> mipmap = pyramid->GetMipmap(level);
    if (!IsUniform(*mipmap)) return nullptr;
    for (std::uint64_t face = 0; face < faces; ++face) {
      // The second pass dereferences each face without a test, so a missing one has to stop the
      // work here.
      if (!mipmap->GetSurface(face)) return nullptr;
    }
    const std::uint64_t face_bytes = BytesTotal(format, mipmap->Width(), mipmap->Height(), alignment);
    const auto level_bytes = bytes::Product(face_bytes + PaddingToFour(face_bytes), faces);
    const auto sum = level_bytes ? bytes::Sum(total, sizeof(std::uint32_t), *level_bytes) : std::nullopt;
    // A face must fit the 32-bit size field written before each level, and an overflow in the
    // product or sum leaves no value.
    if (face_bytes == 0 || !sum || face_bytes > UINT32_MAX) return nullptr;
    total = *sum + PaddingToFour(*sum);
  }
  const auto width = bytes::Narrow<std::uint32_t>(base->Width());
  const auto height = bytes::Narrow<std::uint32_t>(base->Height());
  const auto levels = bytes::Narrow<std::uint32_t>(pyramid->LevelsCurrent());
  // Nothing is allocated unless width, height and level count all fit their 32-bit header fields.
  std::shared_ptr<char> bytes = width && height && levels ? NewFileBuffer(total) : nullptr;
  if (!bytes) return nullptr;

  // Fields not set below stay 0. Read takes the zero depth and array count as 1, and zero key
  // bytes put the first level right behind the header at byte 64.
  Header header{};
  std::memcpy(header.identifier.data(), kIdentifier.data(), kIdentifier.size());
  header.endianness = kEndianness;
  header.gl_type = codes->type;
  header.gl_type_size = codes->type_size;
  header.gl_format = codes->format;
  header.gl_internal_format = codes->internal_format;
  header.gl_base_internal_format = codes->base_internal_format;
  header.pixel_width = *width;
  header.pixel_height = *height;
  header.faces = static_cast<std::uint32_t>(faces);
  header.mip_levels = *levels;
  std::memcpy(bytes.get(), &header, sizeof header);

  // Second pass, with no bounds checks of its own; it relies on the total found above and on the
  // pyramid staying unchanged in between.
  std::uint64_t position = sizeof(Header);
  for (std::uint64_t level = 0; level < pyramid->LevelsCurrent(); ++level) {
    const std::shared_ptr<Mipmap> mipmap = pyramid->GetMipmap(level);
    const std::uint64_t face_bytes = BytesTotal(format, mipmap->Width(), mipmap->Height(), alignment);
    const std::uint64_t pitch = BytesPerRow(format, mipmap->Width(), alignment);
    // Holds the size of one face without padding, for cubes too. The cast loses nothing because
    // larger faces were refused in the first pass.
    const auto image_size = static_cast<std::uint32_t>(face_bytes);
    std::memcpy(bytes.get() + position, &image_size, sizeof image_size);
    position += sizeof image_size;
    for (std::uint64_t face = 0; face < faces; ++face) {
      // Rows are laid out at the file's pitch, which need not be the pitch they have in memory.
      CopyPlane(PlaneOf(*mipmap->GetSurface(face)->Data()), pitch, {bytes.get() + position, face_bytes});
      position += face_bytes + PaddingToFour(face_bytes);
    }
    // Matches the rounding of total in the first pass; if one changes, the other must too.
    position += PaddingToFour(position);
  }
  *size = total;
  return bytes;
}

namespace {

// Reached through the detect entry of kKtxFile; the full 12-byte identifier has to stand at offset
// 0.
bool IsKtxFile(const char* data, std::size_t size) { return Holds(data, size, 0, kIdentifier); }

}  // namespace

// clang-format off
constinit const FileFormat kKtxFile = {
    ImageFormat::KTX, "KTX", &IsKtxFile, &ImageKTX::Read, nullptr, &ToImageKTX};
// clang-format on

}  // namespace halvo::image
