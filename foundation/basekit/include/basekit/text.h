// UTF-8 to UTF-16 and back. What is malformed becomes U+FFFD, and a null text counts as empty. Thread-safe.
#pragma once

#include <cstddef>
#include <string>

#include "basekit/export.h"

namespace halvo::common {

/// The length that stands for "up to the terminating zero".
inline constexpr std::size_t kUpToTerminator = static_cast<std::size_t>(-1);

BASEKIT_API std::wstring Utf8ToUtf16(const std::string& text);
BASEKIT_API std::wstring Utf8ToUtf16(const char* text, std::size_t length = kUpToTerminator);

BASEKIT_API std::string Utf16ToUtf8(const std::wstring& text);
BASEKIT_API std::string Utf16ToUtf8(const wchar_t* text, std::size_t length = kUpToTerminator);

}  // namespace halvo::common
