#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "hvio3/memory_stream.h"

namespace halvo::hvio3 {

/// The bytes that a text like "C2 00 1F" spells.
inline std::string Hex(std::string_view digits) {
  std::string data;
  for (std::size_t i = 0; i < digits.size(); i += 3) {
    data += static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16));
  }
  return data;
}

/// A stream over a copy of the bytes that has no slack, so that a sanitiser sees any read past their end.
inline MemoryStream StreamOf(std::string_view data) {
  MemoryStream stream;
  if (data.empty()) return stream;
  stream.Open(std::malloc(data.size()), data.size(), /*owned=*/true);
  data.copy(reinterpret_cast<char*>(stream.Start()), data.size());
  return stream;
}

}  // namespace halvo::hvio3
