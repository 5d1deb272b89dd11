#pragma once

#include <algorithm>
#include <string_view>

#include "failure.h"

namespace halvo::platform {

/// Copies a text and a terminator into the caller's buffer, or fails if they do not fit.
inline BOOL CopyResult(std::wstring_view text, wchar_t* buffer, std::size_t capacity) {
  if (text.size() >= capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  *std::copy(text.begin(), text.end(), buffer) = L'\0';
  return TRUE;
}

}  // namespace halvo::platform
