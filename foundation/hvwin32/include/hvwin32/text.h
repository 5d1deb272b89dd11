// Text between code pages, UTF-8 and UTF-16. Thread-safe.
//
// Each function replaces `out` and gives true, or leaves it alone and gives false when the code page is unknown. What
// cannot be converted becomes U+FFFD, or '?' in a code page.
#pragma once

#include <string>

#include "hvwin32/export.h"

namespace halvo::win32 {

HVWIN32_API bool CodePageToWideChar(int code_page, const std::string& in, std::wstring& out);
HVWIN32_API bool WideCharToCodePage(int code_page, const std::wstring& in, std::string& out);

HVWIN32_API bool UTF8ToWideChar(const std::string& in, std::wstring& out);
HVWIN32_API bool WideCharToUTF8(const std::wstring& in, std::string& out);

/// `in` and `out` may be the same string.
HVWIN32_API bool CodePageToUTF8(int code_page, const std::string& in, std::string& out);
HVWIN32_API bool UTF8ToCodePage(int code_page, const std::string& in, std::string& out);

}  // namespace halvo::win32
