// Files put together field by field, so that tests do not need our writers to make them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "hvimage/image_factory.h"
#include "hvimage/surface_data.h"

namespace halvo::image::fixtures {

class FileBytes {
 public:
  FileBytes& Text(std::string_view text) {
    bytes_.append(text);
    return *this;
  }
  FileBytes& U8(std::uint8_t value) { return Little(value, 1); }
  FileBytes& U16(std::uint16_t value) { return Little(value, 2); }
  FileBytes& U24(std::uint32_t value) { return Little(value, 3); }
  FileBytes& U32(std::uint32_t value) { return Little(value, 4); }
  FileBytes& U16Big(std::uint16_t value) {
    bytes_.push_back(static_cast<char>(value >> 8));
    bytes_.push_back(static_cast<char>(value));
    return *this;
  }
  /// `count` bytes counting up from `first`, so that each block of a level is told apart from the others.
  FileBytes& Counting(std::size_t count, std::uint8_t first = 0) {
    for (std::size_t i = 0; i < count; ++i) bytes_.push_back(static_cast<char>(first + i));
    return *this;
  }
  FileBytes& Zeros(std::size_t count) {
    bytes_.append(count, '\0');
    return *this;
  }
  /// Overwrites a 32-bit field that was written before.
  FileBytes& PatchU32(std::size_t offset, std::uint32_t value) {
    std::memcpy(bytes_.data() + offset, &value, 4);
    return *this;
  }
  FileBytes& Cut(std::size_t count) {
    bytes_.resize(bytes_.size() - count);
    return *this;
  }

  const std::string& String() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

  /// A buffer such as a caller of the readers holds, without a byte to spare.
  std::shared_ptr<char> Buffer() const {
    std::shared_ptr<char> buffer(new char[bytes_.size() + 1], array_deleter<char>());
    std::memcpy(buffer.get(), bytes_.data(), bytes_.size());
    return buffer;
  }

 private:
  FileBytes& Little(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
    return *this;
  }

  std::string bytes_;
};

/// What the factory makes of a file.
inline std::shared_ptr<Image> Load(const FileBytes& file) {
  return ImageFactory::Instance()->Create(file.Buffer(), file.Size());
}

inline std::shared_ptr<Image> Load(const std::shared_ptr<char>& file, std::uint64_t size) {
  return ImageFactory::Instance()->Create(file, size);
}

/// Why the factory gives no image for a file: `Refusal::None` when it gives one.
inline Refusal RefusalOf(const FileBytes& file) {
  return ImageFactory::Instance()->Read(file.Buffer(), file.Size()).refusal;
}

}  // namespace halvo::image::fixtures

namespace halvo::image {

/// So that a failed comparison names the reasons.
inline void PrintTo(Refusal refusal, std::ostream* out) { *out << ToString(refusal); }

}  // namespace halvo::image

namespace halvo::image::fixtures {}  // namespace halvo::image::fixtures
