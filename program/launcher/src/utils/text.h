// Conversions of NUL-terminated texts.
#pragma once

#include <memory>
#include <string>

namespace halvo::utils {

std::wstring Utf8ToUtf16(const char* text);
/// The same as a terminated array.
std::unique_ptr<wchar_t[]> Utf8ToUtf16Array(const char* text);
std::string Utf16ToUtf8(const wchar_t* text);

/// Into the system's code page; empty on failure.
std::string Utf8ToAnsi(const std::string& text);

}  // namespace halvo::utils
