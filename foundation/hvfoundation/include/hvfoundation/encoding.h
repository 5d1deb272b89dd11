#pragma once

#include <cstdint>
#include <memory>

#include "hvfoundation/export.h"

namespace halvo::foundation {

/// Only the size of its unit tells an encoding from another. Any further value counts as UTF-8.
enum class Encoding : std::int32_t { UTF8 = 0, UTF16 = 1, UTF32 = 2, UCS2 = 3, UCS4 = 4 };

/// Converts strictly between UTF-8 and a wide encoding in the machine's byte order. Thread-safe.
class HVFOUNDATION_API EncodingConverter {
 public:
  Encoding GetSource() const { return source_; }
  Encoding GetDestination() const { return destination_; }

  /// Sizes are in bytes; a UTF-8 source also ends at its first NUL. Gives the bytes written, with no terminator, or 0
  /// for malformed input, a destination that is too small, and any conversion between two wide encodings.
  std::uint32_t Convert(const char* source, std::uint32_t source_size, char* destination, std::uint32_t capacity) const;

 private:
  friend class EncodingConverterFactory;
  EncodingConverter(Encoding source, Encoding destination) : source_(source), destination_(destination) {}

  Encoding source_;
  Encoding destination_;
};

/// Stateless and thread-safe.
class HVFOUNDATION_API EncodingConverterFactory {
 public:
  /// The one factory, which lives until the process ends.
  static EncodingConverterFactory& Instance();

  /// Empty when the units of both encodings have the same size.
  std::shared_ptr<EncodingConverter> CreateConverter(Encoding source, Encoding destination) const;

 private:
  EncodingConverterFactory() = default;
};

}  // namespace halvo::foundation
