#pragma once

#include <string_view>

namespace halvo::tagbin {

constexpr std::string_view EntityFor(char character) {
  switch (character) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return {};
  }
}

/// Hands `text` to `write` in pieces, with an entity in place of each character of `special`.
template <class Write>
void Escape(std::string_view text, std::string_view special, Write write) {
  for (std::size_t at; (at = text.find_first_of(special)) != text.npos; text.remove_prefix(at + 1)) {
    write(text.substr(0, at));
    write(EntityFor(text[at]));
  }
  write(text);
}

}  // namespace halvo::tagbin
