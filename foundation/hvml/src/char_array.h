#pragma once

#include <string_view>

#include "hvml/element.h"

namespace halvo::xml {

/// Fills the buffer of `GetCharArray`, with as much of the text as fits. Null stands for the empty text.
inline void FillCharArray(char* out, const char* text) {
  out[std::string_view(text ? text : "").copy(out, Element::kCharArraySize - 1)] = '\0';
}

}  // namespace halvo::xml
