// What every image reader's fuzz target does with its input: read it, then use all that came out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "hvimage/format_literal.h"
#include "hvimage/image.h"
#include "hvimage/image_decoded.h"
#include "hvimage/image_factory.h"
#include "hvimage/image_texture.h"
#include "hvimage/pyramid.h"
#include "hvimage/surface_data.h"
#include "hvimage/volume.h"
#include "testkit/fuzz.h"

namespace halvo::image::fuzz {

/// Where the sums of what was read go, so that the reads are not optimised away.
inline volatile unsigned sink = 0;

/// Keeps conversions quick enough for the fuzzer.
constexpr std::uint64_t kMostConvertedPixels = 1 << 16;

/// The decoded-size cap of the fuzz targets, so that each input is quick. Their memory limits in the library's build
/// file follow from it where the readers' own bounds are higher.
constexpr std::uint64_t kFuzzingCap = std::uint64_t{64} << 20;
inline const bool cap_is_set = (SetLargestDecodedImage(kFuzzingCap), true);

using Reader = std::shared_ptr<Image> (*)(std::shared_ptr<char>, std::size_t);

/// The most heap that a read of the input may hold at once, by what its reader's header states.
using Bound = std::function<std::uint64_t(std::string_view input)>;

/// The bound of a reader whose header states it per byte of the file.
inline Bound Within(const ReadMemory& memory) {
  return [memory](std::string_view input) { return memory.For(input.size()); };
}

/// Reads the file, and aborts when the read holds more heap at once than `bound` bytes. The buffer is kept meanwhile,
/// so that a reader that lets go of its share frees nothing that would hide what it takes.
inline std::shared_ptr<Image> ReadWithin(Reader reader, std::uint64_t bound, const std::shared_ptr<char>& file,
                                         std::size_t size) {
  std::shared_ptr<Image> image;
  testkit::CheckPeakHeap(bound, "a read", [&] { image = reader(file, size); });
  return image;
}

/// Reads every byte, so that a view past its buffer shows.
inline unsigned Touch(const char* bytes, std::uint64_t size) {
  unsigned sum = 0;
  for (std::uint64_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(bytes[i]);
  return sum;
}

inline unsigned UseLevel(const Mipmap& level) {
  unsigned sum = 0;
  if (level.Type() == MipmapType::Volume) {
    const auto& volume = static_cast<const Volume&>(level);
    sum += Touch(volume.Buffer(), volume.Size());
  }
  for (std::uint64_t index = 0; index < level.GetSurfaceCount(); ++index) {
    const std::shared_ptr<Surface> surface = level.GetSurface(index);
    if (!surface || !surface->Data()) continue;
    sum += Touch(surface->Buffer(), surface->Size());
    if (surface->Width() * surface->Height() <= kMostConvertedPixels) {
      if (const auto converted = surface->Data()->ConvertCopy("A8R8G8B8"_format)) {
        sum += Touch(converted->Buffer(), converted->Size());
      }
    }
  }
  return sum;
}

/// `reader`, when there is one, reads back what the chain writers make, whose files the texture readers take.
inline unsigned UsePyramid(const std::shared_ptr<Pyramid>& pyramid, Reader reader) {
  if (!pyramid) return 0;
  unsigned sum = 0;
  for (std::uint64_t level = 0; level < pyramid->LevelsCurrent(); ++level) {
    if (const auto mipmap = pyramid->GetMipmap(level)) sum += UseLevel(*mipmap);
  }
  // What the chain writers make of it has to read back.
  for (ImageFormat format : {ImageFormat::DDS, ImageFormat::KTX, ImageFormat::PVR}) {
    std::uint64_t size = 0;
    if (const auto file = pyramid->ToImage(format, &size, 0)) {
      sum += Touch(file.get(), size);
      if (reader != nullptr) ReadWithin(reader, ImageTexture::kReadMemory.For(size), file, size);
    }
  }
  return sum;
}

inline std::shared_ptr<Image> FromFactory(std::shared_ptr<char> buffer, std::size_t size) {
  return ImageFactory::Instance()->Create(std::move(buffer), size);
}

/// Hands the reader a buffer of exactly the input's size, checking the heap it takes against `bound`, and what the
/// writers make of the image to the factory.
inline void ReadAndUse(Reader reader, const Bound& bound, std::string_view input) {
  const Reader rereader = &FromFactory;
  std::shared_ptr<char> buffer(new char[input.size()], array_deleter<char>());
  input.copy(buffer.get(), input.size());
  const std::shared_ptr<Image> image = ReadWithin(reader, bound(input), buffer, input.size());
  buffer.reset();
  if (!image) return;
  unsigned sum = static_cast<unsigned>(image->Width() + image->Height()) + static_cast<unsigned>(image->Type());
  sum += image->IsArray() + image->HasSeparateAlpha() + static_cast<unsigned>(image->Origin());
  if (const ImageFileHeaderInfo* info = image->GetImageFileHeaderInfo()) sum += info->valid;
  sum += UsePyramid(image->CreatePyramid(false), rereader);
  sum += UsePyramid(image->CreatePyramid(true), rereader);
  sink = sum;
}

}  // namespace halvo::image::fuzz

/// The whole of a reader's fuzz target: the reader, and the bound of memory that its header states.
#define HALVO_IMAGE_READER_FUZZER(reader, bound) \
  HALVO_FUZZ_TARGET(input) { halvo::image::fuzz::ReadAndUse(reader, halvo::image::fuzz::Within(bound), input); }
