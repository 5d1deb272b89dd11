// Reading files through the factory and writing stores through ToImage, for the tests of the raster formats.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "file_bytes.h"
#include "hvimage/image_factory.h"
#include "hvimage/pyramid.h"
#include "peers.h"
#include "testkit/log_capture.h"

namespace halvo::image::fixtures {

inline std::shared_ptr<Image> Load(const std::string& bytes) {
  return ImageFactory::Instance()->Create(bytes.data(), bytes.size());
}

inline Refusal RefusalOf(const std::string& bytes) { return RefusalOf(FileBytes().Text(bytes)); }

/// The pixels of the image's only surface; null for no image.
inline Store Decoded(const std::shared_ptr<Image>& image) {
  if (!image) return nullptr;
  const auto pyramid = image->CreatePyramid(false);
  return pyramid ? pyramid->GetSurface(0)->Data() : nullptr;
}

inline Store Decoded(const std::string& bytes) { return Decoded(Load(bytes)); }

/// The file that the store's writer makes, or "" when it refuses.
inline std::string Written(const Store& store, ImageFormat format, int flags = 0) {
  std::uint64_t size = 0;
  const auto file = store->ToImage(format, &size, flags);
  return file ? std::string(file.get(), size) : std::string();
}

inline std::uint32_t U32At(const std::string& file, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, file.data() + offset, 4);
  return value;
}

inline Bytes ByteString(const std::string& text) { return Bytes(text.begin(), text.end()); }

MATCHER_P(LogsLine, text, "") { return std::find(arg.begin(), arg.end(), std::string(text)) != arg.end(); }

}  // namespace halvo::image::fixtures
