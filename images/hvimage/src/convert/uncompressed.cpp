/*
 * Converts uncompressed surfaces by gamma curve, by keeping one channel, or by relabelling the
 * same bytes. The first two hand a small rule to ConvertPixels, which checks the pixel sizes on
 * both sides, allocates the output and walks the rows. Relabelling leaves the pixel values alone.
 */
#include "convert/uncompressed.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "hvimage/format_literal.h"

namespace halvo::image {
namespace {

constexpr double kGamma = 2.2;
constexpr unsigned kLargestGuessedAlignment = 4;

// Returns Null unless the source pixel is four elements wide and the target pixel exactly one.
template <class Element>
std::shared_ptr<SurfaceData> KeepElement(const SurfaceData& source, PixelFormatDescriptor target, int index) {
  using Pixel = std::array<Element, 4>;
  return ConvertPixels<Pixel>(source, target, [index](const Pixel& pixel) { return pixel[index]; });
}

}  // namespace

// The curve is sampled in the middle of each step, so encoding lifts black to 14 and decoding lowers white to 254.
GammaConverter::GammaConverter(double exponent, PixelFormatDescriptor alpha_first) : alpha_first_(alpha_first) {
  for (std::size_t i = 0; i < curve_.size(); ++i) {
    const float middle = (static_cast<float>(i) + 0.5f) / 256.0f;
    const auto power = static_cast<float>(std::pow(double{middle}, exponent));
    // Decoding 0 gives about -0.5, which the cast truncates to 0; the top stays below 255.5, so
    // nothing wraps.
    curve_[i] = static_cast<std::uint8_t>(power * 256.0f - 0.5f);
  }
}

std::shared_ptr<SurfaceData> GammaConverter::Convert(const SurfaceData* source, PixelFormatDescriptor target) const {
  using Pixel = std::array<std::uint8_t, 4>;
  const bool alpha_first = source->Format() == alpha_first_;
  return ConvertPixels<Pixel>(*source, target, [this, alpha_first](Pixel p) {
    return alpha_first ? Pixel{p[0], curve_[p[1]], curve_[p[2]], curve_[p[3]]}
                       : Pixel{curve_[p[0]], curve_[p[1]], curve_[p[2]], p[3]};
  });
}

// The last channel of the text form lies lowest in memory, so these formats start with alpha.
ConverterRGBToSRGB::ConverterRGBToSRGB() : GammaConverter(1 / kGamma, "R8G8B8A8"_format) {}
ConverterSRGBToRGB::ConverterSRGBToRGB() : GammaConverter(kGamma, "s_R8G8B8A8"_format) {}

std::shared_ptr<SurfaceData> Converter4ChannelTo1Channel::Convert(const SurfaceData* source,
                                                                  PixelFormatDescriptor target) const {
  if (ChannelCount(source->Format()) != 4) return SurfaceData::Null;
  // Text order runs from the highest byte down: channel 0 of A8R8G8B8 is alpha, element 3 in
  // memory. channel_ must be 0 to 3.
  const int element = 3 - channel_;
  switch (WholeBytesPerPixel(source->Format())) {
    case 4: return KeepElement<std::uint8_t>(*source, target, element);
    case 8: return KeepElement<std::uint16_t>(*source, target, element);
    // Moved as integers, floats keep their exact bits.
    case 16: return KeepElement<std::uint32_t>(*source, target, element);
    default: return SurfaceData::Null;
  }
}

std::shared_ptr<SurfaceData> ConverterReinterpret::Convert(const SurfaceData* source,
                                                           PixelFormatDescriptor target) const {
  if (const auto* view = dynamic_cast<const SurfaceDataSharedMemory*>(source)) return view->ReinterpretCopy(target);

  std::shared_ptr<char> buffer = NewSharedBuffer(source->Size());
  if (!buffer) return SurfaceData::Null;
  std::copy_n(source->Buffer(), source->Size(), buffer.get());

  const std::uint64_t pitch = source->BytesPerRow();
  // The alignment is a power of two: a pitch of 12 gives 2, and 64 gives 6, capped to 4. Zero is
  // handled apart because countr_zero would return 64.
  const unsigned alignment = pitch == 0 ? 0 : std::min<unsigned>(std::countr_zero(pitch), kLargestGuessedAlignment);
  auto copy =
      SurfaceDataSharedMemory::Create(std::move(buffer), 0, target, source->Width(), source->Height(), alignment);
  // Wider pixels or more row padding may need more bytes than were copied: 16 bytes cannot hold
  // four 8-byte pixels.
  return copy && copy->Size() != 0 && copy->Size() <= source->Size() ? copy : SurfaceData::Null;
}

}  // namespace halvo::image
