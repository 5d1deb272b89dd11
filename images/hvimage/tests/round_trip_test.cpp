// What each writer makes of every format that it takes reads back, in this reader and in Pillow, as the colours that
// the source held, within one step of its channels, and with the alpha that the source held where the format has alpha:
// opaque, fully transparent or varying.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <algorithm>
#include <array>
#include <cctype>

#include "hvimage/format_literal.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_tga.h"
#include "raster_files.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::image {
namespace {

using namespace fixtures;

/// One channel of a format as its name gives it, most significant first.
struct Field {
  char channel;  ///< R, G, B, A, X, or L for the one channel of a grey format
  int bits;
  bool is_float;
};

/// The fields of a format from its name alone, such as "A1R5G5B5" or "A32fR32fG32fB32f"; the sRGB prefix says
/// nothing of where the bits lie.
std::vector<Field> FieldsOf(std::string name) {
  if (name.rfind("s_", 0) == 0) name = name.substr(2);
  std::vector<Field> fields;
  for (std::size_t i = 0; i < name.size();) {
    Field field{name[i++], 0, false};
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
      field.bits = field.bits * 10 + (name[i++] - '0');
    if (i < name.size() && name[i] == 'f') field.is_float = true, ++i;
    fields.push_back(field);
  }
  // A format of one channel is grey to the writers that take it.
  if (fields.size() == 1) fields[0].channel = 'L';
  return fields;
}

/// A pixel as values from 0 to 1: red, green, blue and alpha, alpha 1 where the format has none.
using Unit = std::array<double, 4>;

int Slot(char channel) {
  return channel == 'R' ? 0 : channel == 'G' ? 1 : channel == 'B' ? 2 : channel == 'A' ? 3 : -1;
}

/// Reads pixel `index` of packed `pixels`. Integer pixels are one little-endian word, their fields from the top bits
/// down; float pixels hold their elements in the reverse order of the name, as integer words of whole bytes do.
Unit UnitOf(const std::vector<Field>& fields, const Bytes& pixels, std::size_t index) {
  int bits = 0;
  for (const Field& field : fields) bits += field.bits;
  const std::size_t bytes = bits / 8;
  const std::uint8_t* pixel = pixels.data() + index * bytes;
  Unit unit = {0, 0, 0, 1};
  const auto put = [&](const Field& field, double value) {
    if (field.channel == 'L') {
      unit[0] = unit[1] = unit[2] = value;
    } else if (Slot(field.channel) >= 0) {
      unit[Slot(field.channel)] = value;
    }
  };
  if (fields[0].is_float) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      float value;
      std::memcpy(&value, pixel + 4 * (fields.size() - 1 - i), 4);
      put(fields[i], std::clamp(static_cast<double>(value), 0.0, 1.0));
    }
    return unit;
  }
  unsigned __int128 word = 0;
  for (std::size_t i = bytes; i-- > 0;) word = word << 8 | pixel[i];
  int shift = bits;
  for (const Field& field : fields) {
    shift -= field.bits;
    const double largest = std::ldexp(1.0, field.bits) - 1;
    put(field, static_cast<double>((word >> shift) & static_cast<unsigned __int128>(largest)) / largest);
  }
  return unit;
}

bool HasAlpha(const std::vector<Field>& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const Field& field) { return field.channel == 'A'; });
}

/// The field of a format that holds `slot` (0 red to 3 alpha), or nothing.
const Field* FieldOf(const std::vector<Field>& fields, int slot) {
  for (const Field& field : fields) {
    if (Slot(field.channel) == slot || (field.channel == 'L' && slot < 3)) return &field;
  }
  return nullptr;
}

/// How far a value of channel `slot` may come back from the source's, as a fraction of the whole range. A field
/// widened into a deeper one fills no low bits, so b bits read back as r bits lie up to 2^(r - b) - 1 steps of r
/// below (5-bit 31 as 248 of 255); one narrowed into a shallower one loses up to a step of it. Floats may pass
/// through bytes on the way, truncated at both ends.
double Tolerance(const std::vector<Field>& source, const std::vector<Field>& read, int slot) {
  const Field* from = FieldOf(source, slot);
  const Field* to = FieldOf(read, slot);
  if (from && from->is_float) return 2.0 / 255;
  const int b = from ? std::min(from->bits, 16) : 16;
  const int r = to && !to->is_float ? std::min(to->bits, 16) : 16;
  const double steps = std::ldexp(1.0, r) - 1;
  return r >= b ? (std::ldexp(1.0, r - b) - 1) / steps : 1 / steps;
}

enum class Alpha { Opaque, Transparent, Varying };

const char* NameOf(Alpha alpha) {
  return alpha == Alpha::Opaque ? "opaque" : alpha == Alpha::Transparent ? "transparent" : "varying alpha";
}

/// Noise in every field, with the alpha field as `alpha` says; float fields take values from 0 to 1.
Store Source(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height, Alpha alpha) {
  const std::vector<Field> fields = FieldsOf(ToString(format));
  std::mt19937 random(static_cast<unsigned>(format) + static_cast<unsigned>(alpha));
  int bits = 0;
  for (const Field& field : fields) bits += field.bits;
  Bytes pixels(width * height * bits / 8);
  for (std::size_t i = 0; i < width * height; ++i) {
    std::uint8_t* pixel = pixels.data() + i * bits / 8;
    if (fields[0].is_float) {
      for (std::size_t k = 0; k < fields.size(); ++k) {
        float value = std::uniform_real_distribution<float>(0, 1)(random);
        if (fields[k].channel == 'A' && alpha != Alpha::Varying) value = alpha == Alpha::Opaque ? 1.0f : 0.0f;
        std::memcpy(pixel + 4 * (fields.size() - 1 - k), &value, 4);
      }
      continue;
    }
    unsigned __int128 word = 0;
    for (const Field& field : fields) {
      const std::uint64_t largest = (std::uint64_t{1} << field.bits) - 1;
      std::uint64_t value = random() & largest;
      if (field.channel == 'A' && alpha != Alpha::Varying) value = alpha == Alpha::Opaque ? largest : 0;
      word = word << field.bits | value;
    }
    for (int b = 0; b < bits / 8; ++b) pixel[b] = static_cast<std::uint8_t>(word >> 8 * b);
  }
  return StoreOf(format, width, height, pixels);
}

bool HasPillow() {
  static const bool has = testkit::Run(testkit::Python({"-c", "import PIL"})).Succeeded();
  return has;
}

Bytes PillowReadsRgba(const std::string& file) {
  const testkit::TempDir directory;
  const std::string path = directory.Write("file", file);
  return ByteString(testkit::OutputOf(testkit::Python({HALVO_TESTS_DIR "/file_peers.py", "read", path, "RGBA"})));
}

/// What Pillow makes of a file: all of it, its colours only (it reads no alpha from 16-bit bitmaps and targas), or
/// nothing (it takes a targa of 16-bit grey for grey and alpha, and has no 32-bit grey).
enum class Peer { All, Colours, None };

struct Case {
  ImageFormat writer;
  PixelFormatDescriptor format;
  int flags = 0;
  Peer peer = Peer::All;
  /// A bitmap says nothing of alpha: its readers take the top bits for alpha only where some pixel sets them, and
  /// Pillow never.
  bool no_alpha_reads_opaque = false;
};

const Case kCases[] = {
    {ImageFormat::BMP, "A1R5G5B5"_format, 0, Peer::Colours, true},
    {ImageFormat::BMP, "A1B5G5R5"_format, 0, Peer::Colours, true},
    {ImageFormat::BMP, "R5G6B5"_format},
    {ImageFormat::BMP, "B5G6R5"_format},
    {ImageFormat::BMP, "R8G8B8"_format},
    {ImageFormat::BMP, "B8G8R8"_format},
    {ImageFormat::BMP, "A8R8G8B8"_format, 0, Peer::Colours, true},
    {ImageFormat::BMP, "A8B8G8R8"_format, 0, Peer::Colours, true},
    {ImageFormat::BMP, "X8R8G8B8"_format},
    {ImageFormat::BMP, "X8B8G8R8"_format},
    {ImageFormat::BMP, "s_A8R8G8B8"_format, 0, Peer::Colours, true},
    {ImageFormat::BMP, "s_A8B8G8R8"_format, 0, Peer::Colours, true},
    {ImageFormat::BMP, "s_X8R8G8B8"_format},
    {ImageFormat::TGA, "A8"_format},
    {ImageFormat::TGA, "R16"_format, 0, Peer::None},
    {ImageFormat::TGA, "R32"_format, 0, Peer::None},
    {ImageFormat::TGA, "R8G8B8"_format},
    {ImageFormat::TGA, "B8G8R8"_format, ISF_TARGA_SAVE_RLE},
    {ImageFormat::TGA, "A8R8G8B8"_format},
    {ImageFormat::TGA, "A8B8G8R8"_format, ISF_TARGA_SAVE_RLE},
    {ImageFormat::TGA, "R8G8B8A8"_format},
    {ImageFormat::TGA, "X8R8G8B8"_format},
    {ImageFormat::TGA, "X8B8G8R8"_format, ISF_TARGA_SAVE_RLE},
    {ImageFormat::TGA, "A1R5G5B5"_format, 0, Peer::Colours},
    {ImageFormat::TGA, "A1B5G5R5"_format, 0, Peer::Colours},
    {ImageFormat::TGA, "X1R5G5B5"_format},
    {ImageFormat::PNG, "A8"_format},
    {ImageFormat::PNG, "A8L8"_format},
    {ImageFormat::PNG, "R8G8B8"_format},
    {ImageFormat::PNG, "B8G8R8"_format},
    {ImageFormat::PNG, "A8R8G8B8"_format},
    {ImageFormat::PNG, "A8B8G8R8"_format},
    {ImageFormat::PNG, "X8R8G8B8"_format},
    {ImageFormat::PNG, "R5G6B5"_format},
    {ImageFormat::PNG, "B5G6R5"_format},
    {ImageFormat::PNG, "A4R4G4B4"_format},
    {ImageFormat::PNG, "R16G16B16"_format},
    {ImageFormat::PNG, "A16R16G16B16"_format},
    {ImageFormat::PNG, "A16B16G16R16"_format},
    {ImageFormat::PNG, "R32fG32fB32f"_format},
    {ImageFormat::PNG, "A32fR32fG32fB32f"_format},
    {ImageFormat::PNG, "A32fB32fG32fR32f"_format},
};

TEST(RoundTrip, EveryWrittenFormatReadsBackAsItsColoursAndAlpha) {
  constexpr std::uint64_t kWidth = 13, kHeight = 7;
  for (const Case& c : kCases) {
    const std::vector<Field> fields = FieldsOf(ToString(c.format));
    for (const Alpha alpha : {Alpha::Opaque, Alpha::Transparent, Alpha::Varying}) {
      if (!HasAlpha(fields) && alpha != Alpha::Opaque) continue;
      const std::string name = ImageFactory::FormatToString(c.writer) + " of " + ToString(c.format) + ", " +
                               NameOf(alpha) + (c.flags ? ", run lengths" : "");
      SCOPED_TRACE(name);
      const Store source = Source(c.format, kWidth, kHeight, alpha);
      const Bytes source_pixels = PixelsOf(source);
      const std::string file = Written(source, c.writer, c.flags);
      ASSERT_FALSE(file.empty());

      const Store ours = Decoded(file);
      ASSERT_TRUE(ours);
      const std::vector<Field> read_fields = FieldsOf(ToString(ours->Format()));
      const Bytes read_pixels = PixelsOf(ours);
      const bool pillow = c.peer != Peer::None && HasPillow();
      const Bytes theirs = pillow ? PillowReadsRgba(file) : Bytes{};
      if (pillow) {
        ASSERT_EQ(theirs.size(), kWidth * kHeight * 4);
      }

      std::string mismatch;  // the first, so that every case that fails shows
      for (std::size_t i = 0; i < kWidth * kHeight && mismatch.empty(); ++i) {
        Unit expected = UnitOf(fields, source_pixels, i);
        if (c.no_alpha_reads_opaque && alpha == Alpha::Transparent) expected[3] = 1;
        const Unit back = UnitOf(read_fields, read_pixels, i);
        for (int k = 0; k < 4 && mismatch.empty(); ++k) {
          const std::string where = "pixel " + std::to_string(i) + " channel " + std::to_string(k);
          const double tolerance = Tolerance(fields, read_fields, k) + 1e-9;
          if (std::abs(back[k] - expected[k]) > tolerance) {
            mismatch = "ours, " + where + ": " + std::to_string(back[k]) + " for " + std::to_string(expected[k]);
          } else if (pillow && !(k == 3 && c.peer == Peer::Colours) &&
                     std::abs(theirs[4 * i + k] - expected[k] * 255) > std::max(1.0, 255 * tolerance) + 1e-9) {
            mismatch = "Pillow, " + where + ": " + std::to_string(theirs[4 * i + k]) + " for " +
                       std::to_string(expected[k] * 255);
          }
        }
      }
      EXPECT_EQ(mismatch, "");
    }
  }
}

}  // namespace
}  // namespace halvo::image
