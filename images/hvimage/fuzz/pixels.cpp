// Any bytes, as a small image of any format, through a chain of the operations that a store has.
#include "choices.h"
#include "hvimage/resize.h"
#include "hvimage/volume_data.h"
#include "testkit/fuzz.h"

namespace halvo::image {
namespace {

constexpr int kMostSteps = 4;
constexpr unsigned kLongestSide = 40;

using fuzz::Choices;

/// Small packed codes too: the converters take many of them.
PixelFormatDescriptor AnyFormat(Choices& choose) { return choose.Format(/*packed=*/true); }

// Returns the store for the next step, or null to end the chain. Flipping and reinterpreting work
// in place and hand the same store on.
std::shared_ptr<SurfaceData> Step(const std::shared_ptr<SurfaceData>& store, Choices& choose) {
  // Drawn before the operation is chosen, so each step takes these bytes even when it does not use
  // them.
  const unsigned x = choose.Below(kLongestSide);
  const unsigned y = choose.Below(kLongestSide);
  SetResizeAccelerationMethod(static_cast<ResizeAcceleration>(choose.Below(2)), nullptr);
  switch (choose.Below(6)) {
    case 0: return store->ConvertCopy(AnyFormat(choose));
    case 1: return store->RescaleCopy(x, y, static_cast<FilterType>(choose.Below(7)));
    case 2: return store->ApplyBorderCopy(x, y, static_cast<BorderMode>(choose.Below(4)));
    case 3: return store->FlipVertical() && store->FlipHorizontal() ? store : nullptr;
    case 4: return store->Reinterpret(AnyFormat(choose)) ? store : nullptr;
  }
  // Below(6) also gives 5, which no case takes, so it leads here: the store serves as both slices
  // of a volume.
  const auto volume = VolumeData::Create({store, store});
  return volume && volume->FlipDepth() ? volume->GetSlice(1)->ReinterpretCopy(AnyFormat(choose)) : nullptr;
}

void Exercise(bytes::View input) {
  Choices choose(input);
  const PixelFormatDescriptor format = AnyFormat(choose);
  const unsigned width = choose.Below(kLongestSide);
  const unsigned height = choose.Below(kLongestSide);
  std::shared_ptr<SurfaceData> store = SurfaceDataBitmap::Create(width, height, format, choose.Below(4));
  // Once this passes, the input is not empty, so the remainder below never divides by zero.
  if (!store || choose.Rest().empty()) return;
  // The pixels repeat the whole input, the bytes already drawn included: with 10 bytes of input,
  // pixel byte 12 is input[2].
  for (std::size_t i = 0; i < store->Size(); ++i) store->Buffer()[i] = static_cast<char>(input[i % input.size()]);

  for (int i = 0; store && i < kMostSteps; ++i) store = Step(store, choose);
}

}  // namespace
}  // namespace halvo::image

HALVO_FUZZ_TARGET(input) { halvo::image::Exercise(halvo::bytes::AsBytes(input)); }
