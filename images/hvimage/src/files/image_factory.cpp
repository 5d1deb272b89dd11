/*
 * Works out which format a byte buffer holds and passes the buffer to that format's reader.
 * GetFormat walks the records of FileFormats() and the first whose detect accepts the bytes wins,
 * so their order settles ties. The Create calls without an option end in Read, which keeps the
 * reason for a refusal, while the one with an option serves PVR alone.
 */
#include "hvimage/image_factory.h"

#include <cstring>

#include "files/file_format.h"
#include "format/default_format.h"
#include "hvimage/image_pvr.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

ImageFactory* ImageFactory::Instance() {
  // Built on the first call and kept until the program ends; callers share this one object and
  // must not delete the pointer.
  static ImageFactory factory;
  return &factory;
}

std::shared_ptr<Image> ImageFactory::Create(const char* data, std::size_t size) {
  // The array deleter is needed because a shared_ptr<char> would otherwise release new[] memory
  // with plain delete.
  std::shared_ptr<char> copy(new char[size], array_deleter<char>());
  // With size 0, data may be null, and memcpy must not be given a null pointer even for zero
  // bytes.
  if (size != 0) std::memcpy(copy.get(), data, size);
  return Create(std::move(copy), size);
}

std::shared_ptr<Image> ImageFactory::Create(std::shared_ptr<char> buffer, std::size_t size) {
  // The refusal reason is dropped here; callers who need it use Read.
  return Read(std::move(buffer), size).image;
}

ImageRead ImageFactory::Read(std::shared_ptr<char> buffer, std::size_t size) {
  // Detection has to come before the move below, which gives the buffer away.
  const FileFormat* record = FindFileFormat(GetFormat(buffer.get(), size));
  if (!record) return Refusal::NotSupported;
  return record->read(std::move(buffer), size);
}

std::shared_ptr<Image> ImageFactory::Create(std::shared_ptr<char> buffer, std::size_t size,
                                            const ImageCreateOption& option) {
  if (GetFormat(buffer.get(), size) != ImageFormat::PVR) return Image::Null;
  return ImagePVR::Create(std::move(buffer), size, option);
}

ImageFormat ImageFactory::GetFormat(const char* data, std::size_t size) const {
  if (data == nullptr) return ImageFormat::UNKNOWN;
  for (const FileFormat* record : FileFormats()) {
    if (record->detect(data, size)) return record->format;
  }
  return ImageFormat::UNKNOWN;
}

// These checks ask a single record each, so several may accept the same bytes where GetFormat
// names only the first. They also pass a null pointer on to detect, which GetFormat stops early.
bool ImageFactory::CheckPNG(const char* data, std::size_t size) const { return kPngFile.detect(data, size); }
bool ImageFactory::CheckTGA(const char* data, std::size_t size) const { return kTgaFile.detect(data, size); }
bool ImageFactory::CheckBMP(const char* data, std::size_t size) const { return kBmpFile.detect(data, size); }
bool ImageFactory::CheckJPG(const char* data, std::size_t size) const { return kJpgFile.detect(data, size); }
bool ImageFactory::CheckDDS(const char* data, std::size_t size) const { return kDdsFile.detect(data, size); }
bool ImageFactory::CheckKTX(const char* data, std::size_t size) const { return kKtxFile.detect(data, size); }
bool ImageFactory::CheckPVR(const char* data, std::size_t size) const { return kPvrFile.detect(data, size); }
bool ImageFactory::CheckPKM(const char* data, std::size_t size) const { return kPkmFile.detect(data, size); }
bool ImageFactory::CheckGIF(const char* data, std::size_t size) const { return kGifFile.detect(data, size); }
bool ImageFactory::CheckASTC(const char* data, std::size_t size) const { return kAstcFile.detect(data, size); }
bool ImageFactory::CheckCompBlks(const char* data, std::size_t size) const { return kCompBlksFile.detect(data, size); }
bool ImageFactory::CheckWebP(const char* data, std::size_t size) const { return kWebpFile.detect(data, size); }
bool ImageFactory::CheckEXR(const char* data, std::size_t size) const { return kExrFile.detect(data, size); }
bool ImageFactory::CheckHDR(const char* data, std::size_t size) const { return kHdrFile.detect(data, size); }

PixelFormatDescriptor ImageFactory::DefaultPixelFormat() const { return kDefaultPixelFormat; }

const std::string& ImageFactory::FormatToString(ImageFormat format) { return ImageFormatName(format); }

}  // namespace halvo::image
