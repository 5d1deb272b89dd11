/*
 * Checks the stores that hold surfaces and volumes: views of raw memory, views of shared buffers,
 * and bitmaps that are created by size. Many tests lay a view over a buffer whose bytes equal
 * their offsets, so the expected pixels show directly which bytes the view reached. The rest start
 * from small literal pixels or from noise. A refusal shows as false or an empty pointer, and
 * several tests also check that the store is unchanged after it.
 */
#include <gmock/gmock.h>

#include <thread>

#include "hvimage/volume_data.h"
#include "pixels.h"
#include "testkit/log_capture.h"

namespace halvo::image {
namespace {

using namespace fixtures;
using testing::Contains;

// Four times `kHuge + 1` is 2^64 + 4, which wraps to 4 in 64 bits. An unchecked size would
// therefore look small and valid.
constexpr std::uint64_t kHuge = std::uint64_t{1} << 62;

/// The bytes 0, 1, 2 and so on.
std::shared_ptr<char> CountingBuffer(std::size_t size) {
  // The memory comes from `new[]`, while a `shared_ptr<char>` would by default release it with
  // plain `delete`, so the deleter has to be given.
  std::shared_ptr<char> buffer(new char[size], array_deleter<char>());
  for (std::size_t i = 0; i < size; ++i) buffer.get()[i] = static_cast<char>(i);
  return buffer;
}

TEST(Store, EachKindReportsItsLayout) {
  // For raw memory the last argument is the row pitch in bytes; for the other two kinds it is a
  // power of two to align rows to. With 2, the 9 bytes of three B8G8R8 pixels grow to 12. All
  // three kinds agree on 32 bytes for an 8x8 DXT1 surface, but they report its row as 0, 16 and 4
  // bytes, so block formats can't be walked by `BytesPerRow` alike.
  const auto layout = [](const SurfaceData& store) { return std::pair<int, int>(store.BytesPerRow(), store.Size()); };
  const auto buffer = CountingBuffer(100);
  EXPECT_EQ(layout(SurfaceDataNakedMemory(buffer.get(), "B8G8R8"_format, 3, 2, 20)), std::pair(20, 40));
  EXPECT_EQ(layout(SurfaceDataNakedMemory(buffer.get(), "DXT1"_format, 8, 8, 20)), std::pair(0, 32));
  EXPECT_EQ(layout(*SurfaceDataSharedMemory::Create(buffer, 0, "B8G8R8"_format, 3, 2, 2)), std::pair(12, 24));
  EXPECT_EQ(layout(*SurfaceDataSharedMemory::Create(buffer, 0, "DXT1"_format, 8, 8, 6)), std::pair(16, 32));
  EXPECT_EQ(layout(*SurfaceDataBitmap::Create(8, 8, "DXT1"_format, 2)), std::pair(4, 32));
  EXPECT_EQ(layout(*SurfaceDataBitmap::Create(3, 0, "A8"_format, 2)), std::pair(4, 0));
}

TEST(Store, AViewKeepsItsBufferAlive) {
  // The view holds the only reference to this buffer. Two-byte rows aligned to 4 start at offsets
  // 20 and 24, and `PixelsOf` leaves out the padding between them.
  const auto view = SurfaceDataSharedMemory::Create(CountingBuffer(100), 20, "A8"_format, 2, 2, 2);
  EXPECT_EQ(PixelsOf(view), (Bytes{20, 21, 24, 25}));
  // A weak pointer doesn't prolong the buffer's life, so it can show that `ReplaceBuffer` let the
  // old one go.
  const std::weak_ptr<char> first = view->SharedBuffer();
  view->ReplaceBuffer(CountingBuffer(10), 1);
  EXPECT_EQ(PixelsOf(view), (Bytes{1, 2, 5, 6}));
  EXPECT_TRUE(first.expired());
}

TEST(Store, CreatorsRefuseWhatHasNoSizeOrOverflows) {
  const auto buffer = CountingBuffer(16);
  EXPECT_FALSE(SurfaceDataBitmap::Create(0, 1, "A8"_format, 0));
  EXPECT_FALSE(SurfaceDataBitmap::Create(1, 1, kNoFormat, 0));
  EXPECT_FALSE(SurfaceDataBitmap::Create(8, 8, "PVRTC2_2bpp"_format, 0));
  EXPECT_FALSE(SurfaceDataBitmap::Create(4, kHuge + 1, "A8"_format, 0));
  EXPECT_FALSE(SurfaceDataSharedMemory::Create(buffer, 0, "A8"_format, 4, kHuge + 1, 0));
  // Here the size is harmless, but the offset plus 4 bytes wraps past the end of 64 bits.
  EXPECT_FALSE(SurfaceDataSharedMemory::Create(buffer, UINT64_MAX, "A8"_format, 4, 1, 0));
  EXPECT_FALSE(VolumeData::Create(buffer, 0, "A8"_format, 2, 2, kHuge + 1, 0));
  // A constructor can't return an empty pointer, so the overflow shows as a height of 0.
  EXPECT_EQ(SurfaceDataNakedMemory(buffer.get(), "A8"_format, 4, kHuge + 1, 4).Height(), 0u);
}

TEST(Store, ReinterpretsOnlyAsWhatFits) {
  // `side` is both width and height. A8 at 4x4 has 16 bytes, exactly one DXT5 block, while 3x3 has
  // only 9. DXT1 and ETC1 both use 8-byte blocks of 4x4 pixels, so even a 3x3 surface fits.
  const struct {
    PixelFormatDescriptor from, to;
    std::uint64_t side;
    bool accepted;
  } kCases[] = {
      {"A8R8G8B8"_format, "R32f"_format, 3, true}, {"A8R8G8B8"_format, "R16"_format, 3, false},
      {"DXT1"_format, "ETC1"_format, 3, true},     {"A8"_format, "DXT5"_format, 4, true},
      {"A8"_format, "DXT5"_format, 3, false},      {"DXT1"_format, "PVRTC_4bpp_RGB"_format, 4, false},
      {"A8"_format, kNoFormat, 4, false},          {"A8"_format, "PVRTC2_2bpp"_format, 4, false},
  };
  for (const auto& c : kCases) {
    const Store store = Noise(c.from, c.side, c.side);
    EXPECT_EQ(store->Reinterpret(c.to), c.accepted) << Describe(store) << " as " << ToString(c.to);
    // A refused call must leave the old format in place.
    EXPECT_EQ(store->Format(), c.accepted ? c.to : c.from);
  }
  // Its rows of blocks lie too far apart to be rows of pixels.
  EXPECT_FALSE(
      SurfaceDataSharedMemory::Create(CountingBuffer(16), 0, "DXT5"_format, 4, 4, 0)->Reinterpret("A8"_format));
}

TEST(Store, AReinterpretedCopyViewsTheSameBytes) {
  const auto view = SurfaceDataSharedMemory::Create(CountingBuffer(20), 4, "A8R8G8B8"_format, 4, 1, 0);
  // The row has 16 bytes, so pixels of two bytes make it 8 wide instead of 4.
  const auto copy = view->ReinterpretCopy("R16"_format);
  ASSERT_EQ(Describe(copy), "8x1 R16");
  EXPECT_EQ(copy->Buffer(), view->Buffer());
  EXPECT_FALSE(view->ReinterpretCopy(kNoFormat));
  EXPECT_FALSE(view->ReinterpretCopy("DXT5"_format));
}

TEST(Store, FlipsPixelsOfWholeBytesOnly) {
  // Rows of 6 bytes are aligned to 8 and start at 0, 8 and 16. The horizontal flip moves pixels of
  // two bytes whole: 16 to 21 become 20, 21, 18, 19, 16, 17.
  const auto view = SurfaceDataSharedMemory::Create(CountingBuffer(24), 0, "G8R8"_format, 3, 3, 2);
  EXPECT_TRUE(view->FlipVertical());
  EXPECT_EQ(PixelsOf(view), (Bytes{16, 17, 18, 19, 20, 21, 8, 9, 10, 11, 12, 13, 0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(view->FlipHorizontal());
  EXPECT_EQ(PixelsOf(view), (Bytes{20, 21, 18, 19, 16, 17, 12, 13, 10, 11, 8, 9, 4, 5, 2, 3, 0, 1}));

  for (const auto format : {"A1"_format, "DXT1"_format, "DXT3"_format, "DXT5"_format, "ASTC_RGBA_4x4"_format}) {
    const Store store = Noise(format, 8, 8);
    EXPECT_FALSE(store->FlipVertical() || store->FlipHorizontal()) << Describe(store);
    // This relies on `Noise` giving the same bytes for the same arguments.
    EXPECT_EQ(PixelsOf(store), PixelsOf(Noise(format, 8, 8)));
  }
}

TEST(Store, GrowsByABorder) {
  // A border of 4 is wider than the 3 pixels, so each mode has to go on past one full length of
  // the image. Mirror repeats the edge pixel: going left from 1 it reads 1, 2, 3, 3.
  const std::pair<BorderMode, Bytes> kCases[] = {
      {BorderMode::Clamp, {1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3}},
      {BorderMode::Mirror, {3, 3, 2, 1, 1, 2, 3, 3, 2, 1, 1}},
      {BorderMode::Repeat, {3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}},
  };
  for (const auto& [mode, expected] : kCases) {
    EXPECT_EQ(PixelsOf(StoreOf("A8"_format, 3, 1, {1, 2, 3})->ApplyBorderCopy(4, 0, mode)), expected);
    EXPECT_EQ(PixelsOf(StoreOf("A8"_format, 1, 3, {1, 2, 3})->ApplyBorderCopy(0, 4, mode)), expected);
  }
  EXPECT_EQ(PixelsOf(StoreOf("R16"_format, 2, 2, U16({1, 2, 3, 4}))->ApplyBorderCopy(1, 1, BorderMode::Repeat)),
            U16({4, 3, 4, 3, 2, 1, 2, 1, 4, 3, 4, 3, 2, 1, 2, 1}));
}

TEST(Store, RefusesABorderItCannotFill) {
  EXPECT_FALSE(Noise("A4"_format, 8, 8)->ApplyBorderCopy(1, 1, BorderMode::Clamp));
  EXPECT_FALSE(Noise("DXT5"_format, 8, 8)->ApplyBorderCopy(1, 1, BorderMode::Clamp));
  // A surface without rows can be created, but it has no pixel to repeat.
  EXPECT_FALSE(SurfaceDataBitmap::Create(2, 0, "A8"_format, 0)->ApplyBorderCopy(1, 1, BorderMode::Repeat));
  // Both sides together add 2^64, so an unchecked width would wrap back to 2.
  EXPECT_FALSE(Noise("A8"_format, 2, 2)->ApplyBorderCopy(2 * kHuge, 0, BorderMode::Clamp));
  EXPECT_FALSE(Noise("A8"_format, 2, 2)->ApplyBorderCopy(1, 1, static_cast<BorderMode>(3)));
}

TEST(Store, RescalingKeepsTheFormat) {
  for (const auto format : {"s_A8R8G8B8"_format, "s_B8G8R8"_format, "s_R8G8B8A8"_format, "R8G8B8A8"_format,
                            "R5G5B5A1"_format, "X24S8D32f"_format}) {
    EXPECT_EQ(Describe(Noise(format, 7, 5)->RescaleCopy(3, 9, FilterType::Bilinear)), "3x9 " + ToString(format));
  }
  EXPECT_EQ(Describe(Noise("A8"_format, 100, 30)->MakeSizePowerOfTwoCopy(FilterType::Box)), "128x32 A8");
  // Sizes that are already powers of two give an empty pointer and not a plain copy, so a caller
  // has to go on with the original.
  EXPECT_FALSE(Noise("A8"_format, 64, 32)->MakeSizePowerOfTwoCopy(FilterType::Box));
  EXPECT_FALSE(Noise("DXT1"_format, 8, 8)->RescaleCopy(4, 4, FilterType::Box));
  // Cut to 32 bits, this width would be 4 and pass for a valid one.
  EXPECT_FALSE(Noise("A8"_format, 8, 8)->RescaleCopy((std::uint64_t{1} << 32) + 4, 4, FilterType::Box));
}

TEST(Store, RescalesSrgbInLinearLight) {
  // Black and white decode to 0 and 254, and their mean, 127, encodes to 185. Alpha is not encoded.
  const Bytes black_and_white = U32({0, 0xFFFFFFFF});
  EXPECT_EQ(PixelsOf(RowOf("s_A8R8G8B8"_format, black_and_white)->RescaleCopy(1, 1, FilterType::Box)),
            (Bytes{185, 185, 185, 127}));
  // Alpha is the lowest byte of this format, so its plain mean of 127 comes first in memory.
  EXPECT_EQ(PixelsOf(RowOf("s_R8G8B8A8"_format, black_and_white)->RescaleCopy(1, 1, FilterType::Box)),
            (Bytes{127, 185, 185, 185}));
}

TEST(Store, WarnsWhenRescalingCannotGetBackToItsFormat) {
  // The capture has to exist before the rescale that logs the line.
  const testkit::LogCapture log;
  EXPECT_EQ(Describe(Noise("A4R4G4B4"_format, 4, 4)->RescaleCopy(2, 2, FilterType::Box)), "2x2 A8R8G8B8");
  EXPECT_THAT(log.Lines(), Contains("The image was converted from A4R4G4B4 to format A8R8G8B8"));
}

TEST(VolumeStore, ViewsItsSlicesAndFlipsThem) {
  const auto volume = VolumeData::Create(CountingBuffer(13), 1, "A8"_format, 2, 2, 3, 0);
  EXPECT_EQ(PixelsOf(volume->GetSlice(2)), (Bytes{9, 10, 11, 12}));
  EXPECT_FALSE(volume->GetSlice(3));
  // With no padding between rows or slices, the three flips together reverse all 12 bytes.
  EXPECT_TRUE(volume->FlipDepth() && volume->FlipVertical() && volume->FlipHorizontal());
  EXPECT_EQ(Bytes(volume->Buffer(), volume->Buffer() + volume->Size()), (Bytes{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(VolumeStore, BlocksThatSpanSlicesLeaveItWithoutViews) {
  const auto volume = VolumeData::Create(CountingBuffer(128), 0, "ASTC_RGBA_4x4x3"_format, 8, 8, 6, 0);
  // The volume has 2x2x2 blocks of 16 bytes. Each block covers three slices, so no single slice
  // has bytes of its own.
  EXPECT_EQ(volume->Size(), 128u);
  EXPECT_EQ(volume->BytesPerSlice(), 0u);
  EXPECT_FALSE(volume->IsSliceable() || volume->GetSlice(0) || volume->FlipDepth() || volume->FlipVertical());
  EXPECT_FALSE(volume->ConvertCopy("A8R8G8B8"_format));
  EXPECT_FALSE(volume->Reinterpret("A8R8G8B8"_format) || volume->Reinterpret("ASTC_RGBA_3x3x3"_format));
  EXPECT_TRUE(volume->Reinterpret("s_ASTC_RGBA_4x4x3"_format));
}

TEST(VolumeStore, JoinsLikeStoresIntoFourByteRows) {
  const struct {
    PixelFormatDescriptor format;
    // `slice_bytes` is where the second slice must start: 9 bytes padded to 12, times 2 rows, is
    // 24; 2x3 blocks of 8 bytes are 48.
    std::uint64_t width, height, slice_bytes;
  } kCases[] = {{"B8G8R8"_format, 3, 2, 24}, {"DXT1"_format, 8, 12, 48}, {"PVRTC_4bpp_RGB"_format, 2, 2, 32}};
  for (const auto& c : kCases) {
    // Different seeds give the slices different contents, so a swapped or repeated slice would
    // show.
    const std::vector<Store> slices = {Noise(c.format, c.width, c.height, 1), Noise(c.format, c.width, c.height, 2)};
    const auto volume = VolumeData::Create(slices);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetSlice(1)->Buffer(), volume->Buffer() + c.slice_bytes);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(PixelsOf(volume->GetSlice(i)), PixelsOf(slices[i])) << ToString(c.format);
  }
  EXPECT_FALSE(VolumeData::Create({}));
  EXPECT_FALSE(VolumeData::Create({Noise("A8"_format, 2, 2), nullptr}));
  EXPECT_FALSE(VolumeData::Create({Noise("A8"_format, 2, 2), Noise("A8"_format, 3, 2)}));
  EXPECT_FALSE(VolumeData::Create({Noise("A8"_format, 2, 2), Noise("L8"_format, 2, 2)}));
}

TEST(VolumeStore, ThreadsShareThePools) {
  const auto buffer = CountingBuffer(64);
  const auto churn = [&] {
    for (int i = 0; i < 200; ++i) {
      // Each round creates and drops a volume and a slice over the one shared buffer. Slices are
      // one byte each, so slice 63 holds the value 63.
      ASSERT_EQ(PixelsOf(VolumeData::Create(buffer, 0, "A8"_format, 1, 1, 64, 0)->GetSlice(63)), Bytes{63});
    }
  };
  { const std::jthread threads[] = {std::jthread(churn), std::jthread(churn), std::jthread(churn)}; }
  // The threads were joined when their block ended, so the count is settled; 1 means that no
  // volume or slice kept a reference.
  EXPECT_EQ(buffer.use_count(), 1);
}

}  // namespace
}  // namespace halvo::image
