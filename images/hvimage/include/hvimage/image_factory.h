// The way in to image files: recognises a file's format by its content and hands it to that format's reader.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "hvimage/image.h"
#include "hvimage/refusal.h"

namespace halvo::image {

/// Holds no state, so any number of threads may use it together. The one instance lives as long as the process.
class HVIMAGE_API ImageFactory {
 public:
  ~ImageFactory() = default;
  ImageFactory(const ImageFactory&) = delete;
  ImageFactory& operator=(const ImageFactory&) = delete;

  static ImageFactory* Instance();

  /// Reads a copy of the bytes, so the image keeps nothing of the caller's. Throws std::bad_alloc.
  std::shared_ptr<Image> Create(const char* data, std::size_t size);
  /// The image may keep a share of `buffer`. `Image::Null` for bytes of no known format and for a reader's failure.
  std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image: `NotSupported` for bytes of no known format.
  ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);
  /// For PVR files only: every other format gives `Image::Null`.
  std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size, const ImageCreateOption& option);

  /// The first of the tests below, in their order here, that the bytes pass; `UNKNOWN` when none does.
  ImageFormat GetFormat(const char* data, std::size_t size) const;

  // PNG comes before TGA, whose test looks only at a few bytes, or the trailer.
  bool CheckPNG(const char* data, std::size_t size) const;
  bool CheckTGA(const char* data, std::size_t size) const;
  bool CheckBMP(const char* data, std::size_t size) const;
  /// Also wants the end-of-image marker as the last two bytes.
  bool CheckJPG(const char* data, std::size_t size) const;
  bool CheckDDS(const char* data, std::size_t size) const;
  bool CheckKTX(const char* data, std::size_t size) const;
  bool CheckPVR(const char* data, std::size_t size) const;
  bool CheckPKM(const char* data, std::size_t size) const;
  bool CheckGIF(const char* data, std::size_t size) const;
  bool CheckASTC(const char* data, std::size_t size) const;
  bool CheckCompBlks(const char* data, std::size_t size) const;
  bool CheckWebP(const char* data, std::size_t size) const;
  bool CheckEXR(const char* data, std::size_t size) const;
  bool CheckHDR(const char* data, std::size_t size) const;

  /// A8R8G8B8, the format that stores are brought to when nothing else fits.
  PixelFormatDescriptor DefaultPixelFormat() const;

  /// Such as "PNG". Throws std::out_of_range for a number that is no `ImageFormat`.
  static const std::string& FormatToString(ImageFormat format);

 private:
  ImageFactory() = default;
};

}  // namespace halvo::image
