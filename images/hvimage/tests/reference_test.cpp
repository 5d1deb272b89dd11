// Files that Pillow and ImageMagick read alike are read alike by ours: the public suites, and files that those two
// programs make here. Valid files are read and corrupt ones refused. What stays different is a row of a table below,
// each with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "hvimage/format_literal.h"
#include "hvimage/image_factory.h"
#include "hvimage/pyramid.h"
#include "pixels.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::image {
namespace {

namespace fs = std::filesystem;

/// Files whose pixels stay unlike the references', and why: a rule of our readers that stays, or a file that its
/// suite calls undefined. A name matches when it holds the text.
struct Exception {
  const char* name;
  const char* reason;
};

const Exception kExceptions[] = {
    // Grey of 2 and 4 bits keeps its depth, so the values that gamma correction gives are rounded to that depth.
    {"0g02.png", "gamma correction at 2 bits a sample"},
    {"0g04.png", "gamma correction at 4 bits a sample"},
    {"transparent.gif", "GIF frames are painted opaque: the graphic control's transparent index is not used"},
};

const char* ExceptionFor(const std::string& name) {
  for (const Exception& exception : kExceptions) {
    if (name.find(exception.name) != std::string::npos) return exception.reason;
  }
  return nullptr;
}

constexpr double kScreenGamma = 2.2;
constexpr std::uint32_t kScreensOwnGamma = 45455;  // 1 / 2.2, in units of 1 / 100000

/// The gamma of a PNG file that the reader corrects for the screen, or 0 when it corrects nothing.
double CorrectedGamma(const std::string& bytes) {
  const std::size_t chunk = bytes.find("gAMA");
  if (bytes.compare(0, 4, "\x89PNG") != 0 || chunk == std::string::npos || chunk + 8 > bytes.size()) return 0;
  std::uint32_t gamma = 0;
  for (int i = 0; i < 4; ++i) gamma = gamma << 8 | static_cast<std::uint8_t>(bytes[chunk + 4 + i]);
  return gamma == kScreensOwnGamma || gamma == 0 ? 0 : gamma / 100000.0;
}

/// 8-bit red, green, blue and alpha, top row first.
struct Picture {
  std::uint64_t width = 0, height = 0;
  std::string rgba;
};

std::optional<Picture> ReadReference(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  const std::string bytes = testkit::ReadFile(path);
  const std::size_t line = bytes.find('\n');
  Picture picture;
  if (std::sscanf(bytes.substr(0, line).c_str(), "%lu %lu", &picture.width, &picture.height) != 2) return std::nullopt;
  picture.rgba = bytes.substr(line + 1);
  if (picture.rgba.size() != picture.width * picture.height * 4) return std::nullopt;
  return picture;
}

/// Ours: the first surface of level 0 in the same terms, or nothing when it has no such form.
std::optional<Picture> OurPicture(const Image& image) {
  const auto pyramid = const_cast<Image&>(image).CreatePyramid(false);
  const auto surface = pyramid ? pyramid->GetSurface(0) : nullptr;
  if (!surface || !surface->Data()) return std::nullopt;
  std::shared_ptr<SurfaceData> store = surface->Data();
  Picture picture{store->Width(), store->Height(), {}};
  const PixelFormatDescriptor format = store->Format();
  if (format == "A1"_format || format == "A2"_format || format == "A4"_format || format == "A8"_format) {
    // The readers keep one channel of grey in a format of one channel, whose name says alpha.
    if (format != "A8"_format) store = store->ConvertCopy("A8"_format);
    if (!store) return std::nullopt;
    for (const std::uint8_t grey : fixtures::PixelsOf(store))
      picture.rgba += {char(grey), char(grey), char(grey), '\xFF'};
  } else {
    if (format != "A8B8G8R8"_format) store = store->ConvertCopy("A8B8G8R8"_format);
    if (!store) return std::nullopt;
    const fixtures::Bytes pixels = fixtures::PixelsOf(store);
    picture.rgba.assign(pixels.begin(), pixels.end());
  }
  if (image.Origin() == ImageOrigin::Bottom) {
    const std::uint64_t row = picture.width * 4;
    for (std::uint64_t y = 0; y < picture.height / 2; ++y) {
      std::swap_ranges(picture.rgba.begin() + y * row, picture.rgba.begin() + (y + 1) * row,
                       picture.rgba.begin() + (picture.height - 1 - y) * row);
    }
  }
  return picture;
}

/// Stored colours as a screen of `kScreenGamma` shows those of a file of `gamma`; alpha is no colour.
Picture Corrected(Picture picture, double gamma) {
  for (std::size_t i = 0; i < picture.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    const double value = static_cast<std::uint8_t>(picture.rgba[i]) / 255.0;
    picture.rgba[i] = static_cast<char>(std::lround(255 * std::pow(value, 1 / (gamma * kScreenGamma))));
  }
  return picture;
}

/// The largest difference of a byte, or more than any when the sizes differ.
int Difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    largest = std::max(largest, std::abs(static_cast<std::uint8_t>(a.rgba[i]) - static_cast<std::uint8_t>(b.rgba[i])));
  }
  return largest;
}

/// JPEG, WebP and block-compressed textures: decoders may round differently.
bool Lossy(const fs::path& path) {
  return path.extension() == ".jpg" || path.extension() == ".webp" || path.string().find("dxt") != std::string::npos;
}

/// Files that their suite calls corrupt.
bool Corrupt(const std::string& name) {
  return name.find("pngsuite/corrupt/") != std::string::npos || name.find("/negative_") != std::string::npos;
}

/// Per format. `unsettled` counts the valid files that the references read unlike each other, or not at all.
struct Tally {
  int tried = 0, equal = 0, different = 0, refused_valid = 0, refused_corrupt = 0, unsettled = 0;
};

bool HasReferences() {
  static const bool has = testkit::Run(testkit::Python({"-c", "import PIL"})).Succeeded() &&
                          testkit::Run({{"sh", "-c", "command -v convert >/dev/null"}}).Succeeded();
  return has;
}

/// The files to try: those that the references make here, and the suites.
std::vector<std::pair<std::string, fs::path>> FilesToTry(const testkit::TempDir& made) {
  testkit::OutputOf(testkit::Python({HALVO_TESTS_DIR "/references.py", "make", made.Path()}));
  std::vector<std::pair<std::string, fs::path>> files;
  for (const auto& entry : fs::directory_iterator(made.Path()))
    files.push_back({entry.path().filename().string(), entry.path()});
  for (const auto& [suite, extension] : {std::pair{"pngsuite", ".png"}, {"ktx", ".ktx"}, {"astc", ".astc"}}) {
    const auto corpus = testkit::Corpus(suite);
    if (!corpus) continue;
    for (const auto& entry : fs::recursive_directory_iterator(*corpus)) {
      if (entry.path().extension() == extension) {
        files.push_back({std::string(suite) + "/" + fs::relative(entry.path(), *corpus).string(), entry.path()});
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void PrintTable(const std::map<std::string, Tally>& tallies) {
  std::cout << "format  tried  equal  different  refused-valid  refused-corrupt  unsettled\n";
  for (const auto& [format, tally] : tallies) {
    std::printf("%-6s %6d %6d %10d %14d %16d %9d\n", format.c_str(), tally.tried, tally.equal, tally.different,
                tally.refused_valid, tally.refused_corrupt, tally.unsettled);
  }
}

TEST(ReferenceDecoders, ReadFilesAsTheyDo) {
  if (!HasReferences()) GTEST_SKIP() << "Pillow or ImageMagick is not installed";
  if (!testkit::Corpus("pngsuite")) std::cout << "no corpora (HALVO_CORPORA): only the files made here are tried\n";
  const testkit::TempDir made, decoded;
  const auto files = FilesToTry(made);
  std::vector<std::string> command = {HALVO_TESTS_DIR "/references.py", "decode", decoded.Path()};
  for (const auto& file : files) command.push_back(file.second.string());
  testkit::OutputOf(testkit::Python(command));

  std::map<std::string, Tally> tallies;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [name, path] = files[i];
    Tally& tally = tallies[path.extension().string().substr(1)];
    ++tally.tried;
    const std::string bytes = testkit::ReadFile(path);
    const ImageRead read = ImageFactory::Instance()->Read(fixtures::FileBytes().Text(bytes).Buffer(), bytes.size());
    const char* exception = ExceptionFor(name);
    if (Corrupt(name)) {
      read.image ? ++tally.different : ++tally.refused_corrupt;
      EXPECT_TRUE(!read.image || exception) << name << " is corrupt but read";
      continue;
    }
    if (!read.image) {
      ++tally.refused_valid;
      EXPECT_TRUE(exception) << name << " refused: " << ToString(read.refusal);
      continue;
    }
    const auto pillow = ReadReference(decoded / (std::to_string(i) + ".pillow"));
    const auto magick = ReadReference(decoded / (std::to_string(i) + ".magick"));
    const int tolerance = Lossy(path) ? 1 : 0;
    if (!pillow || !magick || Difference(*pillow, *magick) > tolerance) {
      ++tally.unsettled;
      continue;
    }
    // The references give the stored values; our PNG reader corrects them for the screen as its rule says.
    const double gamma = CorrectedGamma(bytes);
    const Picture expected = gamma ? Corrected(*pillow, gamma) : *pillow;
    const int allowed = gamma ? 1 : tolerance;
    const auto ours = OurPicture(*read.image);
    const int difference = ours ? Difference(*ours, expected) : 256;
    difference <= allowed ? ++tally.equal : ++tally.different;
    EXPECT_TRUE(difference <= allowed || exception) << name << " differs by " << difference;
  }
  PrintTable(tallies);
}

}  // namespace
}  // namespace halvo::image
