// DDS, KTX and PVR files: levels viewed in the file's bytes, and whole chains written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_bytes.h"
#include "hvimage/image_dds.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_ktx.h"
#include "hvimage/image_pvr.h"
#include "hvimage/pyramid.h"
#include "hvimage/volume.h"
#include "pixels.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::image {
namespace {

using fixtures::FileBytes;
using fixtures::Load;
using namespace std::string_literals;

// Copies through memcpy, so an offset need not be aligned for a 32-bit read. No bounds check:
// offset + 4 must lie inside the file. The bytes are taken in the host's order, so the numbers
// compared against it assume a little-endian host.
std::uint32_t U32At(const std::shared_ptr<char>& file, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, file.get() + offset, 4);
  return value;
}

// Asks for each level's mipmap in order, so one comparison checks both how many levels there are
// and how they shrink.
std::vector<std::uint64_t> WidthsOf(const Pyramid& pyramid) {
  std::vector<std::uint64_t> widths;
  for (std::uint64_t level = 0; level < pyramid.LevelsCurrent(); ++level) {
    widths.push_back(pyramid.GetMipmap(level)->Width());
  }
  return widths;
}

// Passes the size explicitly, since pixel bytes may be zero and would otherwise end the string
// early. The comparison covers the whole buffer, with whatever row padding it holds.
std::string BytesOf(const std::shared_ptr<Surface>& surface) { return std::string(surface->Buffer(), surface->Size()); }

// Builds a well-formed chain: each side is halved by a shift and held at 1 or more, so 3 x 3 with
// two levels gives 3 x 3 and 1 x 1. Each level passes its own last argument to Noise, starting at
// 1. Tests that need a malformed chain build it by hand instead.
std::shared_ptr<Pyramid> ChainOf(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                 std::uint64_t levels) {
  std::vector<std::shared_ptr<Mipmap>> chain;
  for (std::uint64_t level = 0; level < levels; ++level) {
    chain.push_back(std::make_shared<Surface>(fixtures::Noise(format, std::max<std::uint64_t>(1, width >> level),
                                                              std::max<std::uint64_t>(1, height >> level),
                                                              static_cast<unsigned>(level + 1))));
  }
  return Pyramid::Make(std::move(chain), ImageOrigin::Top);
}

// ---------------------------------------------------------------------------------------------------------------
// DDS

struct DdsPixels {
  // Decides which of the other fields the reader looks at: a code counts only with 0x4, as the "no
  // flags" case shows by carrying DXT1 and still being refused.
  std::uint32_t flags = 0;
  // The s suffix keeps all four zero bytes. A plain literal would end at the first of them, and
  // each header field after the code would move four bytes forward.
  std::string four_cc = "\0\0\0\0"s;
  std::uint32_t bits = 0, r = 0, g = 0, b = 0, a = 0;
};

// Produces the 128 bytes in front of the pixels: the four letters and a header of 124. Callers
// append the level data, or first the extra DX10 block, so the first level of a plain file starts
// at offset 128. Nothing is checked here, which lets tests claim sizes that the data does not
// hold.
FileBytes DdsHeader(std::uint32_t width, std::uint32_t height, std::uint32_t mips, const DdsPixels& pixels,
                    std::uint32_t caps2 = 0, std::uint32_t depth = 0) {
  FileBytes file;
  // Height comes before width in the file, the reverse of the parameters. The 44 zeros bring the
  // offset to 76, where the pixel description starts.
  file.Text("DDS ").U32(124).U32(0x1007).U32(height).U32(width).U32(0).U32(depth).U32(mips).Zeros(44);
  // The 32 is the size of the pixel description itself: eight 32-bit fields, counting this one,
  // the flags, the code, the bit count and the four masks. The code therefore sits at offset 84,
  // where the writer test looks for it.
  file.U32(32).U32(pixels.flags).Text(pixels.four_cc).U32(pixels.bits);
  file.U32(pixels.r).U32(pixels.g).U32(pixels.b).U32(pixels.a);
  return file.U32(0x1000).U32(caps2).Zeros(12);
}

// The usual pixels for layout tests, because sizes are easy to count: 8 bytes for each block of 4
// x 4 pixels, so 32 bytes for 8 x 8, and 8 bytes for both 4 x 4 and 2 x 2.
const DdsPixels kDxt1{0x4, "DXT1"};

TEST(DdsReader, NamesFormatsByMasksAndCodes) {
  struct Case {
    const char* name;
    DdsPixels pixels;
    std::string format;  ///< Empty for a refusal.
  };
  // Format names list components from the highest bits down, so a blue mask of 0xFF0000 over a red
  // one of 0xFF reads B8G8R8. Bits outside the masks turn into an X: 0x7C00, 0x3E0 and 0x1F claim
  // 15 of 16 bits, which leaves X1. With alpha flagged that is no way out: masks ending at 0xF000
  // cover 16 of 32 bits and are refused. The filler case leaves 0xFFFFFFFF - 8 bits unclaimed, far
  // beyond what a component can hold.
  const Case cases[] = {
      {"ARGB", {0x41, "\0\0\0\0"s, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "A8R8G8B8"},
      // Without the alpha-pixels flag the bits that no mask claims are padding, whatever the alpha mask says.
      {"RGB in 32 bits", {0x40, "\0\0\0\0"s, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "X8R8G8B8"},
      {"RGB in 16 bits", {0x40, "\0\0\0\0"s, 16, 0x7C00, 0x3E0, 0x1F}, "X1R5G5B5"},
      {"RGBA in 32 bits", {0x41, "\0\0\0\0"s, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "A8R8G8B8"},
      {"BGR", {0x40, "\0\0\0\0"s, 24, 0xFF, 0xFF00, 0xFF0000}, "B8G8R8"},
      {"565", {0x40, "\0\0\0\0"s, 16, 0xF800, 0x7E0, 0x1F}, "R5G6B5"},
      {"luminance", {0x20000, "\0\0\0\0"s, 8, 0xFF}, "L8"},
      {"alpha flag with RGB", {0x42, "\0\0\0\0"s, 8, 0, 0, 0, 0xFF}, "A8"},
      {"alpha alone", {0x2, "\0\0\0\0"s, 8, 0, 0, 0, 0xFF}, ""},
      {"four masks that miss bits", {0x41, "\0\0\0\0"s, 32, 0xF00, 0xF0, 0xF, 0xF000}, ""},
      {"more mask bits than pixel bits", {0x40, "\0\0\0\0"s, 8, 0xFF0000, 0xFF00, 0xFF}, ""},
      {"a filler wider than any component", {0x40, "\0\0\0\0"s, 0xFFFFFFFF, 0xFF}, ""},
      {"no bits", {0x40, "\0\0\0\0"s, 0}, ""},
      {"DXT5", {0x4, "DXT5"}, "DXT5"},
      {"unknown code", {0x4, "ABCD"}, ""},
      {"no flags", {0, "DXT1"}, ""},
  };
  for (const Case& test : cases) {
    FileBytes file = DdsHeader(4, 4, 1, test.pixels);
    // More than the accepted formats need: 4 x 4 pixels of 32 bits take 64 bytes. A refusal must
    // then come from the pixel description, not from missing data.
    file.Zeros(256);
    if (test.format.empty()) {
      EXPECT_EQ(RefusalOf(file), Refusal::NotSupported) << test.name;
      continue;
    }
    const auto image = Load(file);
    ASSERT_TRUE(image) << test.name;
    // Compares names, so a failure prints the two formats in readable form.
    EXPECT_EQ(ToString(image->CreatePyramid(false)->Format()), test.format) << test.name;
  }
}

TEST(DdsReader, ViewsEachLevelInTheFile) {
  // Three levels of 32, 8 and 8 bytes. Each run of counted bytes starts at another number, so the
  // first byte of a surface tells which level it points at.
  const FileBytes file = DdsHeader(8, 8, 3, kDxt1).Counting(32).Counting(8, 100).Counting(8, 200);
  // Kept in a variable so that the addresses of surfaces can be compared with it below.
  const auto buffer = file.Buffer();
  const auto image = Load(buffer, file.Size());
  ASSERT_TRUE(image);
  const auto pyramid = image->CreatePyramid(false);
  EXPECT_EQ(WidthsOf(*pyramid), (std::vector<std::uint64_t>{8, 4, 2}));
  // Equal pointers prove that the level is a view into the caller's buffer and not a copy: 128
  // bytes of header, then the 32 bytes of level 0.
  EXPECT_EQ(pyramid->GetSurface(1)->Buffer(), buffer.get() + 128 + 32);
  // The cast matters where char is signed: the stored byte reads back as -56 there, and a plain
  // 200 would not match it.
  EXPECT_EQ(pyramid->GetSurface(2)->Buffer()[0], static_cast<char>(200));
  // The argument asks for a separate alpha plane. This file has none, so the result is null rather
  // than the colour levels.
  EXPECT_FALSE(image->CreatePyramid(true));
  EXPECT_EQ(image->Format(), ImageFormat::DDS);

  // One byte short of the last level, and a header that claims a level of no bytes.
  EXPECT_EQ(RefusalOf(FileBytes(file).Cut(1)), Refusal::Truncated);
  // A width of 0 makes the level empty. The 64 bytes that follow do not help: the header itself is
  // at fault, hence Corrupt and not Truncated.
  EXPECT_EQ(RefusalOf(DdsHeader(0, 4, 1, {0x40, "\0\0\0\0"s, 8, 0xFF}).Zeros(64)), Refusal::Corrupt);
  // A count of 0 is one level.
  EXPECT_EQ(Load(DdsHeader(8, 8, 0, kDxt1).Counting(32))->CreatePyramid(false)->LevelsCurrent(), 1u);
}

TEST(DdsReader, ReadsCubesVolumesAndArrays) {
  // Each face holds all its levels before the next face.
  FileBytes cube = DdsHeader(4, 4, 2, kDxt1, 0x200 | 0xFC00);
  // Level 0 of face n starts with 16 * n and each level 1 with 0xF0, so a byte identifies both
  // face and level.
  for (int face = 0; face < 6; ++face) cube.Counting(8, static_cast<std::uint8_t>(16 * face)).Counting(8, 0xF0);
  const auto cube_image = Load(cube);
  ASSERT_TRUE(cube_image);
  EXPECT_EQ(cube_image->Type(), MipmapType::Cube);
  // This is the check that tells the two possible orders apart. Were all faces of level 0 stored
  // first, face 1 would be read from the second block, which holds level 1 of face 0 and starts
  // with 0xF0.
  EXPECT_EQ(cube_image->CreatePyramid(false)->GetSurface(0, 1)->Buffer()[0], 16);
  EXPECT_EQ(cube_image->CreatePyramid(false)->GetSurface(1, 5)->Buffer()[0], static_cast<char>(0xF0));
  // A cube that also claims a depth of 2. The 200 bytes are enough for twelve blocks of 8, so only
  // the combination can be the reason for the refusal.
  EXPECT_EQ(RefusalOf(DdsHeader(4, 4, 1, kDxt1, 0x200 | 0xFC00, 2).Zeros(200)), Refusal::NotSupported);

  // Three slices of one 8-byte block make exactly 24 bytes; the same header with 23 is refused
  // further down.
  const auto volume = Load(DdsHeader(4, 4, 1, kDxt1, 0x200000, 3).Zeros(24));
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Type(), MipmapType::Volume);
  EXPECT_EQ(volume->CreatePyramid(false)->Depth(), 3u);
  EXPECT_EQ(RefusalOf(DdsHeader(4, 4, 1, kDxt1, 0x200000, 3).Zeros(23)), Refusal::Truncated);

  // Slices of no bytes, very many of them.
  EXPECT_EQ(RefusalOf(DdsHeader(0, 4, 1, {0x40, "\0\0\0\0"s, 8, 0xFF}, 0x200000, 0x7FFFFFFF).Zeros(64)),
            Refusal::Corrupt);

  FileBytes array = DdsHeader(4, 4, 1, {0x4, "DX10"});
  // The extra block of five fields that follows the header when the code is DX10: the format code
  // first, the number of elements fourth. Code 71 is DXT1, so four elements of 4 x 4 take 32
  // bytes.
  array.U32(71).U32(3).U32(0).U32(4).U32(0).Zeros(32);
  const auto array_image = Load(array);
  ASSERT_TRUE(array_image);
  EXPECT_TRUE(array_image->IsArray());
  EXPECT_EQ(array_image->Type(), MipmapType::SurfaceArray);
  EXPECT_EQ(array_image->CreatePyramid(false)->ArrayLength(), 4u);
  // One byte less cuts into the last element. The element count must enter the size check, or this
  // file would load with a view past its end.
  EXPECT_EQ(RefusalOf(FileBytes(array).Cut(1)), Refusal::Truncated);

  // An array of cubes is a kind of file whose levels are not read.
  FileBytes cubes = DdsHeader(4, 4, 1, {0x4, "DX10"}, 0x200 | 0xFC00);
  // The fourth field asks for 2 elements, here cubes of six faces: twelve blocks of 8 bytes. All
  // are present, so the refusal is about the kind of file and not its length.
  cubes.U32(71).U32(3).U32(4).U32(2).U32(0).Zeros(8 * 12);
  EXPECT_EQ(RefusalOf(cubes), Refusal::NotSupported);
}

TEST(DdsReader, NamesDxgiCodesByTheirRowsAndRefusesSignedBlocks) {
  const struct {
    std::uint32_t code;
    const char* format;  ///< Empty for a refusal.
  } kCases[] = {
      {71, "DXT1"},
      {80, "3DC_X"},
      {83, "3DC_XY"},
      {87, "A8R8G8B8"},
      // The signed blocks of one and two channels would decode as unsigned ones: a wrong picture.
      {81, ""},
      {84, ""},
      // Codes without a row.
      {0, ""},
      {15, ""},
      {200, ""},
  };
  for (const auto& c : kCases) {
    FileBytes file = DdsHeader(4, 4, 1, {0x4, "DX10"});
    // 64 bytes suffice for the largest accepted case, 4 x 4 pixels of four bytes under code 87, so
    // a code is never refused here for want of data.
    file.U32(c.code).U32(3).U32(0).U32(1).U32(0).Zeros(64);
    // An empty name marks a refusal, and the pointer itself is never null. The reader must name
    // the reason NotSupported, since the file is well formed.
    if (*c.format == '\0') {
      EXPECT_EQ(RefusalOf(file), Refusal::NotSupported) << c.code;
      continue;
    }
    const auto image = Load(file);
    ASSERT_TRUE(image) << c.code;
    EXPECT_EQ(ToString(image->CreatePyramid(false)->Format()), c.format) << c.code;
  }
}

TEST(DdsWriter, WritesChains) {
  // DXT5 takes 16 bytes a block, so the 8 x 8 level has 64 bytes and the 4 x 4 level 16.
  const auto pyramid = ChainOf("DXT5"_format, 8, 8, 2);
  std::uint64_t size = 0;
  const auto file = ToImageDDS(pyramid.get(), &size);
  ASSERT_TRUE(file);
  EXPECT_EQ(size, 128u + 64 + 16);
  // This is 0x1007, the flags that DdsHeader writes, plus 0x20000 and 0x80000, by which a DDS
  // header announces a mip count and a linear size.
  EXPECT_EQ(U32At(file, 8), 0xA1007u);
  // At offset 108, and again a base value with additions: 0x1000 as in DdsHeader, with 0x400000
  // and 0x8 for a texture that has further mip levels.
  EXPECT_EQ(U32At(file, 108), 0x401008u);
  EXPECT_EQ(std::string(file.get() + 84, 4), "DXT5");

  const auto image = Load(file, size);
  ASSERT_TRUE(image);
  // Level 1 is the telling one: it matches only if writer and reader agree that it starts 64 bytes
  // after the header.
  EXPECT_EQ(BytesOf(image->CreatePyramid(false)->GetSurface(1)), BytesOf(pyramid->GetSurface(1)));
}

// Round trip of single surfaces. The names differ in masks, in bit counts or in being float, so a
// writer that drops the padding or the order of components gives back another name.
TEST(DdsWriter, KeepsTheFormatOfWhatItWrites) {
  for (const char* name :
       {"A8R8G8B8", "X8R8G8B8", "X1R5G5B5", "R5G6B5", "B8G8R8", "R32f", "A16B16G16R16", "A16fB16fG16fR16f"}) {
    PixelFormatDescriptor format{};
    ASSERT_TRUE(FromString(name, &format));
    // Three columns make rows of 6 bytes at 16 bits and 9 bytes at 24 bits. Neither is a multiple
    // of four, so a disagreement about row padding would shift the second row.
    const auto store = fixtures::Noise(format, 3, 2);
    std::uint64_t size = 0;
    const auto file = ToImageDDS(store.get(), &size);
    ASSERT_TRUE(file) << name;
    const auto image = Load(file, size);
    ASSERT_TRUE(image) << name;
    const auto surface = image->CreatePyramid(false)->GetSurface(0);
    EXPECT_EQ(ToString(surface->Format()), name);
    EXPECT_EQ(fixtures::PixelsOf(surface->Data()), fixtures::PixelsOf(store)) << name;
  }
}

TEST(DdsWriter, RefusesWhatTheFileCannotHold) {
  // A marker value. The last line checks that no refused call has written to it, so a caller never
  // sees a size without a file.
  std::uint64_t size = 7;
  // Levels that do not halve would be written past the end of the file.
  std::vector<std::shared_ptr<Mipmap>> levels = {std::make_shared<Surface>(fixtures::Noise("A8R8G8B8"_format, 4, 4)),
                                                 std::make_shared<Surface>(fixtures::Noise("A8R8G8B8"_format, 4, 4))};
  EXPECT_FALSE(ToImageDDS(Pyramid::Make(levels, ImageOrigin::Top).get(), &size));
  std::vector<std::shared_ptr<Cube>> cubes;
  const auto face = [] { return std::make_shared<Surface>(fixtures::Noise("A8R8G8B8"_format, 2, 2)); };
  cubes.push_back(Cube::Create(face(), face(), face(), face(), face(), face()));
  // Even an array of a single cube is refused.
  EXPECT_FALSE(ToImageDDS(Pyramid::Make(std::make_shared<CubeArray>(cubes), ImageOrigin::Top).get(), &size));
  // Five faces of 2 x 2 and one of 8 x 8. A size computed from the first face would be too small
  // for the last one.
  const auto odd_cube = Cube::Create(face(), face(), face(), face(), face(),
                                     std::make_shared<Surface>(fixtures::Noise("A8R8G8B8"_format, 8, 8)));
  EXPECT_FALSE(ToImageDDS(Pyramid::Make(odd_cube, ImageOrigin::Top).get(), &size));
  // A single DXT1 surface is refused, though WritesChains writes a pyramid of DXT5 blocks: the two
  // overloads of ToImageDDS do not accept the same formats.
  EXPECT_FALSE(ToImageDDS(fixtures::Noise("DXT1"_format, 4, 4).get(), &size));
  EXPECT_FALSE(ToImageDDS(fixtures::Noise("L8"_format, 4, 4).get(), &size));
  EXPECT_EQ(size, 7u);
}

/// Swaps the first and third byte of each four, between B, G, R, A and R, G, B, A.
fixtures::Bytes SwappedRedAndBlue(fixtures::Bytes pixels) {
  // Written as i + 3 < size because size - 3 would wrap around for fewer than three bytes. Bytes
  // left over after the last full four stay as they are. {1, 2, 3, 4} becomes {3, 2, 1, 4}, and a
  // second call restores it.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// Checks the reader and the writer against a foreign program, since a shared mistake of the two
// would pass a round trip. It needs the convert command on the machine and fails without it.
TEST(DdsFiles, ExchangeWithImageMagick) {
  const testkit::TempDir directory;
  const auto store = fixtures::Noise("A8R8G8B8"_format, 5, 3, 9);
  // A8R8G8B8 lies in memory as B, G, R, A, while the raw rgba files of ImageMagick start each
  // pixel with red.
  const fixtures::Bytes rgba = SwappedRedAndBlue(fixtures::PixelsOf(store));
  const std::string raw = directory.Write("pixels.rgba", std::string(rgba.begin(), rgba.end()));

  // Theirs, read by us.
  const std::string theirs = directory / "theirs.dds";
  // Raw pixels carry no header, so size and depth must be given. Switching off compression and
  // mipmaps keeps the file lossless and of one level, which allows a comparison byte by byte.
  const testkit::Outcome written = testkit::Run({{"convert", "-size", "5x3", "-depth", "8", "rgba:" + raw, "-define",
                                                  "dds:compression=none", "-define", "dds:mipmaps=0", theirs}});
  ASSERT_TRUE(written.Succeeded()) << written.errors;
  const std::string their_file = testkit::ReadFile(theirs);
  const auto image = ImageFactory::Instance()->Create(their_file.data(), their_file.size());
  ASSERT_TRUE(image);
  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  EXPECT_EQ(surface->Format(), "A8R8G8B8"_format);
  EXPECT_EQ(fixtures::PixelsOf(surface->Data()), fixtures::PixelsOf(store));

  // Ours, read by them.
  std::uint64_t size = 0;
  const auto ours = ToImageDDS(store.get(), &size);
  ASSERT_TRUE(ours);
  const std::string ours_path = directory.Write("ours.dds", std::string(ours.get(), size));
  const std::string back = directory / "back.rgba";
  const testkit::Outcome read = testkit::Run({{"convert", ours_path, "-depth", "8", "rgba:" + back}});
  ASSERT_TRUE(read.Succeeded()) << read.errors;
  // Compared with the swapped bytes and not with the store, since the result is a raw rgba file
  // again.
  EXPECT_EQ(testkit::ReadFile(back), std::string(rgba.begin(), rgba.end()));
}

// ---------------------------------------------------------------------------------------------------------------
// KTX

constexpr std::uint32_t kGlRgb = 0x1907;
constexpr std::uint32_t kGlUnsignedByte = 0x1401;
// Compressed, one block of 8 bytes for 4 x 4 pixels. The calls that use it pass 0 for both gl_type
// and gl_format.
constexpr std::uint32_t kGlEtc1 = 0x8D64;

// The value is raw bytes and gets no terminator of its own: a text value that needs a closing zero
// must bring it, as the orientation strings do.
struct KtxKey {
  std::string key;
  std::string value;
};

// Writes a header of 64 bytes and then the keys. Callers append the levels, each as a 32-bit size
// followed by its data. Without keys the first size field is at offset 64; with keys, that offset
// holds the length of the first entry.
FileBytes KtxFile(std::uint32_t gl_type, std::uint32_t gl_format, std::uint32_t internal, std::uint32_t width,
                  std::uint32_t height, const std::vector<KtxKey>& keys = {}, std::uint32_t faces = 1,
                  std::uint32_t levels = 1, std::uint32_t elements = 0) {
  FileBytes key_bytes;
  for (const KtxKey& entry : keys) {
    // A zero byte separates key and value, and both count in the length of the entry.
    const std::string pair = entry.key + '\0' + entry.value;
    // The length leaves out the padding, but the next entry starts on a multiple of four. The
    // outer remainder turns a padding of 4 into 0: an entry of 23 bytes gets one zero, one of 16
    // gets none.
    key_bytes.U32(static_cast<std::uint32_t>(pair.size())).Text(pair).Zeros((4 - pair.size() % 4) % 4);
  }
  FileBytes file;
  // The identifier takes 12 bytes, which puts the byte order mark at offset 12, where a later test
  // patches it.
  file.Text("\xabKTX 11\xbb\r\n\x1a\n").U32(0x04030201).U32(gl_type).U32(1).U32(gl_format).U32(internal);
  file.U32(internal).U32(width).U32(height).U32(0).U32(elements).U32(faces).U32(levels);
  // This total does include the length fields and the padding, so it is the distance from the
  // header to the first level.
  return file.U32(static_cast<std::uint32_t>(key_bytes.Size())).Text(key_bytes.String());
}

TEST(KtxReader, PadsUncompressedRowsToFourBytes) {
  // A row of three RGB pixels has 9 bytes and is stored as 12, so three rows take 36.
  const auto image = Load(KtxFile(kGlUnsignedByte, kGlRgb, kGlRgb, 3, 3).U32(36).Counting(36));
  ASSERT_TRUE(image);
  const auto surface = image->CreatePyramid(false)->GetSurface(0);
  EXPECT_EQ(surface->BytesPerRow(), 12u);
  EXPECT_EQ(surface->Size(), 36u);
  EXPECT_FALSE(image->HasSeparateAlpha());
  // The size field still claims 36, so it is the missing byte that must be noticed.
  EXPECT_EQ(RefusalOf(KtxFile(kGlUnsignedByte, kGlRgb, kGlRgb, 3, 3).U32(36).Counting(35)), Refusal::Truncated);
}

TEST(KtxReader, ReadsTheEnginesKeys) {
  // One block of colour, so that the keys are all that differs between the cases.
  const auto etc1 = [](const std::vector<KtxKey>& keys) {
    return Load(KtxFile(0, 0, kGlEtc1, 4, 4, keys).U32(8).Counting(8));
  };
  // The standard spelling of the orientation key, and the one that older files of ours carry.
  for (const char* key : {"KTXorientation", "KTXOrientation"}) {
    EXPECT_EQ(etc1({{key, "S=r,T=u"s + '\0'}})->Origin(), ImageOrigin::Bottom) << key;
    EXPECT_EQ(etc1({{key, "S=r,T=d"s + '\0'}})->Origin(), ImageOrigin::Top) << key;
  }

  const auto blocks = etc1({{"AlChanl", "ABCDEFGH"}});
  ASSERT_TRUE(blocks && blocks->HasSeparateAlpha());
  // Passing true selects the plane from the key. Its 8 bytes are one ETC1 block, the size the 4 x
  // 4 picture needs.
  const auto alpha = blocks->CreatePyramid(true);
  EXPECT_EQ(alpha->Format(), "ETC1"_format);
  EXPECT_EQ(BytesOf(alpha->GetSurface(0)), "ABCDEFGH");

  // A pitch of 12 has two trailing zero bits: rows of 4 pixels padded to 4 bytes.
  const auto bytes = etc1({{"AlPitch", "\x0c\0\0\0"s}, {"AlChann", std::string(16, 'a')}});
  ASSERT_TRUE(bytes && bytes->HasSeparateAlpha());
  EXPECT_EQ(bytes->CreatePyramid(true)->Format(), "A8"_format);
  EXPECT_EQ(bytes->CreatePyramid(true)->GetSurface(0)->BytesPerRow(), 4u);
  // Without AlPitch the bytes of AlChann are ignored: the picture still loads, only without a
  // separate alpha plane.
  EXPECT_FALSE(etc1({{"AlChann", std::string(16, 'a')}})->HasSeparateAlpha());

  // Planes that their values cannot hold, and entries that run past the keys.
  const auto refusal = [](const std::vector<KtxKey>& keys) {
    return RefusalOf(KtxFile(0, 0, kGlEtc1, 4, 4, keys).U32(8).Counting(8));
  };
  EXPECT_EQ(refusal({{"AlChanl", "ABCDEFG"}}), Refusal::Truncated);
  // Four rows of 4 bytes need 16; this value has 15.
  EXPECT_EQ(refusal({{"AlPitch", "\x0c\0\0\0"s}, {"AlChann", std::string(15, 'a')}}), Refusal::Truncated);
  // Offset 64 is the length of the only entry. It was 16 and now claims 200, while the keys hold
  // 20 bytes in all.
  EXPECT_EQ(RefusalOf(KtxFile(0, 0, kGlEtc1, 4, 4, {{"AlChanl", "ABCDEFGH"}}).PatchU32(64, 200).U32(8).Counting(8)),
            Refusal::Corrupt);
}

TEST(KtxReader, RefusesOtherByteOrdersAndCubeArrays) {
  // The mark with its bytes reversed stands for a file of the other byte order, which is refused
  // and not converted.
  EXPECT_EQ(RefusalOf(KtxFile(0, 0, kGlEtc1, 4, 4).PatchU32(12, 0x01020304).U32(8).Counting(8)), Refusal::NotSupported);
  // Two elements of six faces are twelve blocks, and all 96 bytes are there, so the kind of
  // texture is what gets refused.
  EXPECT_EQ(RefusalOf(KtxFile(0, 0, kGlEtc1, 4, 4, {}, 6, 1, 2).U32(8).Zeros(96)), Refusal::NotSupported);
  // With a width of 0 the elements take no bytes, so a length check alone would let 2147483647 of
  // them through.
  EXPECT_EQ(RefusalOf(KtxFile(kGlUnsignedByte, kGlRgb, kGlRgb, 0, 1, {}, 1, 1, 0x7FFFFFFF).U32(0).Zeros(64)),
            Refusal::Truncated);
  // For a cube the size field counts one face, hence 8 in front of 48 bytes.
  const auto cube = Load(KtxFile(0, 0, kGlEtc1, 4, 4, {}, 6).U32(8).Zeros(48));
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->Type(), MipmapType::Cube);
}

TEST(KtxWriter, WritesWhatTheReaderReadsBack) {
  for (const char* name : {"L8", "A8", "A8L8", "G8R8", "G32fR32f", "X8R8G8B8", "A8R8G8B8", "R5G6B5"}) {
    PixelFormatDescriptor format{};
    ASSERT_TRUE(FromString(name, &format));
    // Levels of 4, 2 and 1 pixels. In the last one a row of L8 is a single byte, which the file
    // must pad to four.
    const auto pyramid = ChainOf(format, 4, 4, 3);
    std::uint64_t size = 0;
    const auto file = ToImageKTX(pyramid.get(), &size);
    ASSERT_TRUE(file) << name;
    // Read is used in place of Load because it also returns the reason, which the failure message
    // prints.
    const ImageRead read = ImageFactory::Instance()->Read(file, size);
    ASSERT_TRUE(read.image) << name << ": " << ToString(read.refusal);
    const auto back = read.image->CreatePyramid(false);
    EXPECT_EQ(ToString(back->Format()), name);
    // An ASSERT, since the loop below asks for three levels.
    ASSERT_EQ(back->LevelsCurrent(), 3u) << name;
    for (std::uint64_t level = 0; level < 3; ++level) {
      EXPECT_EQ(fixtures::PixelsOf(back->GetSurface(level)->Data()),
                fixtures::PixelsOf(pyramid->GetSurface(level)->Data()))
          << name << level;
    }
  }
}

TEST(KtxWriter, WritesChainsOfSurfacesAndCubes) {
  const auto pyramid = ChainOf("DXT1"_format, 8, 8, 2);
  std::uint64_t size = 0;
  const auto file = ToImageKTX(pyramid.get(), &size);
  ASSERT_TRUE(file);
  // Header, then for each level a size field and its blocks: four blocks of 8 bytes and one of 8,
  // 112 bytes in all.
  EXPECT_EQ(size, 64u + 4 + 32 + 4 + 8);
  EXPECT_EQ(U32At(file, 64), 32u);
  // The second size field: 64 + 4 + 32 = 100.
  EXPECT_EQ(U32At(file, 100), 8u);
  const auto image = Load(file, size);
  ASSERT_TRUE(image);
  EXPECT_EQ(BytesOf(image->CreatePyramid(false)->GetSurface(1)), BytesOf(pyramid->GetSurface(1)));

  // Rows of 9 bytes and, in the second level, of 3, which the file pads to 12 and 4.
  const auto rgb = ChainOf("B8G8R8"_format, 3, 3, 2);
  const auto rgb_file = ToImageKTX(rgb.get(), &size);
  ASSERT_TRUE(rgb_file);
  const auto rgb_image = Load(rgb_file, size);
  ASSERT_TRUE(rgb_image);
  EXPECT_EQ(fixtures::PixelsOf(rgb_image->CreatePyramid(false)->GetSurface(0)->Data()),
            fixtures::PixelsOf(rgb->GetSurface(0)->Data()));

  const auto face = [] { return std::make_shared<Surface>(fixtures::Noise("DXT1"_format, 4, 4)); };
  const auto cube = Pyramid::Make(Cube::Create(face(), face(), face(), face(), face(), face()), ImageOrigin::Top);
  const auto cube_file = ToImageKTX(cube.get(), &size);
  ASSERT_TRUE(cube_file);
  // One size field serves all six faces of a level.
  EXPECT_EQ(size, 64u + 4 + 6 * 8);
  EXPECT_EQ(Load(cube_file, size)->Type(), MipmapType::Cube);

  const auto volume = std::make_shared<Volume>(std::vector{face(), face()});
  EXPECT_FALSE(ToImageKTX(Pyramid::Make(volume, ImageOrigin::Top).get(), &size));
  // Two levels of 4 x 4, where the second should have been 2 x 2.
  EXPECT_FALSE(
      ToImageKTX(Pyramid::Make(std::vector<std::shared_ptr<Mipmap>>{face(), face()}, ImageOrigin::Top).get(), &size));
}

TEST(KtxReader, LoadsTheCorpus) {
  // The corpus is optional, and the test is skipped without it. The file names checked below are
  // the only link to expected content; other files just have to load and convert.
  const auto corpus = testkit::Corpus("ktx");
  if (!corpus) GTEST_SKIP() << "no ktx corpus";
  for (const auto& entry : std::filesystem::directory_iterator(*corpus)) {
    if (entry.path().extension() != ".ktx") continue;
    const std::string bytes = testkit::ReadFile(entry.path());
    const auto image = ImageFactory::Instance()->Create(bytes.data(), bytes.size());
    ASSERT_TRUE(image) << entry.path();
    const std::string name = entry.path().filename();
    if (name.starts_with("orient-")) {
      // Of the files with this prefix only one is stored bottom up.
      EXPECT_EQ(image->Origin(), name == "orient-up-metadata.ktx" ? ImageOrigin::Bottom : ImageOrigin::Top) << name;
    }
    if (name == "rgb-mipmap-reference.ktx") {
      EXPECT_GT(image->CreatePyramid(false)->LevelsCurrent(), 1u);
    }
    if (name == "texturearray_astc_8x8_unorm.ktx") {
      EXPECT_TRUE(image->IsArray());
    }
    // Goes through the pixels of the file, where loading alone may do no more than set up views.
    EXPECT_TRUE(image->CreatePyramid(false)->ConvertCopy("A8R8G8B8"_format)) << name;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// PVR

struct PvrFormat {
  std::string letters;  ///< Empty for a compressed code.
  // Pairs with the letters by position; {5, 6, 5} with "rgb" gives red 5 bits, green 6 and blue 5.
  std::vector<std::uint8_t> bits;
  std::uint32_t code = 0;
};

// Writes the 52-byte header of version 3 and the metadata; callers append the levels. Empty
// letters select the compressed form.
FileBytes PvrFile(const PvrFormat& format, std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                  std::uint32_t channel_type = 0, std::uint32_t colour_space = 0, std::uint32_t faces = 1,
                  std::uint32_t surfaces = 1, const std::string& metadata = {}) {
  FileBytes file;
  file.U32(0x03525650).U32(0);
  if (format.letters.empty()) {
    // The format field has 64 bits. A compressed code fills the lower half and leaves the upper
    // half zero; the other form puts letters in the lower half and bit counts in the upper.
    file.U32(format.code).U32(0);
  } else {
    std::string letters = format.letters;
    // Short names are filled with zeros, and so are their bit counts: "rgb" gives r, g, b, 0 and
    // then 5, 6, 5, 0.
    letters.resize(4, '\0');
    file.Text(letters);
    for (std::size_t i = 0; i < 4; ++i) file.U8(i < format.bits.size() ? format.bits[i] : 0);
  }
  // Height precedes width here too.
  file.U32(colour_space).U32(channel_type).U32(height).U32(width).U32(1).U32(surfaces).U32(faces).U32(mips);
  return file.U32(static_cast<std::uint32_t>(metadata.size())).Text(metadata);
}

// Letters run from the lowest bits up and format names from the highest down, so this one reads
// back as A8B8G8R8.
const PvrFormat kRgba8888{"rgba", {8, 8, 8, 8}};

TEST(PvrReader, ReadsChainsAndOrientation) {
  const auto image = Load(PvrFile(kRgba8888, 16, 16, 5).Counting(4 * (256 + 64 + 16 + 4 + 1)));
  ASSERT_TRUE(image);
  const auto pyramid = image->CreatePyramid(false);
  EXPECT_EQ(WidthsOf(*pyramid), (std::vector<std::uint64_t>{16, 8, 4, 2, 1}));
  EXPECT_EQ(ToString(pyramid->Format()), "A8B8G8R8");
  EXPECT_EQ(image->Origin(), ImageOrigin::Top);
  // The header info is filled only when an ImageCreateOption is passed, as ReadsPartOfAChain does.
  EXPECT_EQ(image->GetImageFileHeaderInfo()->valid, false);

  // One metadata entry of 15 bytes: the magic number, key 3, a length of 3 and one byte for each
  // axis. The 1 for the second axis turns the picture upside down.
  const std::string orientation = FileBytes().U32(0x03525650).U32(3).U32(3).U8(0).U8(1).U8(0).String();
  const auto flipped = Load(PvrFile(kRgba8888, 2, 2, 1, 0, 0, 1, 1, orientation).Zeros(16));
  ASSERT_TRUE(flipped);
  EXPECT_EQ(flipped->Origin(), ImageOrigin::Bottom);
  // Metadata whose entry claims more than the metadata holds, and a level past the end.
  EXPECT_EQ(RefusalOf(PvrFile(kRgba8888, 2, 2, 1, 0, 0, 1, 1, orientation.substr(0, 14)).Zeros(16)), Refusal::Corrupt);
  EXPECT_EQ(RefusalOf(PvrFile(kRgba8888, 2, 2, 1).Zeros(15)), Refusal::Truncated);
}

TEST(PvrReader, NamesFormats) {
  struct Case {
    PvrFormat format;
    std::uint32_t channel_type, colour_space;
    std::string expected;  ///< Empty for a refusal.
  };
  // The channel type selects the variant of a component: 12 gives float, 5 signed, 2 the u_
  // prefix. Colour space 1 adds s_. As letters start at the lowest bits, "gr" comes out as
  // R16sG16s.
  const Case cases[] = {
      {{"rgb", {5, 6, 5}}, 0, 0, "R5G6B5"},
      {{"r", {32}}, 12, 0, "R32f"},
      {{"gr", {16, 16}}, 5, 0, "R16sG16s"},
      {{"l", {8}}, 2, 0, "u_L8"},
      {{"", {}, 2}, 0, 1, "s_PVRTC_4bpp_RGB"},
      {{"", {}, 18}, 0, 0, "A1"},
      {{"", {}, 99}, 0, 0, ""},
      // An unknown letter or a count that no component holds would describe other pixels.
      {{"rxba", {8, 8, 8, 8}}, 0, 0, ""},
      {{"r", {64}}, 0, 0, ""},
  };
  for (const Case& test : cases) {
    // Even the 64-bit case has its full 8 * 8 * 8 = 512 bytes, so a refusal is about the format.
    const FileBytes file = PvrFile(test.format, 8, 8, 1, test.channel_type, test.colour_space).Zeros(512);
    if (test.expected.empty()) {
      EXPECT_EQ(RefusalOf(file), Refusal::NotSupported) << test.format.letters << test.format.code;
      continue;
    }
    const auto image = Load(file);
    ASSERT_TRUE(image) << test.expected;
    EXPECT_EQ(ToString(image->CreatePyramid(false)->Format()), test.expected);
  }
}

TEST(PvrReader, ReadsCubesAndTheOlderVersion) {
  // Two cubes of 2 x 2 pixels take 12 * 16 = 192 bytes, all present.
  EXPECT_EQ(RefusalOf(PvrFile(kRgba8888, 2, 2, 1, 0, 0, 6, 2).Zeros(192)), Refusal::NotSupported);
  // The same reason must come back for an absurd mip count: it must neither start a very long loop
  // nor change the answer.
  EXPECT_EQ(RefusalOf(PvrFile(kRgba8888, 2, 2, 0xFFFFFFFF, 0, 0, 6, 2).Zeros(192)), Refusal::NotSupported);
  const auto cube = Load(PvrFile(kRgba8888, 2, 2, 1, 0, 0, 6).Counting(96));
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->Type(), MipmapType::Cube);
  // Faces follow each other in steps of 16 bytes, so face 5 starts with 5 * 16 = 80.
  EXPECT_EQ(cube->CreatePyramid(false)->GetSurface(0, 5)->Buffer()[0], 80);

  // Builds the older header, also 52 bytes, whose first field is its own size and whose tag stands
  // near the end, at offset 44. The low bits of the flags hold the format code, the higher ones
  // the properties.
  const auto version2 = [](std::uint32_t flags, std::size_t data) {
    FileBytes file;
    file.U32(52).U32(8).U32(8).U32(1).U32(flags).U32(0).U32(4).Zeros(16).Text("PVR!").U32(1).Zeros(data);
    return Load(file);
  };
  // Bit 0x8000 says that alpha is present. Code 13 with it is PVRTC_4bpp_RGBA, and without it, as
  // in the cube below, PVRTC_4bpp_RGB. At 4 bits a pixel, 8 x 8 pixels take 32 bytes.
  const auto rgba = version2(0x8000 | 13, 32);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->CreatePyramid(false)->Format(), "PVRTC_4bpp_RGBA"_format);
  // The flag alone makes the cube; the last header field stays 1.
  const auto cube2 = version2(0x1000 | 13, 6 * 32);
  ASSERT_TRUE(cube2);
  EXPECT_EQ(cube2->Type(), MipmapType::Cube);
  EXPECT_EQ(cube2->CreatePyramid(false)->Format(), "PVRTC_4bpp_RGB"_format);
  EXPECT_EQ(version2(0x10000 | 18, 256)->Origin(), ImageOrigin::Bottom);
  EXPECT_FALSE(version2(99, 256));
}

TEST(PvrReader, ReadsPartOfAChain) {
  // The header describes all seven levels from 64 x 64 down, but the data holds just those of 16 x
  // 16 and 8 x 8. Bytes passed with an option start at firstMipLevel, not at level 0.
  const FileBytes file = PvrFile(kRgba8888, 64, 64, 7).Counting(4 * (256 + 64));
  ImageCreateOption option;
  option.firstMipLevel = 2;
  // The end is exclusive: levels 2 and 3 are read, 64 >> 2 = 16 and 64 >> 3 = 8.
  option.endMipLevel = 4;
  const auto image = ImageFactory::Instance()->Create(file.Buffer(), file.Size(), option);
  ASSERT_TRUE(image);
  EXPECT_EQ(WidthsOf(*image->CreatePyramid(false)), (std::vector<std::uint64_t>{16, 8}));
  const ImageFileHeaderInfo* info = image->GetImageFileHeaderInfo();
  // From here on the info describes the whole texture as the header states it, not the part that
  // was read.
  EXPECT_TRUE(info->valid);
  EXPECT_EQ(info->width, 64);
  EXPECT_EQ(info->height, 64);
  EXPECT_EQ(info->levelCount, 7u);
  EXPECT_EQ(info->faceCount, 1u);
  EXPECT_EQ(info->arraySize, 1u);
  EXPECT_EQ(info->format, "A8B8G8R8"_format);

  // The mip count has 8 bits, the surface count 4.
  const FileBytes deep = PvrFile(kRgba8888, 1, 1, 16, 0, 0, 1, 3).Counting(3 * 4);
  option.firstMipLevel = 0;
  option.endMipLevel = 1;
  const auto sixteen = ImageFactory::Instance()->Create(deep.Buffer(), deep.Size(), option);
  ASSERT_TRUE(sixteen);
  EXPECT_EQ(sixteen->GetImageFileHeaderInfo()->levelCount, 16u);
  EXPECT_EQ(sixteen->GetImageFileHeaderInfo()->arraySize, 3u);

  EXPECT_FALSE(ImageFactory::Instance()->Create(file.Buffer(), file.Size(), ImageCreateOption()));
  // Levels beyond the 64th halving are all of one pixel.
  option.firstMipLevel = 200;
  option.endMipLevel = 201;
  // Shifting a 64-bit width by 200 is undefined in C++, so the reader has to settle on 1 without
  // shifting.
  EXPECT_EQ(ImageFactory::Instance()->Create(file.Buffer(), file.Size(), option)->CreatePyramid(false)->Width(), 1u);
}

TEST(PvrWriter, WritesChainsThatReadBack) {
  for (const char* name : {"L8", "A8B8G8R8", "R5G6B5", "PVRTC_4bpp_RGBA", "R32f"}) {
    PixelFormatDescriptor format{};
    ASSERT_TRUE(FromString(name, &format));
    const auto pyramid = ChainOf(format, 8, 8, 3);
    std::uint64_t size = 0;
    const auto file = ToImagePVR(pyramid.get(), &size);
    ASSERT_TRUE(file) << name;
    const auto image = Load(file, size);
    ASSERT_TRUE(image) << name;
    const auto read = image->CreatePyramid(false);
    EXPECT_EQ(ToString(read->Format()), name);
    // The last level is compared because its offset depends on the sizes of both levels before it.
    EXPECT_EQ(BytesOf(read->GetSurface(2)), BytesOf(pyramid->GetSurface(2))) << name;
  }
  std::uint64_t size = 0;
  const auto luminance = ToImagePVR(ChainOf("L8"_format, 2, 2, 1).get(), &size);
  // Offset 8 is the format field: the letter, three zeros, then the bit count of the first letter.
  EXPECT_EQ(std::string(luminance.get() + 8, 5), "l\0\0\0\x08"s);
  EXPECT_EQ(U32At(luminance, 20), 0u);
  // D24S8 is refused, so the writer must return null here and not a file.
  EXPECT_FALSE(ToImagePVR(ChainOf("D24S8"_format, 2, 2, 1).get(), &size));
  std::vector<std::shared_ptr<Mipmap>> unhalved = {std::make_shared<Surface>(fixtures::Noise("L8"_format, 4, 4)),
                                                   std::make_shared<Surface>(fixtures::Noise("L8"_format, 4, 4))};
  EXPECT_FALSE(ToImagePVR(Pyramid::Make(unhalved, ImageOrigin::Top).get(), &size));
}

}  // namespace
}  // namespace halvo::image
