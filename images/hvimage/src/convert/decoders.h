// The converters from compressed formats. Every bit pattern decodes. A decoder fails when the source is smaller than
// its blocks, when it does not know the source's format, or when the target's pixels are not the size that it writes.
#pragma once

#include "hvimage/converter.h"

namespace halvo::image {

/// DXT1, DXT3 and DXT5 to the bytes B, G, R, A, or with `swapRedBlue` to R, G, B, A.
class ConverterDXTC final : public Converter {
 public:
  explicit ConverterDXTC(bool swapRedBlue) : swap_red_blue_(swapRedBlue) {}

  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;

 private:
  bool swap_red_blue_;
};

/// 3DC_X to the bytes X, X, X, X, and anything else, read as 3DC_XY, to Z, Y, X, 255.
class Converter3DC final : public Converter {
 public:
  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;
};

/// To the bytes B, G, R, A.
class ConverterATC final : public Converter {
 public:
  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;
};

/// The first version of PVRTC, to bytes as `ConverterDXTC` orders them. Fails unless each side is a power of two or
/// lies below the format's minimum.
class ConverterPVRTC final : public Converter {
 public:
  explicit ConverterPVRTC(bool swapRedBlue) : swap_red_blue_(swapRedBlue) {}

  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;

 private:
  bool swap_red_blue_;
};

/// ETC1 and ETC2 to the bytes R, G, B and, if the target has four channels, A. EAC to 16 bits a channel, red first.
class ConverterETC final : public Converter {
 public:
  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;
};

/// Two-dimensional ASTC to four bytes or, with HDR blocks allowed, to four halves. An invalid block comes out magenta
/// in bytes and as NaN in halves. Conversions of one block size and kind of output take turns.
class ConverterASTC final : public Converter {
 public:
  ConverterASTC(bool halfOutput, bool redFirst) : half_output_(halfOutput), red_first_(redFirst) {}

  std::shared_ptr<SurfaceData> Convert(const SurfaceData* source, PixelFormatDescriptor target) const override;

 private:
  bool half_output_;
  bool red_first_;
};

}  // namespace halvo::image
