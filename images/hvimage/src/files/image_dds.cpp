/*
 * Reads and writes DDS files: surfaces, volumes, cubes and arrays of surfaces, with their levels.
 * Reading takes the kind of texture from the capabilities and the pixel format from masks, a
 * four-character code or the extension header, then walks the pixels with one cursor that only
 * moves forward. Writing builds a header from the same fields, checks and measures the pieces of
 * every level, and allocates the file only after that. Both directions share the order of the
 * file, in which a face or an array element holds all its levels before the next one begins.
 */
#include "hvimage/image_dds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "files/file_format.h"
#include "files/outcome.h"
#include "files/texture_levels.h"
#include "format/code_table.h"
#include "format/file_codes.h"
#include "hvimage/format_codes.h"
#include "hvimage/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::image {
namespace {

constexpr std::uint32_t kMagic = FourCC("DDS ");
constexpr std::uint32_t kDx10 = FourCC("DX10");

// Header flags and capabilities.
constexpr std::uint32_t kRequiredFlags = 0x1007;  // caps, height, width, pixel format
// Set by the writer for pixels described by masks, where the pitch field holds the bytes of a row.
// With the linear-size flag the same field holds the bytes of the whole level. The reader uses
// neither.
constexpr std::uint32_t kPitchFlag = 0x8;
constexpr std::uint32_t kMipCountFlag = 0x20000;
constexpr std::uint32_t kLinearSizeFlag = 0x80000;
constexpr std::uint32_t kDepthFlag = 0x800000;
constexpr std::uint32_t kTextureCaps = 0x1000;
constexpr std::uint32_t kComplexCaps = 0x8;
constexpr std::uint32_t kMipmapCaps = 0x400000;
constexpr std::uint32_t kCubeCaps2 = 0x200;
// The other faces follow by shifting left, up to 0x8000 for the sixth, and a face whose bit is
// missing takes no room in the file.
constexpr std::uint32_t kFirstFaceCaps2 = 0x400;
constexpr std::uint32_t kVolumeCaps2 = 0x200000;
constexpr std::uint32_t kTexture2DDimension = 3;

// Pixel-format flags.
constexpr std::uint32_t kAlphaPixels = 0x1;
constexpr std::uint32_t kAlphaOnly = 0x2;
constexpr std::uint32_t kFourCCFlag = 0x4;
constexpr std::uint32_t kRgb = 0x40;
constexpr std::uint32_t kYuv = 0x200;
constexpr std::uint32_t kLuminance = 0x20000;

constexpr std::uint64_t kLargestComponentBits = 63;

// Eight 32-bit words in the order of the file, 32 bytes in all.
struct PixelFormatBlock {
  std::uint32_t size, flags, four_cc, rgb_bits, r_mask, g_mask, b_mask, a_mask;
};

// Read and written as raw bytes, so the fields must keep their order and width. The magic is
// counted in, which is why the size field of a written file is 124 and not 128.
struct Header {
  std::uint32_t magic, size, flags, height, width, pitch, depth, mip_count;
  std::array<std::uint32_t, 11> reserved;
  PixelFormatBlock pixel_format;
  std::uint32_t caps, caps2, caps3, caps4, reserved2;
};

// Follows the header only when the four-character code is DX10, and moves the pixels from byte 128
// to byte 148.
struct Dx10Header {
  std::uint32_t dxgi_format, resource_dimension, misc_flag, array_size, misc_flags2;
};

static_assert(sizeof(Header) == 128 && sizeof(Dx10Header) == 20);

// The defaults describe a file without the extension: one element, with the pixels right behind
// the header.
struct Layout {
  PixelFormatDescriptor format = kNoFormat;
  std::uint64_t data_offset = sizeof(Header);
  std::uint64_t array_size = 1;
};

/// The format that the masks describe, the largest mask first, or nothing.
PixelFormatDescriptor FormatOfMasks(const PixelFormatBlock& block) {
  PixelFormatMeta meta;
  // Alpha alone goes before the other masks, and its width is the number of bits set in the mask.
  if (block.flags & kAlphaOnly) {
    meta.components[0] = {ComponentType::A, static_cast<std::uint64_t>(std::popcount(block.a_mask))};
    return meta.components[0].bits == 0 ? kNoFormat : MakeDescriptor(meta);
  }

  struct Channel {
    ComponentType type;
    std::uint32_t mask;
  };
  // Without the RGB flag, the same three masks stand for luminance and the two chroma channels.
  const bool rgb = block.flags & kRgb;
  const Channel candidates[] = {
      {ComponentType::A, (block.flags & kAlphaPixels) ? block.a_mask : 0},
      {rgb ? ComponentType::R : ComponentType::L, block.r_mask},
      {rgb ? ComponentType::G : ComponentType::ChromB, block.g_mask},
      {rgb ? ComponentType::B : ComponentType::ChromR, block.b_mask},
  };
  std::vector<Channel> channels;
  for (const Channel& channel : candidates) {
    if (channel.mask != 0) channels.push_back(channel);
  }
  // A larger mask sits in higher bits, so this orders the channels from the top down: 0xF800,
  // 0x07E0 and 0x001F become 5, 6 and 5 bits.
  std::stable_sort(channels.begin(), channels.end(),
                   [](const Channel& a, const Channel& b) { return a.mask > b.mask; });

  std::uint64_t sum = 0;
  for (const Channel& channel : channels) sum += std::popcount(channel.mask);
  std::size_t next = 0;
  if (sum != block.rgb_bits) {
    // The bits that no mask claims are a filler in front, so R, G and B masks in 32 bits read as X8R8G8B8: alpha
    // comes only with the alpha-pixels flag.
    if (channels.size() == meta.components.size() || sum > block.rgb_bits) return kNoFormat;
    const std::uint64_t filler = block.rgb_bits - sum;
    if (filler > kLargestComponentBits) return kNoFormat;
    meta.components[next++] = {ComponentType::X, filler};
  }
  for (const Channel& channel : channels) {
    meta.components[next++] = {channel.type, static_cast<std::uint64_t>(std::popcount(channel.mask))};
  }
  // Nothing was stored only if there is no mask and the pixel has no bits either.
  return next == 0 ? kNoFormat : MakeDescriptor(meta);
}

constexpr std::uint32_t kDxgiSignedOneChannel = 81;   // the signed blocks of one channel
constexpr std::uint32_t kDxgiSignedTwoChannels = 84;  // the signed blocks of two channels

// The reader is passed by value and stands right behind the header, so taking the extension here
// does not move the caller's copy.
Outcome<Layout> LayoutOf(const Header& header, bytes::Reader in) {
  const PixelFormatBlock& block = header.pixel_format;
  // Masks win over a four-character code when a file sets both flags.
  if (block.flags & (kRgb | kYuv | kLuminance)) {
    const PixelFormatDescriptor format = FormatOfMasks(block);
    if (format == kNoFormat) return Refusal::NotSupported;
    return Layout{format};
  }
  if (!(block.flags & kFourCCFlag)) return Refusal::NotSupported;
  // Apart from DX10, the code is looked up as a Direct3D 9 format.
  if (block.four_cc != kDx10) {
    const PixelFormatDescriptor format = FromDX9Format(block.four_cc);
    if (format == kNoFormat) return Refusal::NotSupported;
    return Layout{format};
  }
  const auto extension = in.Read<Dx10Header>();
  if (!extension) return Refusal::Truncated;
  // The signed forms of one and two channels share the descriptor of the unsigned ones, whose decoder would read
  // their values as unsigned: a wrong picture. No descriptor of the library holds them.
  if (extension->dxgi_format == kDxgiSignedOneChannel || extension->dxgi_format == kDxgiSignedTwoChannels) {
    return Refusal::NotSupported;
  }
  const auto format = DxgiFormatTable.ValueOf(extension->dxgi_format);
  if (!format || *format == kNoFormat) return Refusal::NotSupported;
  // The array size is passed on as it stands, even 0, which ArrayTypeOf treats like 1.
  return Layout{*format, sizeof(Header) + sizeof(Dx10Header), extension->array_size};
}

/// The kind of level that the capabilities name, before arrays are considered.
Outcome<MipmapType> PlainTypeOf(const Header& header, std::uint64_t depth) {
  // The cube flag is tested before the volume flag, so a file with both and a depth of 1 is read
  // as a cube.
  if (header.caps2 & kCubeCaps2) {
    if (depth > 1) {
      log::CLogError(LogChannel, "DDS not support cube volume!");
      return Refusal::NotSupported;
    }
    return MipmapType::Cube;
  }
  return (header.caps2 & kVolumeCaps2) ? MipmapType::Volume : MipmapType::Surface;
}

Outcome<MipmapType> ArrayTypeOf(MipmapType type, std::uint64_t array_size) {
  // One element, or none named, keeps the plain type, so an extension header alone does not make
  // an array.
  if (array_size <= 1) return type;
  if (type == MipmapType::Volume) {
    log::LogError(LogChannel, "Unknown texture array type %d", 1);
    return Refusal::NotSupported;
  }
  return type == MipmapType::Cube ? MipmapType::CubeArray : MipmapType::SurfaceArray;
}

/// The `%u` of a message, which cannot show more than 32 bits.
unsigned Shown(std::uint64_t value) { return static_cast<unsigned>(std::min<std::uint64_t>(value, UINT32_MAX)); }

/// Reads the levels of a file of `type`. Each level that does not lie within the file refuses it.
class LevelReader {
 public:
  // The cursor starts at the first pixel and is used up by reading, so each reader serves a single
  // call of Read.
  LevelReader(const std::shared_ptr<char>& buffer, std::size_t size, const Layout& layout, const LevelExtent& base,
              std::uint64_t level_count)
      : cursor_(buffer, size, layout.data_offset),
        size_(size),
        layout_(layout),
        base_(base),
        level_count_(level_count) {}

  // An empty result stands for failure in every case, and the caller turns it into a refusal.
  std::vector<std::shared_ptr<Mipmap>> Read(MipmapType type, std::uint32_t face_bits) {
    switch (type) {
      case MipmapType::Surface: return ReadSurfaces();
      case MipmapType::Volume: return ReadVolumes();
      case MipmapType::Cube: return ReadCubes(face_bits);
      case MipmapType::SurfaceArray: return ReadArrays();
      case MipmapType::CubeArray: return {};
    }
    return {};
  }

 private:
  std::shared_ptr<Surface> TakeSurface(std::uint64_t level) {
    const LevelExtent extent = ExtentOfLevel(base_, level);
    return cursor_.TakeSurface(layout_.format, extent.width, extent.height, kPackedRows);
  }

  /// Where a level of this extent would end.
  std::uint64_t EndOfLevel(std::uint64_t level) const {
    const LevelExtent extent = ExtentOfLevel(base_, level);
    const std::uint64_t bytes = BytesTotal(layout_.format, extent.width, extent.height, kPackedRows);
    // An end that cannot be counted becomes the largest value. It is used only in error messages,
    // never to decide whether a level fits.
    return bytes::Sum(cursor_.Position(), bytes).value_or(UINT64_MAX);
  }

  std::vector<std::shared_ptr<Mipmap>> ReadSurfaces() {
    std::vector<std::shared_ptr<Mipmap>> levels;
    for (std::uint64_t level = 0; level < level_count_; ++level) {
      // Computed before the take, because it starts from the cursor's position.
      const std::uint64_t end = EndOfLevel(level);
      auto surface = TakeSurface(level);
      // The level count comes from the header, so a count that is too large ends here, at the
      // first level that the file does not hold.
      if (!surface) {
        log::LogError(LogChannel, "DDS mipmap %d memory error: start %u, length %u!", static_cast<int>(level),
                      Shown(end), Shown(size_));
        return {};
      }
      levels.push_back(std::move(surface));
    }
    return levels;
  }

  std::vector<std::shared_ptr<Mipmap>> ReadVolumes() {
    std::vector<std::shared_ptr<Mipmap>> levels;
    for (std::uint64_t level = 0; level < level_count_; ++level) {
      // A level of a volume is taken with all its slices at once, and the next level follows
      // behind them.
      auto volume = cursor_.TakeVolume(layout_.format, ExtentOfLevel(base_, level), kPackedRows);
      if (!volume) {
        log::LogError(LogChannel, "DDS mipmap %d memory error: start %u, length %u!", static_cast<int>(level),
                      Shown(cursor_.Position()), Shown(size_));
        return {};
      }
      levels.push_back(std::make_shared<Volume>(std::move(volume)));
    }
    return levels;
  }

  /// Each face that the header names holds all its levels, one face after another.
  std::vector<std::shared_ptr<Mipmap>> ReadCubes(std::uint32_t face_bits) {
    std::array<std::vector<std::shared_ptr<Surface>>, Cube::kFaceCount> faces;
    for (std::size_t face = 0; face < faces.size(); ++face) {
      // A missing face is passed over without moving the cursor: with bits 0x1400, the bytes of
      // the third face follow those of the first.
      if (!(face_bits & (kFirstFaceCaps2 << face))) continue;
      for (std::uint64_t level = 0; level < level_count_; ++level) {
        auto surface = TakeSurface(level);
        if (!surface) return {};
        faces[face].push_back(std::move(surface));
      }
    }
    // Gives a null surface for a face that the file does not name.
    const auto face_of = [&faces](std::size_t face, std::uint64_t level) {
      return level < faces[face].size() ? faces[face][level] : Surface::Null;
    };
    std::vector<std::shared_ptr<Mipmap>> levels;
    // The faces were read one after another, while a pyramid needs all faces of one level
    // together, so the order is turned round here.
    for (std::uint64_t level = 0; level < level_count_; ++level) {
      auto cube = Cube::Create(face_of(0, level), face_of(1, level), face_of(2, level), face_of(3, level),
                               face_of(4, level), face_of(5, level));
      if (!cube) return {};
      levels.push_back(std::move(cube));
    }
    return levels;
  }

  /// Each element holds all its levels, one element after another.
  std::vector<std::shared_ptr<Mipmap>> ReadArrays() {
    // A level takes up bytes, so a count above the file's size cannot be real. Without this limit,
    // a short file could ask for four billion empty lists.
    std::vector<std::vector<std::shared_ptr<Surface>>> elements_of_level(level_count_ > size_ ? 0 : level_count_);
    if (elements_of_level.empty()) return {};
    for (std::uint64_t element = 0; element < layout_.array_size; ++element) {
      for (std::uint64_t level = 0; level < level_count_; ++level) {
        const std::uint64_t end = EndOfLevel(level);
        auto surface = TakeSurface(level);
        if (!surface) {
          log::LogError(LogChannel, "DDS Array %d, mipmap %d memory error: start %u, length %u!",
                        static_cast<int>(element), static_cast<int>(level), Shown(end), Shown(size_));
          return {};
        }
        // Filed by level, because an array texture of the pyramid holds one level of all elements,
        // while the file keeps the levels of one element together.
        elements_of_level[level].push_back(std::move(surface));
      }
    }
    std::vector<std::shared_ptr<Mipmap>> levels;
    for (const auto& elements : elements_of_level) {
      auto array = std::make_shared<SurfaceArray>(elements);
      if (array->Count() == 0) return {};
      levels.push_back(std::move(array));
    }
    return levels;
  }

  // The place of the next unread byte, moved on by the takes of all read methods, so the order of
  // those calls is the order of the file.
  LevelCursor cursor_;
  // The size of the whole file, header included, for the messages and for the limit on the level
  // count.
  std::uint64_t size_;
  Layout layout_;
  LevelExtent base_;
  std::uint64_t level_count_;
};

// Both forms of DXT1 share one code, so the file does not keep which of them was written. A
// compressed format without a code can be written only as an array, through the extension header.
std::optional<std::uint32_t> FourCCOfBlocks(CompressFormat format) {
  switch (format) {
    case CompressFormat::DXT1:
    case CompressFormat::DXT1_A1: return FourCC("DXT1");
    case CompressFormat::DXT2: return FourCC("DXT2");
    case CompressFormat::DXT3: return FourCC("DXT3");
    case CompressFormat::DXT4: return FourCC("DXT4");
    case CompressFormat::DXT5: return FourCC("DXT5");
    case CompressFormat::ThreeDC_X: return FourCC("ATI1");
    case CompressFormat::ThreeDC_XY: return FourCC("ATI2");
    default: return std::nullopt;
  }
}

/// The masks of an uncompressed format of at most 32 bits a pixel, the first component in the top bits.
bool DescribeByMasks(const PixelFormatMeta& meta, PixelFormatBlock& block) {
  // On entry, rgb_bits holds the bytes of a pixel and not its bits. The caller multiplies the
  // field by 8 only after this call, so moving that step up would count the bits eight times over.
  const std::uint64_t rgb_bits = 8 * block.rgb_bits;
  std::uint64_t used = 0;
  for (const ComponentMeta& component : meta.components) {
    // The first component without bits ends the list.
    if (component.bits == 0) break;
    used += component.bits;
    // Keeps the shift below from going negative when the components claim more bits than the pixel
    // has.
    if (used > rgb_bits) return false;
    // A shift by 64 or more is undefined, so a component that wide gets all ones directly.
    const std::uint64_t ones = component.bits >= 64 ? UINT64_MAX : (std::uint64_t{1} << component.bits) - 1;
    // With 16 bits and components of 5, 6 and 5, the shifts are 11, 5 and 0, which gives 0xF800,
    // 0x07E0 and 0x001F.
    const auto mask = static_cast<std::uint32_t>(ones << (rgb_bits - used));
    switch (component.type) {
      case ComponentType::X: break;  // padding: the bits that no mask claims
      case ComponentType::A:
        block.flags |= kAlphaPixels;
        block.a_mask = mask;
        break;
      case ComponentType::R: block.r_mask = mask; break;
      case ComponentType::G: block.g_mask = mask; break;
      case ComponentType::B: block.b_mask = mask; break;
      // Luminance and chroma have no place in an RGB description, so such a format is not written
      // by masks.
      default: return false;
    }
  }
  return true;
}

// Starts as zeros, so fields that no step sets are written as 0. The extension counts towards the
// size, and is written, only once has_extension is set.
struct FileHeader {
  Header header{};
  Dx10Header extension{};
  bool has_extension = false;

  std::uint64_t Size() const { return sizeof(Header) + (has_extension ? sizeof(Dx10Header) : 0); }
};

/// The fields that say which kind of texture the file holds: a volume, a cube, a chain of levels.
void DescribeShape(Header& header, std::uint64_t depth, std::uint64_t level_count, MipmapType type) {
  header.magic = kMagic;
  header.size = sizeof(Header) - sizeof(header.magic);
  // Flags and capabilities are assigned here and only added to by later steps, so this function
  // has to run before those that describe the format.
  header.flags = kRequiredFlags;
  header.caps = kTextureCaps;
  header.pixel_format.size = sizeof(PixelFormatBlock);
  // Goes by the depth and not by the type, so a volume of a single slice gets no volume flag and
  // reads back as a surface.
  if (depth >= 2) {
    header.caps2 |= kVolumeCaps2;
    header.flags = kRequiredFlags | kDepthFlag;
    header.caps = kTextureCaps | kComplexCaps;
  }
  if (type == MipmapType::Cube) {
    header.caps2 |= kCubeCaps2;
    header.caps |= kComplexCaps;
  }
  if (level_count > 1) {
    header.flags |= kMipCountFlag;
    header.caps |= kMipmapCaps | kComplexCaps;
  }
}

/// An array is named by its DXGI code in the extension header.
bool DescribeArray(FileHeader& file, PixelFormatDescriptor format, std::uint32_t array_length) {
  // A format without a code, or with the code 0, cannot be named in the extension, so the array is
  // not written.
  const auto code = DxgiFormatTable.CodeOf(format);
  if (!code || *code == 0) {
    log::LogError(LogChannel, "Unsupport dxgi format %s", ToString(format).c_str());
    return false;
  }
  file.header.pixel_format.flags |= kFourCCFlag;
  file.header.pixel_format.four_cc = kDx10;
  file.has_extension = true;
  // The dimension is fixed because the arrays that get here are made of surfaces; arrays of cubes
  // are turned away before a header is made.
  file.extension = {*code, kTexture2DDimension, 0, array_length, 0};
  return true;
}

/// Blocks, and pixels that masks cannot describe, are named by a four-character code and give the size of the level.
void DescribeByCode(Header& header, std::uint32_t code, std::uint64_t linear_size) {
  header.flags |= kLinearSizeFlag;
  header.pitch = static_cast<std::uint32_t>(linear_size);
  header.pixel_format.flags |= kFourCCFlag;
  header.pixel_format.four_cc = code;
}

/// Plain pixels are described by masks, or, since masks hold 32 bits, a float or a wider format by its Direct3D 9
/// code.
bool DescribePlain(Header& header, PixelFormatDescriptor format, const PixelFormatMeta& meta, std::uint64_t width,
                   std::uint64_t linear_size) {
  std::uint64_t pixels_per_unit = 0;
  const std::uint64_t pixel_bytes = BytesPerPixel(format, &pixels_per_unit);
  // Formats that pack several pixels into one unit have no masks for a single pixel, so they are
  // not written here.
  if (pixel_bytes == 0 || pixels_per_unit != 1) return false;
  // Masks say nothing about floats and end at 32 bits, so these formats need a code, and one
  // without a code cannot be written.
  if (meta.components[0].isFloat || pixel_bytes > sizeof(std::uint32_t)) {
    const std::uint32_t code = ToDX9Format(format);
    if (code == 0) return false;
    DescribeByCode(header, code, linear_size);
    return true;
  }
  PixelFormatBlock& block = header.pixel_format;
  header.flags |= kPitchFlag;
  header.pitch = static_cast<std::uint32_t>(BytesPerRow(format, width, kPackedRows));
  block.flags |= kRgb;
  block.rgb_bits = static_cast<std::uint32_t>(pixel_bytes);
  if (!DescribeByMasks(meta, block)) return false;
  // Turns the bytes that DescribeByMasks needed into the bits that the file states.
  block.rgb_bits *= 8;
  return true;
}

/// What both writers put in front of the pixels.
std::optional<FileHeader> MakeHeader(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                     std::uint64_t depth, std::uint64_t array_length, std::uint64_t level_count,
                                     MipmapType type) {
  PixelFormatMeta meta;
  if (!ParseFormat(format, &meta)) return std::nullopt;
  // The header has 32 bits for each of these, so a larger value stops the writing instead of being
  // cut.
  const auto width32 = bytes::Narrow<std::uint32_t>(width);
  const auto height32 = bytes::Narrow<std::uint32_t>(height);
  const auto depth32 = bytes::Narrow<std::uint32_t>(depth);
  const auto levels32 = bytes::Narrow<std::uint32_t>(level_count);
  const auto array32 = bytes::Narrow<std::uint32_t>(array_length);
  if (!width32 || !height32 || !depth32 || !levels32 || !array32) return std::nullopt;

  FileHeader file;
  Header& header = file.header;
  // Runs before the format is described, since it would overwrite the flags that those steps add.
  DescribeShape(header, depth, level_count, type);
  header.width = *width32;
  header.height = *height32;
  header.depth = *depth32;
  header.mip_count = *levels32;

  const std::uint64_t linear_size = BytesTotal(format, width, height, kPackedRows);
  bool described = false;
  // Arrays are decided first, so arrays of blocks also go through the extension header. An array
  // of one element is described like its plain format and reads back as a surface.
  if (array_length >= 2) {
    described = DescribeArray(file, format, *array32);
  } else if (meta.compressed) {
    const auto four_cc = FourCCOfBlocks(meta.Compression());
    if (four_cc) DescribeByCode(header, *four_cc, linear_size);
    described = four_cc.has_value();
  } else {
    described = DescribePlain(header, format, meta, width, linear_size);
  }
  if (!described) return std::nullopt;
  return file;
}

/// The pieces of a level in the order of the file: faces, elements or slices.
std::vector<Plane> PlanesOf(const Mipmap& level, std::uint32_t face_bits) {
  // An empty list reports a missing piece; PlanesOfLevels sees it because the count no longer
  // matches.
  std::vector<Plane> planes;
  switch (level.Type()) {
    case MipmapType::Surface:
    case MipmapType::SurfaceArray:
      for (std::uint64_t index = 0; index < level.GetSurfaceCount(); ++index) {
        const auto surface = level.GetSurface(index);
        if (!surface || !surface->Data()) return {};
        planes.push_back(PlaneOf(*surface->Data()));
      }
      break;
    case MipmapType::Cube:
      for (std::uint64_t face = 0; face < Cube::kFaceCount; ++face) {
        // The faces asked for are those of the base level, so a smaller level that lacks one of
        // them makes the whole list fail.
        if (!(face_bits & (kFirstFaceCaps2 << face))) continue;
        const auto surface = level.GetSurface(face);
        if (!surface || !surface->Data()) return {};
        planes.push_back(PlaneOf(*surface->Data()));
      }
      break;
    case MipmapType::Volume: {
      // A volume is one piece with all its slices, so its size has to be multiplied by the depth
      // wherever pieces are counted.
      planes.push_back(PlaneOf(static_cast<const Volume&>(level)));
      break;
    }
    case MipmapType::CubeArray: break;
  }
  return planes;
}

/// The faces of a cube that the file holds, as the header's bits, and how many there are; one piece for the
/// other kinds.
struct Faces {
  std::uint32_t bits = 0;
  std::uint64_t count = 1;
};

Faces FacesOf(const Mipmap& base) {
  Faces faces;
  if (base.Type() != MipmapType::Cube) return faces;
  // The count starts at 1 for the other kinds and has to begin at zero for a cube. Faces one and
  // three give the bits 0x1400 and a count of 2.
  faces.count = 0;
  for (std::uint64_t face = 0; face < Cube::kFaceCount; ++face) {
    if (!base.GetSurface(face)) continue;
    faces.bits |= kFirstFaceCaps2 << face;
    ++faces.count;
  }
  return faces;
}

/// The pieces of every level, adding the bytes of each to `total`. Nothing when a level is not uniform, lacks a
/// piece, or would pass the sizes that can be counted.
std::optional<std::vector<std::vector<Plane>>> PlanesOfLevels(const Pyramid& pyramid, const Faces& faces,
                                                              std::uint64_t& total) {
  const std::shared_ptr<Mipmap> base = pyramid.GetBaseMipmap();
  const PixelFormatDescriptor format = pyramid.Format();
  // The number of pieces is taken from the base once, and each level has to supply exactly that
  // many.
  const std::uint64_t pieces = base->Type() == MipmapType::Cube ? faces.count : base->ArrayLength();
  std::vector<std::vector<Plane>> planes_of_level;
  for (std::uint64_t level = 0; level < pyramid.LevelsCurrent(); ++level) {
    const std::shared_ptr<Mipmap> mipmap = pyramid.GetMipmap(level);
    if (!IsUniform(*mipmap)) return std::nullopt;
    std::vector<Plane> planes = PlanesOf(*mipmap, faces.bits);
    if (planes.size() != pieces) return std::nullopt;
    // The bytes of one slice, times the depth, times the pieces, with overflow checked: six faces
    // of 256x256 at 4 bytes a pixel add 6 x 262144 = 1572864.
    const auto level_bytes =
        bytes::Product(BytesTotal(format, mipmap->Width(), mipmap->Height(), kPackedRows), mipmap->Depth(), pieces);
    const auto sum = level_bytes ? bytes::Sum(total, *level_bytes) : std::nullopt;
    if (!sum) return std::nullopt;
    // The caller starts the total at the size of its headers, so in the end it is the size of the
    // whole file.
    total = *sum;
    planes_of_level.push_back(std::move(planes));
  }
  return planes_of_level;
}

/// Copies the pieces after the header: faces and elements hold all their levels before the next one begins.
void WritePieces(const Pyramid& pyramid, const std::vector<std::vector<Plane>>& planes_of_level, char* out) {
  const PixelFormatDescriptor format = pyramid.Format();
  // Needs at least one level. The count of the first level holds for the others, as PlanesOfLevels
  // has compared them.
  const std::size_t pieces = planes_of_level.front().size();
  // The piece is the outer loop and the level the inner one, as LevelReader expects: for a cube,
  // face one with all its levels, then face two.
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    for (std::uint64_t level = 0; level < planes_of_level.size(); ++level) {
      const std::shared_ptr<Mipmap> mipmap = pyramid.GetMipmap(level);
      const std::uint64_t pitch = BytesPerRow(format, mipmap->Width(), kPackedRows);
      // The same product that PlanesOfLevels added up, so the writes end exactly where the buffer
      // does. A change to one formula must be made in both.
      const std::uint64_t piece_bytes =
          BytesTotal(format, mipmap->Width(), mipmap->Height(), kPackedRows) * mipmap->Depth();
      CopyPlane(planes_of_level[level][piece], pitch, {out, piece_bytes});
      out += piece_bytes;
    }
  }
}

}  // namespace

std::shared_ptr<Image> ImageDDS::Create(std::shared_ptr<char> buffer, std::size_t size) {
  // Keeps only the image, so a caller who needs the reason of a refusal has to use Read.
  return Read(std::move(buffer), size).image;
}

ImageRead ImageDDS::Read(std::shared_ptr<char> buffer, std::size_t size) {
  if (!buffer) return Refusal::Truncated;
  bytes::Reader in(bytes::AsBytes(buffer.get(), size));
  const auto header = in.Read<Header>();
  if (!header) return Refusal::Truncated;
  if (header->magic != kMagic) return Refusal::Corrupt;
  if (header->width == 0 || header->height == 0) return Refusal::Corrupt;

  // A depth or level count of 0 is read as 1, since files may leave unused fields empty.
  const std::uint64_t depth = std::max<std::uint32_t>(1, header->depth);
  const std::uint64_t level_count = std::max<std::uint32_t>(1, header->mip_count);
  const auto plain_type = PlainTypeOf(*header, depth);
  if (!plain_type) return plain_type.Reason();
  const auto layout = LayoutOf(*header, in);
  if (!layout) return layout.Reason();
  // Comes after the layout because the array size is known only once the extension has been read.
  const auto type = ArrayTypeOf(*plain_type, layout->array_size);
  if (!type) return type.Reason();
  if (*type == MipmapType::CubeArray) return Refusal::NotSupported;  // no level of an array of cubes is read

  const LevelExtent base{header->width, header->height, depth};
  // The whole capability word is passed as the face bits; ReadCubes tests only the six bits of the
  // faces.
  auto levels = LevelReader(buffer, size, *layout, base, level_count).Read(*type, header->caps2);
  if (levels.empty()) return Refusal::Truncated;

  const Description description{header->width, header->height, depth, layout->array_size > 1, layout->format, *type};
  auto pyramid = Pyramid::Make(std::move(levels), ImageOrigin::Top);
  return std::shared_ptr<Image>(new ImageDDS(description, std::move(pyramid)));
}

std::shared_ptr<char> ToImageDDS(const Pyramid* pyramid, std::size_t* size) {
  // Each failure returns null and leaves `size` untouched; it is set only once the file is
  // complete.
  if (pyramid == nullptr || !HasHalvingLevels(*pyramid)) return nullptr;
  const std::shared_ptr<Mipmap> base = pyramid->GetBaseMipmap();
  if (base->Type() == MipmapType::CubeArray) {
    log::CLogError(LogChannel, "Unkown mipmap type.");
    return nullptr;
  }
  auto file = MakeHeader(pyramid->Format(), base->Width(), base->Height(), base->Depth(), base->ArrayLength(),
                         pyramid->LevelsCurrent(), base->Type());
  if (!file) return nullptr;
  const Faces faces = FacesOf(*base);
  // MakeHeader marks a cube as such but does not know its faces, so their bits are added here. For
  // other kinds there are none and the header stays as it is.
  file->header.caps2 |= faces.bits;

  std::uint64_t total = file->Size();
  const auto planes_of_level = PlanesOfLevels(*pyramid, faces, total);
  if (!planes_of_level) return nullptr;

  // Allocated only after every level has been checked and counted, so a pyramid that cannot be
  // written costs no buffer.
  std::shared_ptr<char> bytes = NewFileBuffer(total);
  if (!bytes) return nullptr;
  std::memcpy(bytes.get(), &file->header, sizeof(Header));
  if (file->has_extension) std::memcpy(bytes.get() + sizeof(Header), &file->extension, sizeof(Dx10Header));
  WritePieces(*pyramid, *planes_of_level, bytes.get() + file->Size());
  *size = total;
  return bytes;
}

std::shared_ptr<char> ToImageDDS(const SurfaceData* data, std::size_t* size) {
  // Blocks are refused in this form; a pyramid with compressed levels goes through the other
  // overload.
  if (data == nullptr || data->IsCompressed()) return nullptr;
  // With an array length of 1 no extension is ever made, so the pixels always start right behind
  // the 128-byte header.
  const auto file = MakeHeader(data->Format(), data->Width(), data->Height(), 1, 1, 1, MipmapType::Surface);
  if (!file) return nullptr;

  const std::uint64_t pixels = BytesTotal(data->Format(), data->Width(), data->Height(), kPackedRows);
  const auto total = bytes::Sum(sizeof(Header), pixels);
  // A total that overflows and a failed allocation both leave the pointer null, so one test below
  // covers the two.
  std::shared_ptr<char> bytes = total ? NewFileBuffer(*total) : nullptr;
  if (!bytes) return nullptr;
  std::memcpy(bytes.get(), &file->header, sizeof(Header));
  CopyPlane(PlaneOf(*data), BytesPerRow(data->Format(), data->Width(), kPackedRows),
            {bytes.get() + sizeof(Header), pixels});
  *size = *total;
  return bytes;
}

namespace {

// The size test protects the load of four bytes. A match is only a first guess, and Read still has
// to accept the header.
bool IsDdsFile(const char* data, std::size_t size) { return size >= 4 && bytes::Load<std::uint32_t>(data) == kMagic; }

}  // namespace

// clang-format off
constinit const FileFormat kDdsFile = {
    ImageFormat::DDS, "DDS", &IsDdsFile, &ImageDDS::Read, &WithoutFlags<&ToImageDDS>, &ToImageDDS};
// clang-format on

}  // namespace halvo::image
