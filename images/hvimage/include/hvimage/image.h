// A decoded image file, and the records that travel with one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "hvimage/pixel_format.h"

namespace halvo::image {

class Pyramid;
enum class MipmapType : std::int32_t;

/// The kind of a file.
enum class ImageFormat : std::int32_t {
  UNKNOWN,
  BMP,
  JPG,
  PNG,
  TGA,
  GIF,
  WEBP,
  EXR,
  HDR,
  DDS,
  KTX,
  PKM,
  PVR,
  ASTC,
  COMPBLKS,
};

/// Which row of the picture is stored first.
enum class ImageOrigin : std::int32_t { Top, Bottom };

/// The mip levels to load, from `firstMipLevel` up to but not including `endMipLevel`. Only PVR files heed it.
struct ImageCreateOption {
  std::uint16_t firstMipLevel = 0;
  std::uint16_t endMipLevel = 0;
};

/// What a file's header says, whichever levels were loaded. Each number is cut to the bits of its field.
struct ImageFileHeaderInfo {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t depth : 16 = 0;
  std::uint32_t levelCount : 8 = 0;
  std::uint32_t faceCount : 4 = 0;  ///< 6 for a cube, otherwise 1.
  std::uint32_t arraySize : 4 = 0;
  PixelFormatDescriptor format = kNoFormat;
  bool valid = false;  ///< Whether a reader filled the record.
};

/// A file's contents, as a reader made them; readers give `Image::Null` for bytes that they cannot read, most with a
/// line on `LogChannel`. The kinds of image say what they keep of the file and how threads may share them.
class HVIMAGE_API Image {
 public:
  static const std::shared_ptr<Image> Null;

  Image() = default;
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
  virtual ~Image();

  /// The pixels or, with `alpha`, the separate alpha plane; `Pyramid::Null` when there is none.
  virtual std::shared_ptr<Pyramid> CreatePyramid(bool alpha) = 0;
  virtual MipmapType Type() const = 0;
  virtual bool IsArray() const = 0;
  virtual bool HasSeparateAlpha() const = 0;
  virtual ImageFormat Format() const = 0;
  virtual std::size_t Width() const = 0;
  virtual std::size_t Height() const = 0;
  virtual ImageOrigin Origin() const;

  /// Null for every file but PVR. The record lives as long as the image.
  virtual const ImageFileHeaderInfo* GetImageFileHeaderInfo() const;
};

}  // namespace halvo::image
