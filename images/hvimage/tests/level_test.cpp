/*
 * Exercises the kinds of image level, which are surfaces, volumes, cubes and arrays, and then the
 * pyramids built from them. Most surfaces are tiny A8 stores filled with one value, so a first
 * byte tells which surface it came from and whether an operation kept the order. Sizes and formats
 * are compared as short texts such as "2x2 A8". Many checks change the object they look at, so the
 * order of statements within a test matters.
 */
#include <gmock/gmock.h>

#include "hvimage/converter.h"
#include "hvimage/pyramid.h"
#include "hvimage/volume.h"
#include "pixels.h"
#include "testkit/log_capture.h"

namespace halvo::image {
namespace {

using namespace fixtures;
using testing::ElementsAre;
using Levels = std::vector<std::shared_ptr<Mipmap>>;

constexpr FilterType kBox = FilterType::Box;

/// A surface of A8 whose pixels all have one value.
std::shared_ptr<Surface> Flat(std::uint64_t width, std::uint64_t height, std::uint8_t value = 0) {
  // A8 takes one byte per pixel, so width * height bytes fill the store exactly; StoreOf throws on
  // any other size.
  return std::make_shared<Surface>(StoreOf("A8"_format, width, height, Bytes(width * height, value)));
}

// Block-compressed noise, for tests that need a level which filtering and flipping refuse.
std::shared_ptr<Surface> Compressed(std::uint64_t side) {
  return std::make_shared<Surface>(Noise("DXT5"_format, side, side));
}

/// Face k has the value `first` + k.
std::shared_ptr<Cube> FlatCube(std::uint64_t side, std::uint8_t first = 0) {
  const auto face = [&](int k) { return Flat(side, side, first + k); };
  return Cube::Create(face(0), face(1), face(2), face(3), face(4), face(5));
}

/// The first byte of each surface.
Bytes ValuesOf(const Mipmap& level) {
  Bytes values;
  for (std::uint64_t i = 0; i < level.GetSurfaceCount(); ++i) values.push_back(*level.GetSurface(i)->Buffer());
  // An index one past the end must give null, so each use of this helper checks the bounds as
  // well.
  EXPECT_FALSE(level.GetSurface(level.GetSurfaceCount()));
  return values;
}

std::vector<std::string> DescribeLevels(const Pyramid& pyramid) {
  std::vector<std::string> levels;
  for (std::uint64_t i = 0; i < pyramid.LevelsCurrent(); ++i) levels.push_back(Describe(pyramid.GetMipmap(i)));
  return levels;
}

// A single 16-byte block covers all 4 x 4 x 4 texels, so no slice can be cut from it. The bytes
// stay unset, since the tests look only at size, format and what can be built from it.
std::shared_ptr<VolumeData> DeepBlocks() {
  return VolumeData::Create(std::shared_ptr<char>(new char[16], array_deleter<char>()), 0, "ASTC_RGBA_4x4x4"_format, 4,
                            4, 4, 0);
}

TEST(Level, EachKindResamplesAndConvertsAllItsSurfaces) {
  // A cube array's copies come back as a surface array, while the other kinds keep their type. The
  // array length of a cube array counts faces, so two cubes give 12, but a lone cube counts as 1.
  const struct {
    std::shared_ptr<Mipmap> level;
    MipmapType type, type_of_copies;
    std::uint64_t array_length;
  } kCases[] = {
      {Flat(3, 3, 9), MipmapType::Surface, MipmapType::Surface, 1},
      {FlatCube(3), MipmapType::Cube, MipmapType::Cube, 1},
      {std::make_shared<SurfaceArray>(std::vector{Flat(3, 3, 1), Flat(3, 3, 2)}), MipmapType::SurfaceArray,
       MipmapType::SurfaceArray, 2},
      {std::make_shared<CubeArray>(std::vector{FlatCube(3), FlatCube(3, 6)}), MipmapType::CubeArray,
       MipmapType::SurfaceArray, 12},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Mipmap& level = *c.level;
    const Bytes values = ValuesOf(level);
    EXPECT_EQ(level.Type(), c.type);
    EXPECT_EQ(level.ArrayLength(), c.array_length);
    EXPECT_EQ(level.IsArray(), c.array_length > 1);

    // The first call turns 3 x 3 into 4 x 4; the second has nothing left to do and says so with
    // false. The copies below start from 4 x 4.
    EXPECT_TRUE(level.MakeSizePowerOfTwo(kBox));
    EXPECT_FALSE(level.MakeSizePowerOfTwo(kBox));
    const auto halved = level.DowngradeCopy(kBox);
    const auto converted = level.ConvertCopy("A8R8G8B8"_format);
    ASSERT_EQ(Describe(halved), "2x2 A8");
    ASSERT_EQ(Describe(converted), "4x4 A8R8G8B8");
    for (const auto& copy : {halved, converted}) {
      EXPECT_EQ(copy->Type(), c.type_of_copies);
      EXPECT_EQ(ValuesOf(*copy), values);
    }
    EXPECT_FALSE(level.ConvertCopy("DXT1"_format));

    // Goes from 4 x 4 to 2 x 2 to 1 x 1. Joining with && here, and with || under EXPECT_FALSE,
    // makes every call run as long as the results are as expected.
    EXPECT_TRUE(level.Downgrade(kBox) && level.Downgrade(kBox) && level.Reinterpret("L8"_format));
    // A single pixel cannot be halved, and L16 needs twice the bits per pixel that the level has.
    EXPECT_FALSE(level.Downgrade(kBox) || level.DowngradeCopy(kBox) || level.Reinterpret("L16"_format));
    EXPECT_EQ(Describe(level.GetSurface(level.GetSurfaceCount() - 1)), "1x1 L8");
    EXPECT_EQ(ValuesOf(level), values);
  }
}

TEST(Level, OneWithoutPixelsRefusesEverything) {
  // A width of 0 is enough to leave the surface without pixels: its height of 4 and its format A8
  // are not reported either.
  for (const auto& level : Levels{std::make_shared<Surface>(0, 4, "A8"_format, 0), std::make_shared<Volume>(),
                                  std::make_shared<SurfaceArray>(), std::make_shared<CubeArray>()}) {
    EXPECT_EQ(Describe(level), "0x0 INVALID_PIXEL_FORMAT");
    EXPECT_FALSE(level->Downgrade(kBox) || level->DowngradeCopy(kBox) || level->MakeSizePowerOfTwo(kBox));
    EXPECT_FALSE(level->FlipVertical() || level->FlipHorizontal() || level->FlipDepth());
    EXPECT_FALSE(level->Reinterpret("A8"_format) || level->ConvertCopy("A8"_format));
  }
}

TEST(Surface, KeepsItsStoreWhenAChangeFails) {
  const auto surface = Compressed(8);
  const Store before = surface->Data();
  EXPECT_FALSE(surface->Downgrade(kBox) || surface->Convert("ETC1"_format));
  // Comparing the pointers shows that the failed calls did not even swap in an equal store.
  EXPECT_EQ(surface->Data(), before);
  EXPECT_TRUE(surface->Convert("A8R8G8B8"_format));
  EXPECT_EQ(Describe(surface), "8x8 A8R8G8B8");
}

TEST(Surface, ASinglePixelCannotEvenGrow) {
  EXPECT_EQ(Describe(Flat(1, 2)->ResizeCopy(kBox, 5, 3)), "5x3 A8");
  // The border is added on both sides: 1 + 2 * 2 = 5 wide and 2 + 2 * 1 = 4 high.
  EXPECT_EQ(Describe(Flat(1, 2)->ApplyBorderCopy(2, 1, BorderMode::Clamp)), "5x4 A8");
  EXPECT_FALSE(Flat(1, 1)->ResizeCopy(kBox, 5, 3) || Flat(1, 1)->ApplyBorderCopy(2, 1, BorderMode::Clamp));
}

TEST(Volume, ItsSlicesFollowItsBytesAndItsFormat) {
  Volume volume({Flat(2, 2, 1), Flat(2, 2, 2), Flat(2, 2, 3)});
  EXPECT_EQ(volume.Depth(), 3u);
  // Reversing the depth turns the slices 1, 2, 3 into 3, 2, 1, and the slices handed out
  // afterwards must show both the new order and the new format.
  EXPECT_TRUE(volume.FlipDepth() && volume.Reinterpret("L8"_format));
  EXPECT_EQ(ValuesOf(volume), (Bytes{3, 2, 1}));
  EXPECT_EQ(Describe(volume.GetSurface(2)), "2x2 L8");
  EXPECT_EQ(ValuesOf(*volume.ConvertCopy("A8B8G8R8"_format)), (Bytes{3, 2, 1}));
}

TEST(Volume, KnowsItsFormatWithoutSlices) {
  const std::shared_ptr<Mipmap> volume = std::make_shared<Volume>(DeepBlocks());
  // With no slice to ask, format and compression have to come from the volume itself.
  EXPECT_FALSE(volume->GetSurface());
  EXPECT_TRUE(volume->IsCompressed());
  EXPECT_EQ(Describe(Pyramid::Make(volume, ImageOrigin::Top)), "4x4 ASTC_RGBA_4x4x4");
}

TEST(Arrays, LogWhatTheyCannotBeMadeOf) {
  const testkit::LogCapture log;
  // Each of these three arrays ends up empty and logs the same line, whether the cause is a block
  // that spans slices, cubes of unequal size or a null cube.
  EXPECT_EQ(SurfaceArray(DeepBlocks()).Count(), 0u);
  EXPECT_EQ(CubeArray({FlatCube(2), FlatCube(4)}).Count(), 0u);
  EXPECT_EQ(CubeArray({FlatCube(2), nullptr}).Count(), 0u);
  const auto face = Flat(2, 2);
  EXPECT_FALSE(Cube::Create(face, face, face, nullptr, face, face));

  const char* unsliceable = "Surface array must be init with sliceable volume data.";
  EXPECT_THAT(log.Lines(),
              ElementsAre(unsliceable, unsliceable, unsliceable, "Cube must be created with six non-null surface"));
}

TEST(Cube, KeepsTheOrderOfItsFaces) {
  EXPECT_EQ(*FlatCube(2)->GetFace(CubeFace::PositiveZ)->Buffer(), 4);
  EXPECT_EQ(ValuesOf(CubeArray({FlatCube(2), FlatCube(2, 10)})), (Bytes{0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}));

  const auto chain = ConverterManager::Instance()->GetConverter("A8"_format, "R8G8B8"_format);
  const auto converted = FlatCube(2)->CubeConvertCopy(chain.get());
  ASSERT_EQ(Describe(converted), "2x2 R8G8B8");
  // The converted faces lie in one buffer. A row of two pixels takes 6 bytes, padded to 8, so a
  // face takes 16 and the last one starts 80 bytes after the first.
  EXPECT_EQ(converted->GetSurface(5)->Buffer(), converted->GetSurface(0)->Buffer() + 5 * 16);
}

TEST(Cube, AnOddFaceStopsOnlyWhatNeedsAllSix) {
  const auto cube = Cube::Create(Flat(1, 1), Flat(3, 3), Flat(3, 3), Flat(3, 3), Flat(3, 3), Flat(3, 3));
  // The 1 x 1 face cannot be halved, which fails the whole cube and leaves the 3 x 3 faces alone;
  // conversion as one cube fails too.
  EXPECT_FALSE(cube->Downgrade(kBox) || cube->CubeConvertCopy("A8R8G8B8"_format));
  EXPECT_EQ(Describe(cube->GetSurface(5)), "3x3 A8");
  // False does not mean unchanged here: the 1 x 1 face needs no resizing, yet the others do become
  // 4 x 4.
  EXPECT_FALSE(cube->MakeSizePowerOfTwo(kBox));
  EXPECT_EQ(Describe(cube->GetSurface(5)), "4x4 A8");
}

TEST(Pyramid, CompletesItsChain) {
  // The largest side decides: 1024 halves ten times down to 1, giving 11 levels, and a depth of
  // 1000 passes 500, 250, 125, 62, 31, 15, 7 and 3 to reach 1, giving 10.
  EXPECT_EQ(CalcCompleteMipCount(0, 0), 1u);
  EXPECT_EQ(CalcCompleteMipCount(512, 1024), 11u);
  EXPECT_EQ(CalcCompleteMipCount(1, 1, 1000), 10u);

  const auto pyramid = Pyramid::Make(Levels{Flat(20, 3, 7), nullptr, Flat(5, 1, 0)}, ImageOrigin::Top);
  EXPECT_FALSE(pyramid->IsComplete());
  // Only the gap and the tail are made. The 5 x 1 level is kept and feeds those below it, so the
  // last pixel is 0 and not the 7 of the first level.
  EXPECT_TRUE(pyramid->MakeComplete(kBox));
  EXPECT_THAT(DescribeLevels(*pyramid), ElementsAre("20x3 A8", "10x1 A8", "5x1 A8", "2x1 A8", "1x1 A8"));
  EXPECT_EQ(*pyramid->GetSurface(4)->Buffer(), 0) << "made from the level that was there";

  const auto surplus = Pyramid::Make(Levels{Flat(2, 2), Flat(1, 1), Flat(1, 1)}, ImageOrigin::Top);
  // A 2 x 2 image needs two levels, so the third is dropped.
  EXPECT_TRUE(surplus->MakeComplete(kBox));
  EXPECT_EQ(surplus->LevelsCurrent(), 2u);
}

TEST(Pyramid, StaysAsItIsWhenItCannotBeCompleted) {
  // Three chains that cannot be completed: a compressed level, one whose first level is missing,
  // and a volume.
  for (const Levels& levels : {Levels{Compressed(8)}, Levels{nullptr, Flat(2, 2)},
                               Levels{std::make_shared<Volume>(std::vector{Flat(2, 2), Flat(2, 2)})}}) {
    const auto pyramid = Pyramid::Make(levels, ImageOrigin::Top);
    EXPECT_FALSE(pyramid->MakeComplete(kBox));
    EXPECT_EQ(pyramid->LevelsCurrent(), levels.size());
  }
}

TEST(Pyramid, SkipsAndRescalesLevels) {
  const auto pyramid = Pyramid::Make(Levels{Flat(8, 12), Flat(4, 6), Flat(2, 2), Flat(1, 3)}, ImageOrigin::Top);
  EXPECT_FALSE(pyramid->Skip(4));
  // Skipping drops 8 x 12. Each remaining level is then rounded by itself: 4 x 6 becomes 4 x 8, 2
  // x 2 stays and 1 x 3 becomes 1 x 4.
  EXPECT_TRUE(pyramid->Skip(1) && pyramid->MakeSizePowerOfTwo(kBox));
  EXPECT_THAT(DescribeLevels(*pyramid), ElementsAre("4x8 A8", "2x2 A8", "1x4 A8"));
}

TEST(Pyramid, TurnsItsOriginOverOnlyWhenEveryLevelFlips) {
  const auto pyramid = Pyramid::Make(Levels{Flat(2, 2), Flat(1, 1)}, ImageOrigin::Bottom);
  EXPECT_TRUE(pyramid->FlipVertical() && pyramid->FlipHorizontal());
  // The vertical flip alone moves the origin from bottom to top; the horizontal one leaves it.
  EXPECT_EQ(pyramid->Origin(), ImageOrigin::Top);

  const auto mixed = Pyramid::Make(Levels{Flat(8, 8), Compressed(4)}, ImageOrigin::Bottom);
  EXPECT_FALSE(mixed->FlipVertical());
  EXPECT_EQ(mixed->Origin(), ImageOrigin::Bottom);
}

TEST(Pyramid, MakesOthersFromItsFacesAndByConversion) {
  const auto cubes = Pyramid::Make(Levels{FlatCube(2), FlatCube(1, 10)}, ImageOrigin::Bottom);
  const auto face = cubes->Face(CubeFace::NegativeY);
  // NegativeY is face 3, and the new pyramid shares the cube's own surface instead of copying it.
  // Its origin is Top although the cubes' is Bottom.
  EXPECT_EQ(face->GetSurface(1), cubes->GetSurface(1, 3));
  EXPECT_EQ(face->Origin(), ImageOrigin::Top);
  EXPECT_FALSE(face->Face(CubeFace::NegativeY));

  const auto converted = cubes->ConvertCopy("A8R8G8B8"_format);
  EXPECT_THAT(DescribeLevels(*converted), ElementsAre("2x2 A8R8G8B8", "1x1 A8R8G8B8"));
  EXPECT_EQ(converted->Origin(), ImageOrigin::Bottom);
  EXPECT_FALSE(cubes->ConvertCopy("DXT1"_format));
}

TEST(Pyramid, FailsOverAMissingLevel) {
  const auto pyramid = Pyramid::Make(Levels{FlatCube(2), nullptr}, ImageOrigin::Top);
  // One missing level fails each of these operations for the whole pyramid, whereas Face passes
  // the gap on as a null level.
  EXPECT_FALSE(pyramid->FlipVertical() || pyramid->FlipHorizontal() || pyramid->Reinterpret("L8"_format));
  EXPECT_FALSE(pyramid->ConvertCopy("A8R8G8B8"_format) || pyramid->GetSurface(1));
  EXPECT_THAT(DescribeLevels(*pyramid->Face(CubeFace::PositiveX)), ElementsAre("2x2 A8", "null"));
  EXPECT_EQ(Describe(Pyramid::Make(Levels{}, ImageOrigin::Top)), "0x0 INVALID_PIXEL_FORMAT");
}

}  // namespace
}  // namespace halvo::image
