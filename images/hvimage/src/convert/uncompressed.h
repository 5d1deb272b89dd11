// The converters between uncompressed formats.
#pragma once

#include <array>

#include "convert/pixel_rules.h"
#include "convert/row_converter.h"

namespace halvo::image {

/// Puts three bytes of each pixel through a gamma curve, and copies the alpha byte.
class GammaConverter : public Converter {
 public:
  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;

 protected:
  /// `alpha_first` is the one source format whose alpha is taken to lie first in memory.
  GammaConverter(double exponent, PixelFormatDescriptor alpha_first);

 private:
  std::array<std::uint8_t, 256> curve_;
  PixelFormatDescriptor alpha_first_;
};

class ConverterRGBToSRGB final : public GammaConverter {
 public:
  ConverterRGBToSRGB();
};

class ConverterSRGBToRGB final : public GammaConverter {
 public:
  ConverterSRGBToRGB();
};

/// Keeps one of four components of 1, 2 or 4 bytes, counted as in the text form. Fails for any other source.
class Converter4ChannelTo1Channel final : public Converter {
 public:
  explicit Converter4ChannelTo1Channel(int channel) : channel_(channel) {}

  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;

 private:
  int channel_;
};

/// Changes only the label. The result shares the bytes of a source that shares its own, and copies any other's.
class ConverterReinterpret final : public Converter {
 public:
  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;
};

/// The rest are each one rule.
namespace rules {

// clang-format off
// Reordering
template <int channelCount, int firstChannel, int secondChannel>
using ConverterSwapChannel = std::conditional_t<channelCount == 4,
                                                PixelConverter<SwapInWord<firstChannel, secondChannel>>,
                                                PixelConverter<Swap<Byte, channelCount, firstChannel, secondChannel>>>;
template <int channelCount, int firstChannel, int secondChannel>
using ConverterSwapChannelOf16BitsChannel = PixelConverter<Swap<Short, channelCount, firstChannel, secondChannel>>;
template <class T, int shift>
using ConverterShift           = PixelConverter<Rotate<T, shift>>;
using ConverterRevert4444      = PixelConverter<ReverseNibbles>;
using ConverterRevert8888      = PixelConverter<Reverse<Byte>>;
using ConverterRevert16161616  = PixelConverter<Reverse<Short>>;
using ConverterRevert32323232  = PixelConverter<Reverse<Word>>;

// Adding and dropping channels. A single channel is spread over alpha as well.
template <bool swapRedBlue>
using ConverterMSBAlpha        = PixelConverter<AddAlpha<swapRedBlue>>;
template <Word mask>
using ConverterX32ToA32        = PixelConverter<SetBits<mask>>;
using ConverterStripMSBAlpha   = PixelConverter<Each<Copy<Byte>, 4, 3>>;
using Converter8To8888         = PixelConverter<Repeat<Byte>>;
using Converter16To16161616    = PixelConverter<Repeat<Short>>;
using ConverterA8X8ToA8X8X8X8  = PixelConverter<SpreadGrey>;
using Converter2HalfTo4Half    = PixelConverter<Each<SanitiseHalf, 2, 4, half::kOne>>;
using Converter4HalfTo2Half    = PixelConverter<Each<SanitiseHalf, 4, 2>>;
using Converter3FloatTo4Float  = PixelConverter<Each<Copy<float>, 3, 4, 1>, kPackedRows>;
using Converter4FloatTo3Float  = PixelConverter<Each<Copy<float>, 4, 3>, kPackedRows>;

// From less than a byte
using Converter1To8            = SubByteConverter<1, Times<255>>;
using Converter2To8            = SubByteConverter<2, Times<85>>;
using Converter4To8            = SubByteConverter<4, Times<17>>;
using Converter1To8888         = SubByteConverter<1, BlackOrWhite>;
using Converter4444To8888      = PixelConverter<Widen4444>;
using Converter565To888        = PixelConverter<Widen565>;

// From bytes
template <bool isSigned>
using Converter3UbyteTo2Short  = PixelConverter<Each<ByteToShort<isSigned>, 3, 2>>;
using Converter3ByteTo3Short   = PixelConverter<Each<ByteToShort<false>, 3>>;
using Converter4ByteTo4Float   = PixelConverter<Each<ByteToFloat, 4>, kPackedRows>;

// From wider integers
template <bool isSigned>
using ConverterShortToUbyte    = PixelConverter<ShortToByte<isSigned>>;
template <bool isSigned>
using Converter2ShortTo3Ubyte  = PixelConverter<Each<ShortToByte<isSigned>, 2, 3, 255>>;
using Converter3ShortTo3Byte   = PixelConverter<Each<ShortToByte<false>, 3>>;
using Converter4ShortTo4Byte   = PixelConverter<Each<ShortToByte<false>, 4>>;
template <bool isSigned>
using ConverterShortToHalf     = PixelConverter<ShortToHalf<isSigned>>;
template <bool isSigned>
using Converter2ShortTo2Half   = PixelConverter<Each<ShortToHalf<isSigned>, 2>>;
using Converter3ShortTo3Half   = PixelConverter<Each<ShortToHalf<false>, 3>>;
using Converter4ShortTo4Half   = PixelConverter<Each<ShortToHalf<false>, 4>>;
using Converter4UintTo4Float   = PixelConverter<Each<WordToFloat, 4>, kPackedRows>;

// From halves and floats. Only the conversions of a single channel between the two let NaN and infinity through.
using Converter4HalfTo4Byte    = PixelConverter<Each<HalfToByte, 4>, kPackedRows>;
using ConverterHalfToShort     = PixelConverter<HalfToShort>;
using Converter3HalfTo3Short   = PixelConverter<Each<HalfToShort, 3>>;
using Converter4HalfTo4Short   = PixelConverter<Each<HalfToShort, 4>>;
using ConverterHalfToFloat     = PixelConverter<half::ToFloat>;
using Converter4HalfTo4Float   = PixelConverter<Each<HalfToSaneFloat, 4>>;
using Converter4FloatTo4Byte   = PixelConverter<Each<FromUnitFloat<Byte>, 4>, kPackedRows>;
using ConverterFloatToHalf     = PixelConverter<half::FromFloat>;
using Converter4FloatTo4Half   = PixelConverter<Each<FloatToSaneHalf, 4>>;
// clang-format on

}  // namespace rules
}  // namespace halvo::image
