/*
 * Reads PVR textures of versions 2 and 3 into a pyramid of levels and writes pyramids as version
 * 3. On reading, ReadHeader brings either header into one Parsed, FormatOf and TypeOf derive the
 * pixel format and the kind of level, and Load takes the levels one after another from where the
 * pixels begin. On writing, EncodingOf turns the format into the file's numbers, a first pass over
 * the levels gathers planes and sizes, and a second copies them. FormatOf and EncodingOf mirror
 * each other in the order of components, so a change to one needs the same change in the other.
 */
#include "hvimage/image_pvr.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "files/file_format.h"
#include "files/outcome.h"
#include "files/texture_levels.h"
#include "format/file_codes.h"
#include "hvimage/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::image {
namespace {

// Serves both as the first word of a version 3 file and as the four_cc of the metadata entries
// that ReadHeader looks into.
constexpr std::uint32_t kVersion3 = 0x03525650;
// Also the mark of version 2: its header begins with its own size, so a first word of 52 sends the
// file to ConvertVersion2.
constexpr std::uint32_t kVersion2HeaderSize = 52;
constexpr std::uint32_t kOrientationKey = 3;
constexpr std::uint32_t kCubeFaces = 6;
constexpr std::uint32_t kSrgbColourSpace = 1;
constexpr std::uint32_t kBlackAndWhiteCode = 18;
// The width comes from a whole byte of the file, up to 255; FormatOf refuses 64 and more before
// MakeDescriptor sees them.
constexpr std::uint64_t kLargestComponentBits = 63;

struct Header {
  std::uint32_t version, flags;
  std::uint32_t pixel_format_low, pixel_format_high;  ///< One number, of which the file does not align the halves.
  std::uint32_t colour_space, channel_type, height, width, depth, surfaces, faces, mip_count, metadata_size;
};
// ToImagePVR copies the struct to the file as it stands, so its thirteen 32-bit fields must leave
// no padding: 13 * 4 = 52. A single 64-bit format field would align the struct to 8 bytes and grow
// it to 56.
static_assert(sizeof(Header) == 52);

struct Version2Header {
  std::uint32_t header_size, height, width, mip_count, flags, data_size, bits_per_pixel;
  std::array<std::uint32_t, 4> masks;
  std::uint32_t magic, surfaces;
};
// Seven numbers and four masks put `magic` at byte 28 + 16 = 44, the offset that IsPvrFile loads
// it from.
static_assert(sizeof(Version2Header) == 52);

struct MetadataHead {
  std::uint32_t four_cc, key, size;
};

// Flags of the version 2 header.
constexpr std::uint32_t kV2Cube = 0x1000;
constexpr std::uint32_t kV2Volume = 0x4000;
constexpr std::uint32_t kV2Alpha = 0x8000;
constexpr std::uint32_t kV2Flipped = 0x10000;
constexpr std::uint32_t kV2PixelTypeMask = 0xFF;

// Channel types of version 3.
constexpr std::uint32_t kSignedFloat = 12;
constexpr std::uint32_t kUnsignedFloat = 13;

// Packs the letters into the low half and their widths into the high half, the first component in
// the lowest byte of each. "rgb" with {5, 6, 5} gives 0x00626772 below and 0x00050605 above;
// places without a letter stay zero, which ends the list in FormatOf.
constexpr std::uint64_t PixelFormatOf(std::string_view letters, std::array<std::uint8_t, 4> bits) {
  std::uint64_t format = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint64_t letter = i < letters.size() ? static_cast<std::uint8_t>(letters[i]) : 0;
    format |= letter << (8 * i) | std::uint64_t{bits[i]} << (32 + 8 * i);
  }
  return format;
}

/// A version 2 pixel type as version 3 names it.
struct Version2Format {
  std::uint8_t type;
  // Either letters and widths from PixelFormatOf or a small code. A code leaves the upper half
  // zero, by which FormatOf tells the two apart.
  std::uint64_t pixel_format;
  std::uint32_t channel_type = 0;
  // The mark for "no difference" cannot be zero, because zero is itself a code, as types 12 and 24
  // show.
  std::uint64_t with_alpha = UINT64_MAX;  ///< The compressed code when the file has alpha, where that differs.
};

// Each type appears once, while several types may share a format, as 2 and 19 do. A type that is
// not listed makes the file unsupported.
constexpr Version2Format kVersion2Formats[] = {
    {0, PixelFormatOf("argb", {4, 4, 4, 4})},
    {1, PixelFormatOf("argb", {1, 5, 5, 5})},
    {2, PixelFormatOf("rgb", {5, 6, 5})},
    {19, PixelFormatOf("rgb", {5, 6, 5})},
    {3, PixelFormatOf("rgb", {5, 5, 5})},
    {20, PixelFormatOf("rgb", {5, 5, 5})},
    {4, PixelFormatOf("rgb", {8, 8, 8})},
    {21, PixelFormatOf("rgb", {8, 8, 8})},
    {5, PixelFormatOf("argb", {8, 8, 8, 8})},
    {6, PixelFormatOf("argb", {8, 3, 3, 2})},
    {7, PixelFormatOf("l", {8})},
    {22, PixelFormatOf("l", {8})},
    {67, PixelFormatOf("l", {8})},
    {8, PixelFormatOf("al", {8, 8})},
    {23, PixelFormatOf("al", {8, 8})},
    {68, PixelFormatOf("al", {8, 8})},
    {9, kBlackAndWhiteCode},
    {12, 0, 0, 1},
    {24, 0, 0, 1},
    {13, 2, 0, 3},
    {25, 2, 0, 3},
    {16, PixelFormatOf("rgba", {4, 4, 4, 4})},
    {17, PixelFormatOf("rgba", {5, 5, 5, 1})},
    {18, PixelFormatOf("rgba", {8, 8, 8, 8})},
    {26, PixelFormatOf("bgra", {8, 8, 8, 8})},
    {32, 7},
    {33, 8},
    {34, 9},
    {35, 10},
    {36, 11},
    {37, PixelFormatOf("rgb", {3, 3, 2})},
    {38, PixelFormatOf("al", {4, 4})},
    {42, PixelFormatOf("abgr", {2, 10, 10, 10})},
    {43, PixelFormatOf("argb", {2, 10, 10, 10})},
    {45, PixelFormatOf("gr", {16, 16})},
    {47, PixelFormatOf("abgr", {16, 16, 16, 16})},
    {48, PixelFormatOf("r", {16}), kUnsignedFloat - 1},
    {49, PixelFormatOf("gr", {16, 16}), kUnsignedFloat - 1},
    {50, PixelFormatOf("abgr", {16, 16, 16, 16}), kUnsignedFloat - 1},
    {51, PixelFormatOf("r", {32}), kUnsignedFloat - 1},
    {52, PixelFormatOf("gr", {32, 32}), kUnsignedFloat - 1},
    {53, PixelFormatOf("abgr", {32, 32, 32, 32}), kUnsignedFloat - 1},
    {54, 6},
    {64, PixelFormatOf("a", {8})},
    {66, PixelFormatOf("l", {16})},
};

/// A header and where its pixels begin.
struct Parsed {
  Header header{};
  bool bottom_up = false;
  // Counted from the start of the file, not from the end of the header.
  std::uint64_t data_offset = 0;
};

// Rewrites the old header as a version 3 one, so that everything after ReadHeader knows a single
// layout. Fields not set here stay zero, among them the colour space, so such a file is never
// taken as sRGB.
std::optional<Parsed> ConvertVersion2(const Version2Header& old) {
  const std::uint32_t pixel_type = old.flags & kV2PixelTypeMask;
  const Version2Format* found = nullptr;
  for (const Version2Format& format : kVersion2Formats) {
    if (format.type == pixel_type) found = &format;
  }
  if (found == nullptr) {
    log::LogError(LogChannel, "Unsupport PVR v2 format %d", static_cast<int>(pixel_type));
    return std::nullopt;
  }
  Parsed parsed;
  Header& header = parsed.header;
  header.version = kVersion3;
  // Flags of 0x8018 hold type 24 in the low byte and the alpha bit, so the code becomes 1 instead
  // of 0. For a type without a second code the alpha bit changes nothing.
  const std::uint64_t pixel_format =
      (old.flags & kV2Alpha) && found->with_alpha != UINT64_MAX ? found->with_alpha : found->pixel_format;
  header.pixel_format_low = static_cast<std::uint32_t>(pixel_format);
  header.pixel_format_high = static_cast<std::uint32_t>(pixel_format >> 32);
  header.channel_type = found->channel_type;
  header.height = old.height;
  header.width = old.width;
  // Version 2 has no depth of its own: the surfaces of a volume are its slices, and `surfaces` is
  // then set to 1 so that they are not counted twice.
  header.depth = (old.flags & kV2Volume) ? old.surfaces : 1;
  header.surfaces = 1;
  header.faces = (old.flags & kV2Cube) ? kCubeFaces : 0;
  header.mip_count = old.mip_count;
  parsed.bottom_up = old.flags & kV2Flipped;
  parsed.data_offset = kVersion2HeaderSize;
  return parsed;
}

/// Every metadata entry must lie within the metadata, and that within the file.
Outcome<Parsed> ReadHeader(bytes::View file) {
  bytes::Reader in(file);
  // A second reader looks at the first word, so that `in` still stands at the start for whichever
  // header follows. A file too short for the word fails the comparison and ends as Truncated
  // below.
  if (bytes::Reader(file).Read<std::uint32_t>() == kVersion2HeaderSize) {
    const auto old = in.Read<Version2Header>();
    const auto parsed = old ? ConvertVersion2(*old) : std::nullopt;
    if (!parsed) log::CLogError(LogChannel, "Unsupport pvr V2 file!");
    // A header cut short is Truncated; one that was read whole but has an unknown pixel type is
    // NotSupported.
    if (!parsed) return old ? Refusal::NotSupported : Refusal::Truncated;
    return *parsed;
  }
  Parsed parsed;
  const auto header = in.Read<Header>();
  const auto metadata = header ? in.Take(header->metadata_size) : std::nullopt;
  if (!metadata) return Refusal::Truncated;
  parsed.header = *header;
  // The position is now past the metadata. With 15 bytes of it, an entry head of 12 and 3 bytes of
  // data, the pixels begin at 52 + 15 = 67.
  parsed.data_offset = in.Position();

  bytes::Reader entries(*metadata);
  // Each round consumes at least the 12 bytes of an entry head, so the loop ends even when entries
  // have no data. Left-over bytes that cannot form a head make the file Corrupt.
  while (!entries.AtEnd()) {
    const auto head = entries.Read<MetadataHead>();
    const auto data = head ? entries.Take(head->size) : std::nullopt;
    if (!data) return Refusal::Corrupt;
    // Entries with other keys are stepped over by their size. The size test guards the access to
    // the second byte, and if the key occurs twice the later entry counts.
    if (head->four_cc == kVersion3 && head->key == kOrientationKey && data->size() >= 2) {
      parsed.bottom_up = std::to_integer<int>((*data)[1]) != 0;
    }
  }
  return parsed;
}

// Turns the header's format number and channel type into a descriptor, or nothing where no
// descriptor fits. A zero upper half means a code from the table; otherwise the number spells out
// letters and widths.
std::optional<PixelFormatDescriptor> FormatOf(const Header& header) {
  const std::uint32_t type = header.channel_type;
  PixelFormatMeta meta;
  // Up to 11 the types come in groups of four, in which the upper two are unnormalized and the odd
  // ones signed: 7 is both, 4 is neither.
  meta.unnormalized = type == 2 || type == 3 || type == 6 || type == 7 || type == 10 || type == 11;
  meta.srgb = header.colour_space == kSrgbColourSpace;
  const bool is_signed = type <= 11 && type % 2 == 1;
  const bool is_float = type == kSignedFloat || type == kUnsignedFloat;

  const std::uint32_t low = header.pixel_format_low;
  const std::uint32_t high = header.pixel_format_high;
  if (high == 0) {
    if (const auto compression = PvrCompressedFormatTable.ValueOf(low)) {
      // Both flags come from the header, so they are kept aside and put back after SetCompression,
      // whatever that call does to them.
      const bool srgb = meta.srgb;
      const bool unnormalized = meta.unnormalized;
      meta.SetCompression(*compression);
      meta.srgb = srgb;
      meta.unnormalized = unnormalized;
    } else if (low == kBlackAndWhiteCode) {
      // One bit per pixel is not a compressed format, so it is described as a single component.
      meta.components[0] = {ComponentType::A, 1};
    } else {
      return std::nullopt;
    }
    return MakeDescriptor(meta);
  }

  // The letters give the order in memory, so formats of whole bytes list their last component first.
  std::size_t count = 0;
  bool whole_bytes = true;
  for (; count < meta.components.size(); ++count) {
    const auto letter = static_cast<char>(low >> (8 * count));
    const auto bits = static_cast<std::uint8_t>(high >> (8 * count));
    // A missing letter or a zero width ends the list: "al" with {8, 8} stops at the third place
    // with a count of 2.
    if (letter == 0 || bits == 0) break;
    const auto component = PvrChannelTable.ValueOf(letter);
    if (!component || bits > kLargestComponentBits) return std::nullopt;
    meta.components[count] = {*component, bits, is_signed, is_float};
    whole_bytes = whole_bytes && bits % 8 == 0;
  }
  if (count == 0) return std::nullopt;
  // "rgba" with four widths of 8 becomes a, b, g, r, while "rgb" with {5, 6, 5} keeps its order,
  // since those fields share one packed number. One width that is not a multiple of 8 is enough to
  // keep the order.
  if (whole_bytes) std::reverse(meta.components.begin(), meta.components.begin() + count);
  const PixelFormatDescriptor format = MakeDescriptor(meta);
  if (format == kNoFormat) return std::nullopt;
  return format;
}

// The order of the tests decides mixed headers: six faces win over depth, and depth wins over
// surfaces, so a depth of 4 with 2 surfaces is a Volume.
MipmapType TypeOf(const Header& header, std::uint64_t depth, std::uint64_t surfaces) {
  if (header.faces == kCubeFaces) return surfaces > 1 ? MipmapType::CubeArray : MipmapType::Cube;
  if (depth > 1) return MipmapType::Volume;
  return surfaces > 1 ? MipmapType::SurfaceArray : MipmapType::Surface;
}

struct Loaded {
  ImageTexture::Description description;
  std::shared_ptr<Pyramid> pyramid;
  ImageFileHeaderInfo info;
};

/// The levels from `first` up to `end`, the first at the start of the data; or, without `describe`, all that the
/// header counts.
Outcome<Loaded> Load(const std::shared_ptr<char>& buffer, std::size_t size, std::uint64_t first, std::uint64_t end,
                     bool describe) {
  if (!buffer) return Refusal::Truncated;
  const auto parsed = ReadHeader(bytes::AsBytes(buffer.get(), size));
  if (!parsed) return parsed.Reason();
  const Header& header = parsed->header;
  const auto format = FormatOf(header);
  if (!format) return Refusal::NotSupported;

  // A zero count in the header stands for one, so the full read below goes through at least one
  // level.
  const std::uint64_t depth = std::max<std::uint32_t>(1, header.depth);
  const std::uint64_t surfaces = std::max<std::uint32_t>(1, header.surfaces);
  const std::uint64_t mip_count = std::max<std::uint32_t>(1, header.mip_count);
  const MipmapType type = TypeOf(header, depth, surfaces);
  const LevelExtent base{header.width, header.height, depth};

  if (type == MipmapType::CubeArray) {
    // No level of one would be built, and the count may be in the billions, so the first one ends the reading.
    log::CLogError(LogChannel, "PVR cube array not implemented!");
    return Refusal::NotSupported;
  }
  // The cursor moves on with each level taken, so the loop has to go through the levels in the
  // order of the file.
  LevelCursor cursor(buffer, size, parsed->data_offset);
  std::vector<std::shared_ptr<Mipmap>> levels;
  // Nothing is reserved for the header's count, which may be huge; the first level that cannot be
  // taken ends the reading as Truncated.
  for (std::uint64_t level = describe ? first : 0; level < (describe ? end : mip_count); ++level) {
    auto mipmap = TakeLevel(cursor, type, *format, ExtentOfLevel(base, level), surfaces, kPackedRows, false);
    if (!mipmap) return Refusal::Truncated;
    levels.push_back(std::move(mipmap));
  }
  // Only an empty range gets here without a level, since `mip_count` is at least 1.
  if (levels.empty()) return Refusal::NotSupported;

  ImageFileHeaderInfo info;
  // Filled only for a read of chosen levels; after a full read `info` stays as constructed.
  if (describe) {
    info.width = static_cast<std::uint16_t>(header.width);
    info.height = static_cast<std::uint16_t>(header.height);
    info.depth = depth & 0xFFFF;
    info.arraySize = surfaces & 0xF;
    info.faceCount = header.faces == kCubeFaces ? kCubeFaces : 1;
    info.levelCount = mip_count & 0xFF;
    info.format = *format;
    info.valid = true;
  }
  const ImageTexture::Description description{header.width, header.height, depth, surfaces > 1, *format, type};
  auto pyramid = Pyramid::Make(std::move(levels), parsed->bottom_up ? ImageOrigin::Bottom : ImageOrigin::Top);
  return Loaded{description, std::move(pyramid), info};
}

struct Encoding {
  std::uint64_t pixel_format = 0;
  std::uint32_t channel_type = 0;
};

// The reverse of FormatOf: gives the number and channel type for a format, or nothing when the
// tables have no code for its compression or for one of its components.
std::optional<Encoding> EncodingOf(PixelFormatDescriptor format) {
  PixelFormatMeta meta;
  if (!ParseFormat(format, &meta)) return std::nullopt;
  if (meta.compressed) {
    const auto code = PvrCompressedFormatTable.CodeOf(meta.Compression());
    if (!code) return std::nullopt;
    return Encoding{*code, 0};
  }

  std::string letters;
  std::array<std::uint8_t, 4> bits{};
  bool whole_bytes = true;
  for (const ComponentMeta& component : meta.components) {
    if (component.bits == 0) break;
    const auto letter = PvrChannelTable.CodeOf(component.type);
    if (!letter) return std::nullopt;
    bits[letters.size()] = static_cast<std::uint8_t>(component.bits);
    letters.push_back(*letter);
    whole_bytes = whole_bytes && component.bits % 8 == 0;
  }
  // Undoes the reversal in FormatOf: components a, b, g, r of 8 bits are written as "rgba". Only
  // the used widths are reversed, or the zeros of a shorter format would move to the front and end
  // its list at once.
  if (whole_bytes) {
    std::reverse(letters.begin(), letters.end());
    std::reverse(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(letters.size()));
  }

  const ComponentMeta& first = meta.components[0];
  std::uint32_t channel_type = 0;
  if (first.isFloat) {
    channel_type = first.isSigned ? kSignedFloat : kUnsignedFloat;
  } else if (first.bits == 8 || first.bits == 16 || first.bits == 32) {
    // Picks the group of four by width and adds one for signed: a signed 16-bit component gives 4
    // + 1 = 5. The first component speaks for all, and other widths, such as 5 bits, leave the
    // type at 0.
    const std::uint32_t unsigned_type = first.bits == 8 ? 0 : first.bits == 16 ? 4 : 8;
    channel_type = unsigned_type + (first.isSigned ? 1 : 0);
  }
  return Encoding{PixelFormatOf(letters, bits), channel_type};
}

/// The pieces of a level in the order of the file.
std::vector<Plane> PlanesOf(const Mipmap& level) {
  // An empty result means that the level cannot be written, and ToImagePVR then gives up. A cube
  // yields six planes, one per face; the other kinds that can be written yield a single plane,
  // which for an array covers all its surfaces.
  switch (level.Type()) {
    case MipmapType::Surface: {
      const auto& surface = static_cast<const Surface&>(level);
      if (!surface.Data()) return {};
      return {PlaneOf(*surface.Data())};
    }
    case MipmapType::Volume: return {PlaneOf(static_cast<const Volume&>(level))};
    case MipmapType::SurfaceArray: return {PlaneOf(static_cast<const SurfaceArray&>(level))};
    case MipmapType::Cube: {
      std::vector<Plane> faces;
      for (std::uint64_t face = 0; face < Cube::kFaceCount; ++face) {
        const auto surface = level.GetSurface(face);
        // One missing face discards the whole level, because the file has no way to mark a gap.
        if (!surface || !surface->Data()) return {};
        faces.push_back(PlaneOf(*surface->Data()));
      }
      return faces;
    }
    case MipmapType::CubeArray: return {};
  }
  return {};
}

}  // namespace

std::shared_ptr<Image> ImagePVR::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImagePVR::Read(std::shared_ptr<char> buffer, std::size_t size) {
  auto loaded = Load(buffer, size, 0, 0, false);
  if (!loaded) return loaded.Reason();
  return std::shared_ptr<Image>(new ImagePVR(loaded->description, std::move(loaded->pyramid), loaded->info));
}

std::shared_ptr<Image> ImagePVR::Create(std::shared_ptr<char> buffer, std::size_t size,
                                        const ImageCreateOption& option) {
  return Read(std::move(buffer), size, option).image;
}

ImageRead ImagePVR::Read(std::shared_ptr<char> buffer, std::size_t size, const ImageCreateOption& option) {
  // The end is exclusive, so 2 to 5 asks for levels 2, 3 and 4, while equal bounds ask for none
  // and are refused before the file is looked at.
  if (option.firstMipLevel >= option.endMipLevel) return Refusal::NotSupported;
  auto loaded = Load(buffer, size, option.firstMipLevel, option.endMipLevel, true);
  if (!loaded) return loaded.Reason();
  return std::shared_ptr<Image>(new ImagePVR(loaded->description, std::move(loaded->pyramid), loaded->info));
}

// Returns the whole file, or nullptr for a pyramid that the format cannot hold. `*size` is written
// only on success, so after a nullptr it still has the caller's value.
std::shared_ptr<char> ToImagePVR(const Pyramid* pyramid, std::size_t* size) {
  if (pyramid == nullptr) return nullptr;
  const PixelFormatDescriptor format = pyramid->Format();
  const auto encoding = EncodingOf(format);
  // The file stores only the sides of the base and the number of levels, and a reader works out
  // the rest, so levels of other sides could not be described.
  if (!encoding || !HasHalvingLevels(*pyramid)) return nullptr;
  const std::shared_ptr<Mipmap> base = pyramid->GetBaseMipmap();
  if (base->Type() == MipmapType::CubeArray) {
    log::CLogError(LogChannel, "Unknown mipmap type");
    return nullptr;
  }

  std::vector<std::vector<Plane>> planes_of_level;
  // This pass only checks and adds up, so every level has been accepted before the buffer is
  // requested.
  std::uint64_t total = sizeof(Header);
  for (std::uint64_t level = 0; level < pyramid->LevelsCurrent(); ++level) {
    const std::shared_ptr<Mipmap> mipmap = pyramid->GetMipmap(level);
    std::vector<Plane> planes = PlanesOf(*mipmap);
    if (planes.empty() || !IsUniform(*mipmap)) return nullptr;
    const std::uint64_t piece = BytesTotal(format, mipmap->Width(), mipmap->Height(), mipmap->Depth(), kPackedRows);
    // An array of 3 surfaces of 4 x 4 pixels at 4 bytes has a piece of 64 and takes 64 * 3 * 1 =
    // 192 bytes, which brings the total to 244. Product and Sum yield nothing on overflow, which
    // ends the writing instead of making a buffer that is too small.
    const auto level_bytes = bytes::Product(piece, mipmap->ArrayLength(), planes.size());
    const auto sum = level_bytes ? bytes::Sum(total, *level_bytes) : std::nullopt;
    if (piece == 0 || !sum) return nullptr;
    total = *sum;
    planes_of_level.push_back(std::move(planes));
  }

  // Fields not set below stay zero; with a `metadata_size` of zero the pixels follow directly at
  // byte 52.
  Header header{};
  header.version = kVersion3;
  header.pixel_format_low = static_cast<std::uint32_t>(encoding->pixel_format);
  header.pixel_format_high = static_cast<std::uint32_t>(encoding->pixel_format >> 32);
  header.colour_space = IsSRGB(format) ? kSrgbColourSpace : 0;
  header.channel_type = encoding->channel_type;
  // The pyramid counts in 64 bits and the file in 32; a value that does not fit is refused rather
  // than cut.
  const auto width = bytes::Narrow<std::uint32_t>(base->Width());
  const auto height = bytes::Narrow<std::uint32_t>(base->Height());
  const auto depth = bytes::Narrow<std::uint32_t>(base->Depth());
  const auto surfaces = bytes::Narrow<std::uint32_t>(base->ArrayLength());
  const auto levels = bytes::Narrow<std::uint32_t>(pyramid->LevelsCurrent());
  if (!width || !height || !depth || !surfaces || !levels) return nullptr;
  header.width = *width;
  header.height = *height;
  header.depth = *depth;
  header.surfaces = *surfaces;
  header.faces = base->Type() == MipmapType::Cube ? kCubeFaces : 1;
  header.mip_count = *levels;

  std::shared_ptr<char> bytes = NewFileBuffer(total);
  if (!bytes) return nullptr;
  std::memcpy(bytes.get(), &header, sizeof header);
  // Advances by the same products that made up `total`. If the two passes differed, the copies
  // would leave gaps or run past the buffer.
  std::uint64_t position = sizeof(Header);
  for (std::uint64_t level = 0; level < planes_of_level.size(); ++level) {
    const std::shared_ptr<Mipmap> mipmap = pyramid->GetMipmap(level);
    const std::uint64_t pitch = BytesPerRow(format, mipmap->Width(), kPackedRows);
    const std::uint64_t piece = BytesTotal(format, mipmap->Width(), mipmap->Height(), mipmap->Depth(), kPackedRows);
    // A single plane carries all the surfaces of the level, whereas with six planes each one is a
    // face of one piece.
    const std::uint64_t plane_bytes = piece * (planes_of_level[level].size() == 1 ? mipmap->ArrayLength() : 1);
    for (const Plane& plane : planes_of_level[level]) {
      CopyPlane(plane, pitch, {bytes.get() + position, plane_bytes});
      position += plane_bytes;
    }
  }
  *size = total;
  return bytes;
}

namespace {

bool IsPvrFile(const char* data, std::size_t size) {
  constexpr std::uint32_t kVersion2Magic = 0x21525650;  // "PVR!"
  // Also keeps the load at byte 44 within the data. A file of exactly 52 bytes has no pixels and
  // is not recognised.
  if (size <= kVersion2HeaderSize) return false;
  // The first byte alone would match too many files, so the magic further on decides.
  if (static_cast<std::uint8_t>(data[0]) == kVersion2HeaderSize) {
    return bytes::Load<std::uint32_t>(data + 44) == kVersion2Magic;
  }
  return bytes::Load<std::uint32_t>(data) == kVersion3;
}

}  // namespace

// clang-format off
constinit const FileFormat kPvrFile = {
    ImageFormat::PVR, "PVR", &IsPvrFile, &ImagePVR::Read, nullptr, &ToImagePVR};
// clang-format on

}  // namespace halvo::image
