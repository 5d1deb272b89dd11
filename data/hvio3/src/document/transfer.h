// Whole texts from and to a stream, each in one call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hvio3/stream.h"

namespace halvo::hvio3 {

inline std::optional<std::string> ReadExactly(Stream& stream, std::uint64_t count) {
  std::string text(count, '\0');
  if (stream.Read(text.data(), count) != count) return std::nullopt;
  return text;
}

inline bool WriteExactly(Stream& stream, std::string_view text) {
  return stream.Write(text.data(), text.size()) == text.size();
}

}  // namespace halvo::hvio3
