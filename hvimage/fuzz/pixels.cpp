// Any bytes, as a small image of any format, through a chain of the operations that a store has.
#include "bytes/reader.h"
#include "hvimage/format_codes.h"
#include "hvimage/volume_data.h"
#include "testkit/fuzz.h"

namespace halvo::image {
namespace {

// Builds one small bitmap from fuzz input and sends it through up to four operations, each working
// on the result of the last. Choices turns the leading bytes into format, sizes and operations,
// and a null result from Step ends the chain.
constexpr int kMostSteps = 4;
constexpr unsigned kLongestSide = 40;

class Choices {
 public:
  explicit Choices(bytes::View input) : in_(input) {}

  // Uses one byte, or 0 once the input has run out, so a choice can always be made. The limit must
  // not be zero; byte 200 below 185 gives 15.
  unsigned Below(unsigned limit) { return in_.Read<std::uint8_t>().value_or(0) % limit; }
  bytes::View Rest() const { return in_.Rest(); }

  /// Mostly one that is in use, since random bits seldom make a format that has a converter.
  PixelFormatDescriptor Format() {
    switch (Below(4)) {
      case 0: return FromVulkanFormat(Below(185));
      case 1: return FromHalvoFormat(Below(43));
      // The shift binds before the or: 7 gives 0x701.
      case 2: return PixelFormatDescriptor{Below(50) << 8 | 1};
      default: return PixelFormatDescriptor{in_.Read<std::uint64_t>().value_or(0)};
    }
  }

 private:
  bytes::Reader in_;
};

std::shared_ptr<SurfaceData> Step(const std::shared_ptr<SurfaceData>& store, Choices& choose) {
  // Sides run from 0 to 39, so empty sizes are tried too.
  const unsigned x = choose.Below(kLongestSide);
  const unsigned y = choose.Below(kLongestSide);
  SetResizeAccelerationMethod(static_cast<ResizeAcceleration>(choose.Below(2)), nullptr);
  switch (choose.Below(6)) {
    case 0: return store->ConvertCopy(choose.Format());
    case 1: return store->RescaleCopy(x, y, static_cast<FilterType>(choose.Below(7)));
    case 2: return store->ApplyBorderCopy(x, y, static_cast<BorderMode>(choose.Below(4)));
    // Flips and Reinterpret work in place and pass on the same store; the copying operations
    // return another.
    case 3: return store->FlipVertical() && store->FlipHorizontal() ? store : nullptr;
    case 4: return store->Reinterpret(choose.Format()) ? store : nullptr;
  }
  // Reached for choice 5. Both slices are the same store.
  const auto volume = VolumeData::Create({store, store});
  return volume && volume->FlipDepth() ? volume->GetSlice(1)->ReinterpretCopy(choose.Format()) : nullptr;
}

void Exercise(bytes::View input) {
  Choices choose(input);
  const PixelFormatDescriptor format = choose.Format();
  const unsigned width = choose.Below(kLongestSide);
  const unsigned height = choose.Below(kLongestSide);
  std::shared_ptr<SurfaceData> store = SurfaceDataBitmap::Create(width, height, format, choose.Below(4));
  // Bytes left over also mean that the input is not empty, which the modulo below relies on.
  if (!store || choose.Rest().empty()) return;
  // Repeats the input from its start, choice bytes included: with 10 bytes, pixel byte 12 takes
  // input[2].
  for (std::size_t i = 0; i < store->Size(); ++i) store->Buffer()[i] = static_cast<char>(input[i % input.size()]);

  for (int i = 0; store && i < kMostSteps; ++i) store = Step(store, choose);
}

}  // namespace
}  // namespace halvo::image

HALVO_FUZZ_TARGET(input) { halvo::image::Exercise(halvo::bytes::AsBytes(input)); }
