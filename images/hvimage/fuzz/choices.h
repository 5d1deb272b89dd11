// What a fuzz target of this library draws from the front of its input: sizes, kinds of operation and pixel formats.
#pragma once

#include <cstdint>

#include "bytes/reader.h"
#include "hvimage/format_codes.h"

namespace halvo::image::fuzz {

/// Gives zeros once the input runs out, so that every input makes some choice.
class Choices {
 public:
  explicit Choices(bytes::View input) : in_(input) {}

  unsigned Below(unsigned limit) { return Word<std::uint8_t>() % limit; }
  template <class Number>
  Number Word() {
    return in_.Read<Number>().value_or(0);
  }
  bytes::View Rest() const { return in_.Rest(); }

  /// Mostly one that is in use, since random bits seldom make a format that a converter or a writer takes. With
  /// `packed`, also the formats whose code is a small number.
  PixelFormatDescriptor Format(bool packed) {
    switch (Below(packed ? 4 : 3)) {
      case 0: return FromVulkanFormat(Below(185));
      case 1: return FromHalvoFormat(Below(43));
      case 2:
        if (packed) return PixelFormatDescriptor{Below(50) << 8 | 1};
        break;
    }
    return PixelFormatDescriptor{Word<std::uint64_t>()};
  }

 private:
  bytes::Reader in_;
};

}  // namespace halvo::image::fuzz
