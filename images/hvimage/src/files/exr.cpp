// OpenEXR files, through the OpenEXR library: RGB, RGBA, Y and YA files of half, float or unsigned integer samples
// are read; thirteen RGB and RGBA formats are written with the compression that the save flags name.
#include "hvimage/image_exr.h"

#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>
#include <openexr.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytes/reader.h"
#include "files/file_format.h"
#include "hvimage/format_literal.h"
#include "raster.h"

namespace halvo::image {
namespace {

/// A refusal of our own checks, with its kind; the library's own exceptions say only that the file is bad.
struct Refused : Iex::InputExc {
  Refused(Refusal kind, const char* text) : Iex::InputExc(text), refusal(kind) {}
  Refusal refusal;
};

/// Reads the caller's bytes in place.
class MemoryIStream final : public Imf::IStream {
 public:
  explicit MemoryIStream(bytes::View file) : Imf::IStream(""), file_(file) {}

  bool read(char out[], int count) override {
    if (count < 0 || static_cast<std::uint64_t>(count) > file_.size() - position_) {
      throw Refused(Refusal::Truncated, "Unexpected end of file.");
    }
    std::memcpy(out, file_.data() + position_, count);
    position_ += count;
    return position_ < file_.size();
  }
  std::uint64_t tellg() override { return position_; }
  void seekg(std::uint64_t position) override {
    if (position > file_.size()) throw Refused(Refusal::Truncated, "Read EXR error");
    position_ = position;
  }
  void clear() override {}

 private:
  bytes::View file_;
  std::uint64_t position_ = 0;
};

/// Collects what the library writes in an array that it grows by doubling.
class MemoryOStream final : public Imf::OStream {
 public:
  MemoryOStream() : Imf::OStream("") {}

  void write(const char bytes[], int count) override {
    const std::uint64_t end = position_ + static_cast<std::uint64_t>(count);
    if (end > capacity_) {
      const std::uint64_t capacity = std::max<std::uint64_t>(end, 2 * capacity_);
      auto grown = std::make_unique<char[]>(capacity);
      if (length_ > 0) std::memcpy(grown.get(), buffer_.get(), length_);
      buffer_ = std::move(grown);
      capacity_ = capacity;
    }
    std::memcpy(buffer_.get() + position_, bytes, count);
    position_ = end;
    length_ = std::max(length_, position_);
  }
  std::uint64_t tellp() override { return position_; }
  void seekp(std::uint64_t position) override { position_ = position; }

  std::uint64_t Length() const { return length_; }
  std::shared_ptr<char> Release() { return std::shared_ptr<char>(buffer_.release(), array_deleter<char>()); }

 private:
  std::unique_ptr<char[]> buffer_;
  std::uint64_t capacity_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
};

struct Failure {
  std::string channels;
};

struct Layout {
  PixelFormatDescriptor format = kNoFormat;
  Imf::PixelType type = Imf::HALF;
  std::uint64_t channels = 0;
};

Layout ChooseFormat(const Imf::ChannelList& list) {
  std::string names;
  Layout layout;
  bool first = true;
  for (auto channel = list.begin(); channel != list.end(); ++channel, ++layout.channels) {
    if (!first) names += ", ";
    names += channel.name();
    if (first) layout.type = channel.channel().type;
    first = false;
  }
  const auto has = [&](const char* name) { return list.findChannel(name) != nullptr; };
  const bool rgb = has("R") && has("G") && has("B");
  const bool known = (layout.channels == 1 && has("Y")) || (layout.channels == 2 && has("Y") && has("A")) ||
                     (layout.channels == 3 && rgb) || (layout.channels == 4 && rgb && has("A"));
  if (!known) throw Failure{names};
  const bool alpha = layout.channels == 2 || layout.channels == 4;
  switch (layout.type) {
    case Imf::UINT: layout.format = alpha ? "A32B32G32R32"_format : "B32G32R32"_format; break;
    case Imf::HALF: layout.format = alpha ? "A16fB16fG16fR16f"_format : "B16fG16fR16f"_format; break;
    case Imf::FLOAT: layout.format = alpha ? "A32fB32fG32fR32f"_format : "B32fG32fR32f"_format; break;
    default: throw Failure{names};
  }
  return layout;
}

// The file's header goes through the library's own strict parser first: its image classes take the sizes of
// attributes and tables on trust, and allocate them before they read.

std::int64_t ReadAt(exr_const_context_t, void* file, void* out, std::uint64_t size, std::uint64_t offset,
                    exr_stream_error_func_ptr_t) {
  const auto& bytes = *static_cast<const bytes::View*>(file);
  if (offset >= bytes.size()) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(size, bytes.size() - offset);
  std::memcpy(out, bytes.data() + offset, count);
  return static_cast<std::int64_t>(count);
}

std::int64_t SizeOf(exr_const_context_t, void* file) {
  return static_cast<std::int64_t>(static_cast<const bytes::View*>(file)->size());
}

void Quiet(exr_const_context_t, exr_result_t, const char*) {}

/// The most bytes that a packed byte unpacks to, by the file's compression: none, run lengths (two bytes give 128),
/// deflate of one line and of sixteen, PIZ (a Huffman code of runs of up to 255 samples, with room to spare), PXR24
/// (deflate over three bytes of every four), B44 and B44A (three bytes for a flat block of 32), and DWAA and DWAB
/// (deflate over one value for each block of 64 samples).
constexpr std::uint64_t kMostUnpackedPerByte[] = {1, 64, 1032, 1032, 1024, 1376, 11, 11, 66048, 66048};
static_assert(std::size(kMostUnpackedPerByte) == EXR_COMPRESSION_LAST_TYPE);

constexpr std::uint32_t kMultiPartOrDeep = 0x1800;
constexpr std::uint64_t kLongestName = 255;
constexpr std::uint64_t kChunksInMemory = 4;

/// The bytes of the attribute types whose values the image classes read field by field, whatever size the file gives.
std::optional<std::uint64_t> FixedSize(std::string_view type) {
  constexpr std::pair<std::string_view, std::uint64_t> kSizes[] = {
      {"box2i", 16},
      {"box2f", 16},
      {"compression", 1},
      {"lineOrder", 1},
      {"envmap", 1},
      {"deepImageState", 1},
      {"float", 4},
      {"int", 4},
      {"double", 8},
      {"v2i", 8},
      {"v2f", 8},
      {"v2d", 16},
      {"v3i", 12},
      {"v3f", 12},
      {"v3d", 24},
      {"m33f", 36},
      {"m33d", 72},
      {"m44f", 64},
      {"m44d", 128},
      {"rational", 8},
      {"timecode", 8},
      {"keycode", 28},
      {"chromaticities", 32},
      {"tiledesc", 9},
  };
  for (const auto& [name, size] : kSizes) {
    if (name == type) return size;
  }
  return std::nullopt;
}

/// Whether a value of a type that the image classes parse by its own contents fills exactly its size.
bool FillsItsSize(std::string_view type, bytes::View value) {
  bytes::Reader in(value);
  if (type == "chlist") {
    for (;;) {
      const auto name = in.TakeUntil('\0');
      if (!name || name->size() > kLongestName) return false;
      if (name->empty()) return in.AtEnd();
      if (!in.Skip(16)) return false;
    }
  }
  if (type == "stringvector") {
    while (!in.AtEnd()) {
      const auto length = in.Read<std::int32_t>();
      if (!length || *length < 0 || !in.Skip(*length)) return false;
    }
    return true;
  }
  if (type == "preview") {
    std::uint32_t width = 0, height = 0;
    return in.ReadInto(width, height) && std::uint64_t{width} * height * 4 == in.Remaining();
  }
  return type != "idmanifest";
}

/// Whether the version field names several parts or deep data, kinds of file that the reader does not decode.
bool MultiPartOrDeep(bytes::View file) {
  bytes::Reader in(file);
  std::uint32_t magic = 0, version = 0;
  return in.ReadInto(magic, version) && (version & kMultiPartOrDeep);
}

/// Walks the attributes as the image classes do, and checks that each lies inside the file and is read as far as its
/// size says; otherwise the classes could take any later bytes for a size and allocate it. No name may come twice:
/// the classes keep the last of them, and the strict parser, which checks the sizes, the first.
bool AttributesFit(bytes::View file) {
  bytes::Reader in(file);
  std::uint32_t magic = 0, version = 0;
  if (!in.ReadInto(magic, version) || (version & kMultiPartOrDeep)) return false;
  std::set<std::string_view> names;
  for (;;) {
    const auto name = in.TakeUntil('\0');
    if (!name || name->size() > kLongestName) return false;
    if (name->empty()) return true;
    if (!names.insert(*name).second) return false;
    const auto type = in.TakeUntil('\0');
    const auto size = in.Read<std::int32_t>();
    if (!type || type->size() > kLongestName || !size || *size < 0) return false;
    const auto value = in.Take(*size);
    if (!value) return false;
    const auto fixed = FixedSize(*type);
    if (fixed ? *fixed != value->size() : !FillsItsSize(*type, *value)) return false;
  }
}

class HeaderCheck {
 public:
  explicit HeaderCheck(bytes::View file) : file_(file) {
    exr_context_initializer_t setup = EXR_DEFAULT_CONTEXT_INITIALIZER;
    setup.user_data = &file_;
    setup.read_fn = ReadAt;
    setup.size_fn = SizeOf;
    setup.error_handler_fn = Quiet;
    setup.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    if (exr_start_read(&context_, "memory", &setup) != EXR_ERR_SUCCESS) context_ = nullptr;
  }
  ~HeaderCheck() {
    if (context_) exr_finish(&context_);
  }
  HeaderCheck(const HeaderCheck&) = delete;
  HeaderCheck& operator=(const HeaderCheck&) = delete;

  /// Throws the library's kind of exception for a file that is not one plain picture within the ceiling, or whose
  /// table of chunks would pass its end.
  void Check() const {
    int parts = 0;
    exr_storage_t storage = EXR_STORAGE_LAST_TYPE;
    exr_attr_box2i_t window = {};
    const exr_attr_chlist_t* channels = nullptr;
    std::int32_t chunks = 0;
    if (MultiPartOrDeep(file_)) throw Refused(Refusal::NotSupported, "Unsupported file.");
    if (!context_ || !AttributesFit(file_) || exr_get_count(context_, &parts) != EXR_ERR_SUCCESS ||
        exr_get_storage(context_, 0, &storage) != EXR_ERR_SUCCESS ||
        exr_get_data_window(context_, 0, &window) != EXR_ERR_SUCCESS ||
        exr_get_channels(context_, 0, &channels) != EXR_ERR_SUCCESS ||
        exr_get_chunk_count(context_, 0, &chunks) != EXR_ERR_SUCCESS) {
      throw Iex::InputExc("Damaged or unsupported file.");
    }
    if (parts != 1 || (storage != EXR_STORAGE_SCANLINE && storage != EXR_STORAGE_TILED))
      throw Refused(Refusal::NotSupported, "Unsupported file.");
    const std::int64_t width = std::int64_t{window.max.x} - window.min.x + 1;
    const std::int64_t height = std::int64_t{window.max.y} - window.min.y + 1;
    if (width <= 0 || height <= 0) throw Iex::InputExc("Invalid data window.");
    if (channels->num_channels > 4) {
      // More than any layout has; the library would keep them all in memory before they were refused.
      std::string names;
      for (int i = 0; i < channels->num_channels; ++i) {
        names += (i ? ", " : "") + std::string(channels->entries[i].name.str, channels->entries[i].name.length);
      }
      throw Failure{names};
    }
    if (channels->num_channels <= 0) throw Iex::InputExc("No channels.");
    // Half samples take 2 bytes, the others 4; one or three channels become three components, the rest four.
    const std::uint64_t sample = channels->entries[0].pixel_type == EXR_PIXEL_HALF ? 2 : 4;
    const std::uint64_t components = channels->num_channels % 2 ? 3 : 4;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > ~std::uint64_t{0} / (sample * components) || !raster::WithinCap(pixels * sample * components)) {
      throw Refused(Refusal::TooLarge, "Image too large.");
    }
    if (chunks < 0 || static_cast<std::uint64_t>(chunks) > file_.size() / sizeof(std::uint64_t)) {
      throw Refused(Refusal::Truncated, "Unexpected end of file.");
    }
    CheckChunks(storage, window);
    // The library keeps a few chunks of the file's own channels in memory at once.
    std::uint64_t chunk_size = 0;
    if (exr_get_chunk_unpacked_size(context_, 0, &chunk_size) != EXR_ERR_SUCCESS ||
        chunk_size > LargestDecodedImage() / kChunksInMemory) {
      throw Refused(Refusal::TooLarge, "Chunks too large.");
    }
  }

 private:
  /// Throws for chunks of the first level that pass the end of the file, that together hold more than the file, or
  /// that unpack to more than their compression can give. Each chunk's position takes 8 bytes of the file, so the walk
  /// is as long as the file allows.
  void CheckChunks(exr_storage_t storage, exr_attr_box2i_t window) const {
    std::uint64_t packed = 0;
    const auto check = [&](exr_result_t result, const exr_chunk_info_t& chunk) {
      // A chunk that the library cannot find in the file lies past its end, as a cut-off file's chunks do.
      if (result != EXR_ERR_SUCCESS || chunk.data_offset > file_.size() ||
          chunk.packed_size > file_.size() - chunk.data_offset) {
        throw Refused(Refusal::Truncated, "Chunks larger than the file.");
      }
      if (chunk.compression >= std::size(kMostUnpackedPerByte) || chunk.packed_size > file_.size() - packed ||
          chunk.unpacked_size / kMostUnpackedPerByte[chunk.compression] > chunk.packed_size) {
        throw Iex::InputExc("Chunks larger than the file.");
      }
      packed += chunk.packed_size;
    };
    exr_chunk_info_t chunk = {};
    if (storage == EXR_STORAGE_SCANLINE) {
      std::int32_t lines = 0;
      if (exr_get_scanlines_per_chunk(context_, 0, &lines) != EXR_ERR_SUCCESS || lines <= 0) {
        throw Iex::InputExc("Damaged or unsupported file.");
      }
      for (std::int64_t y = window.min.y; y <= window.max.y; y += lines) {
        check(exr_read_scanline_chunk_info(context_, 0, static_cast<int>(y), &chunk), chunk);
      }
      return;
    }
    std::int32_t tile_width = 0, tile_height = 0, level_width = 0, level_height = 0;
    if (exr_get_tile_sizes(context_, 0, 0, 0, &tile_width, &tile_height) != EXR_ERR_SUCCESS ||
        exr_get_level_sizes(context_, 0, 0, 0, &level_width, &level_height) != EXR_ERR_SUCCESS || tile_width <= 0 ||
        tile_height <= 0) {
      throw Iex::InputExc("Damaged or unsupported file.");
    }
    for (std::int32_t ty = 0; ty < (std::int64_t{level_height} + tile_height - 1) / tile_height; ++ty) {
      for (std::int32_t tx = 0; tx < (std::int64_t{level_width} + tile_width - 1) / tile_width; ++tx) {
        check(exr_read_tile_chunk_info(context_, 0, tx, ty, 0, 0, &chunk), chunk);
      }
    }
  }

  bytes::View file_;
  exr_context_t context_ = nullptr;
};

Outcome<std::shared_ptr<SurfaceData>> Decode(bytes::View file) {
  HeaderCheck(file).Check();
  MemoryIStream stream(file);
  Imf::InputFile input(stream, Imf::globalThreadCount());
  const Imath::Box2i window = input.header().dataWindow();
  const Layout layout = ChooseFormat(input.header().channels());
  const std::uint64_t width = std::int64_t{window.max.x} - window.min.x + 1;
  const std::uint64_t height = std::int64_t{window.max.y} - window.min.y + 1;
  auto store = raster::NewPicture(width, height, layout.format);
  if (!store) return Refusal::TooLarge;

  const std::uint64_t pixel_bytes = BytesPerPixel(layout.format);
  const std::uint64_t c = pixel_bytes / ChannelCount(layout.format);
  char* base = store->Buffer();
  const auto slice = [&](std::uint64_t offset, double fill) {
    return Imf::Slice::Make(layout.type, base + offset, window, pixel_bytes, store->BytesPerRow(), 1, 1, fill);
  };
  Imf::FrameBuffer frame;
  if (layout.channels <= 2) {
    frame.insert("Y", slice(0, 0.0));
    if (layout.channels == 2) frame.insert("A", slice(3 * c, 1.0));
  } else {
    frame.insert("R", slice(0, 0.0));
    frame.insert("G", slice(c, 0.0));
    frame.insert("B", slice(2 * c, 0.0));
    if (layout.channels == 4) frame.insert("A", slice(3 * c, 1.0));
  }
  input.setFrameBuffer(frame);
  input.readPixels(window.min.y, window.max.y);

  if (layout.channels <= 2) {
    for (std::uint64_t y = 0; y < height; ++y) {
      std::uint8_t* pixel = raster::Row(*store, y);
      for (std::uint64_t x = 0; x < width; ++x, pixel += pixel_bytes) {
        std::memcpy(pixel + c, pixel, c);
        std::memcpy(pixel + 2 * c, pixel, c);
      }
    }
  }
  return store;
}

// Writing.

const PixelFormatDescriptor kWritable[] = {
    "B16G16R16"_format,        "R16G16B16"_format,        "B32G32R32"_format,        "R32G32B32"_format,
    "B16fG16fR16f"_format,     "R16fG16fB16f"_format,     "B32fG32fR32f"_format,     "R32fG32fB32f"_format,
    "A32B32G32R32"_format,     "A16fB16fG16fR16f"_format, "A16fR16fG16fB16f"_format, "A32fB32fG32fR32f"_format,
    "A32fR32fG32fB32f"_format,
};

/// 16-bit integers widened to the 32 bits of the file's integer samples, in tight rows.
std::vector<std::uint32_t> Widened(const SurfaceData& data) {
  std::vector<std::uint32_t> samples(data.Width() * data.Height() * 3);
  std::uint32_t* out = samples.data();
  for (std::uint64_t y = 0; y < data.Height(); ++y) {
    const std::uint8_t* row = raster::Row(data, y);
    for (std::uint64_t i = 0; i < data.Width() * 3; ++i) *out++ = bytes::Load<std::uint16_t>(row + 2 * i);
  }
  return samples;
}

std::shared_ptr<char> Encode(const SurfaceData& data, std::size_t* size, int flags) {
  const PixelFormatDescriptor format = data.Format();
  if (flags < 0 || flags >= Imf::NUM_COMPRESSION_METHODS) throw Iex::ArgExc("Unknown compression.");
  const std::uint64_t channels = ChannelCount(format);
  std::uint64_t pixel_bytes = BytesPerPixel(format);
  const char* base = data.Buffer();
  std::uint64_t row_bytes = data.BytesPerRow();
  std::vector<std::uint32_t> widened;
  if (pixel_bytes == 6 && !HasFloatComponent(format)) {
    widened = Widened(data);
    base = reinterpret_cast<const char*>(widened.data());
    pixel_bytes = 12;
    row_bytes = 12 * data.Width();
  }
  const Imf::PixelType type = !HasFloatComponent(format) ? Imf::UINT : pixel_bytes <= 8 ? Imf::HALF : Imf::FLOAT;
  const std::uint64_t c = pixel_bytes / channels;

  Imf::Header header(static_cast<int>(data.Width()), static_cast<int>(data.Height()), 1.0f, Imath::V2f(0, 0), 1.0f,
                     Imf::INCREASING_Y, static_cast<Imf::Compression>(flags));
  const char* names[] = {"R", "G", "B", "A"};
  for (std::uint64_t i = 0; i < channels; ++i) header.channels().insert(names[i], Imf::Channel(type));

  // Component 0 is the most significant, so a format named with R last has red first in memory.
  ComponentMeta last;
  ParseComponent(format, channels - 1, &last);
  const bool red_first = last.type == ComponentType::R;
  Imf::FrameBuffer frame;
  const auto slice = [&](std::uint64_t offset) {
    return Imf::Slice(type, const_cast<char*>(base) + offset, pixel_bytes, row_bytes);
  };
  frame.insert("R", slice(red_first ? 0 : 2 * c));
  frame.insert("G", slice(c));
  frame.insert("B", slice(red_first ? 2 * c : 0));
  if (channels == 4) frame.insert("A", slice(3 * c));

  MemoryOStream stream;
  {
    Imf::OutputFile output(stream, header, Imf::globalThreadCount());
    output.setFrameBuffer(frame);
    output.writePixels(static_cast<int>(data.Height()));
  }
  *size = stream.Length();
  return stream.Release();
}

}  // namespace

std::shared_ptr<Image> ImageEXR::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageEXR::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImageEXR>(
      std::move(buffer), [size](const char* file) -> Outcome<std::shared_ptr<SurfaceData>> {
        try {
          return Decode(bytes::AsBytes(file, size));
        } catch (const Failure& failure) {
          log::LogError(LogChannel, "ERROR: Can not load EXR image which format is %s", failure.channels.c_str());
          return Refusal::NotSupported;
        } catch (const std::exception& error) {
          log::LogError(LogChannel, "Can not load EXR image, ERROR MESSAGE: %s", error.what());
          if (dynamic_cast<const std::bad_alloc*>(&error)) return Refusal::TooLarge;
          const auto* refused = dynamic_cast<const Refused*>(&error);
          return refused ? refused->refusal : Refusal::Corrupt;
        }
      });
}

std::shared_ptr<char> ToImageEXR(const SurfaceData* data, std::size_t* size, int flags) {
  const PixelFormatDescriptor format = data->Format();
  if (std::find(std::begin(kWritable), std::end(kWritable), format) == std::end(kWritable) ||
      !std::in_range<int>(data->Width()) || !std::in_range<int>(data->Height())) {
    log::LogError(LogChannel, "Can not convert format %s to exr", ToString(format).c_str());
    return nullptr;
  }
  try {
    return Encode(*data, size, flags);
  } catch (const std::exception& error) {
    log::LogError(LogChannel, "ERROR MESSAGE: %s , Can not convert format %s to exr", error.what(),
                  ToString(format).c_str());
  }
  return nullptr;
}

namespace {

bool IsExrFile(const char* data, std::size_t size) { return Holds(data, size, 0, "\x76\x2f\x31\x01"); }

}  // namespace

// clang-format off
constinit const FileFormat kExrFile = {
    ImageFormat::EXR, "EXR", &IsExrFile, &ImageEXR::Read, &ToImageEXR, nullptr};
// clang-format on

}  // namespace halvo::image
