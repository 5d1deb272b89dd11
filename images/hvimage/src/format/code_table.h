#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hvimage/pixel_format.h"

namespace halvo::image {

/// Looks either way through constant rows. Where several match, the first wins.
template <class Code, class Value>
class CodeTable {
 public:
  struct Row {
    Code code;
    Value value;
  };

  constexpr explicit CodeTable(std::span<const Row> rows) : rows_(rows) {}

  constexpr std::optional<Value> ValueOf(Code code) const {
    for (const Row& row : rows_) {
      if (row.code == code) return row.value;
    }
    return std::nullopt;
  }

  constexpr std::optional<Code> CodeOf(Value value) const {
    for (const Row& row : rows_) {
      if (row.value == value) return row.code;
    }
    return std::nullopt;
  }

 private:
  std::span<const Row> rows_;
};

using FormatTable = CodeTable<std::uint32_t, PixelFormatDescriptor>;

/// The number whose little-endian bytes are these four characters.
constexpr std::uint32_t FourCC(const char (&text)[5]) {
  std::uint32_t code = 0;
  for (int i = 3; i >= 0; --i) code = code << 8 | static_cast<unsigned char>(text[i]);
  return code;
}

}  // namespace halvo::image
