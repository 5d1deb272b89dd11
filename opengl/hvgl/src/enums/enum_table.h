// The generated table of enumerant names.
#pragma once

#include <span>

namespace halvo::gl::enums {

struct EnumName {
  unsigned value;
  const char* names;
};

/// Sorted by value.
extern const std::span<const EnumName> kTable;

}  // namespace halvo::gl::enums
