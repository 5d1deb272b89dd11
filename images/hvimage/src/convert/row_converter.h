// The frame that the uncompressed converters share.
#pragma once

#include <climits>

#include "bytes/bytes.h"
#include "bytes/checked.h"
#include "format/checked_size.h"
#include "hvimage/converter.h"
#include "surface/layout.h"
#include "surface/rows.h"

namespace halvo::image {

/// A bitmap as large as the source; `Null` also unless a pixel of `target` has the bytes that will be written.
inline std::shared_ptr<SurfaceData> CreateOutput(const SurfaceData& source, PixelFormatDescriptor target,
                                                 std::size_t pixel_bytes, unsigned alignment = kFourByteRows) {
  if (WholeBytesPerPixel(target) != pixel_bytes) return SurfaceData::Null;
  return SurfaceDataBitmap::Create(source.Width(), source.Height(), target, alignment);
}

/// Puts every pixel through `rule`, a function from an `In` to the new pixel.
template <class In, class Rule>
std::shared_ptr<SurfaceData> ConvertPixels(const SurfaceData& source, PixelFormatDescriptor target, Rule rule,
                                           unsigned alignment = kFourByteRows) {
  using Out = std::invoke_result_t<Rule, In>;
  if (!HasRowsOf(source, sizeof(In) * CHAR_BIT)) return SurfaceData::Null;
  std::shared_ptr<SurfaceData> output = CreateOutput(source, target, sizeof(Out), alignment);
  if (!output) return output;

  const ConstRows from = RowsOf(source);
  const Rows to = RowsOf(*output);
  const std::size_t width = source.Width();
  for (std::size_t y = 0, height = source.Height(); y < height; ++y) {
    const std::uint8_t* in = from[y];
    std::uint8_t* out = to[y];
    for (std::size_t x = 0; x < width; ++x)
      bytes::Store(out + x * sizeof(Out), rule(bytes::Load<In>(in + x * sizeof(In))));
  }
  return output;
}

template <class Out, class In>
In ParameterOf(Out (*)(In));

/// The converter of a function from pixel to pixel. The function is inlined, and the loop around it vectorised.
template <auto kRule, unsigned kAlignment = kFourByteRows>
class PixelConverter final : public Converter {
 public:
  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override {
    using In = decltype(ParameterOf(kRule));
    return ConvertPixels<In>(
        *source, target, [](In pixel) { return kRule(pixel); }, kAlignment);
  }
};

/// The converter of pixels of `kBits` bits, fewer than a byte. `kRule` gives the new pixel for each value.
template <unsigned kBits, auto kRule>
class SubByteConverter final : public Converter {
 public:
  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override {
    constexpr std::size_t kPixelBytes = sizeof(kRule(0));
    const std::uint64_t width = source->Width();
    const std::uint64_t height = source->Height();
    const auto size = bytes::Product(width, height, kPixelBytes);
    if (!size || !HasRowsOf(*source, kBits) || WholeBytesPerPixel(target) != kPixelBytes) return SurfaceData::Null;

    std::shared_ptr<char> buffer = NewSharedBuffer(*size);
    if (!buffer) return SurfaceData::Null;
    const ConstRows from = RowsOf(*source);
    char* out = buffer.get();
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x, out += kPixelBytes)
        bytes::Store(out, kRule(LoadSubByte(from[y], x, kBits)));
    }
    return SurfaceDataSharedMemory::Create(std::move(buffer), 0, target, width, height, kPackedRows);
  }
};

}  // namespace halvo::image
