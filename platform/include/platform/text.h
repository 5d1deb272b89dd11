// Text between code pages and UTF-16. A wide string holds one UTF-16 unit an element. Thread-safe; a call that fails
// sets the last error.
#pragma once

#include "platform/types.h"

inline constexpr UINT CP_ACP = 0;  ///< The host's texts are UTF-8, so that is the ANSI code page.
inline constexpr UINT CP_UTF8 = 65001;

// Both calls take a length of -1 for a text whose terminator is to be converted too, and give the number of elements
// written, or needed when `capacity` is 0. They give 0 for an empty text, an unknown code page or a buffer that is too
// small. What cannot be converted becomes U+FFFD, or '?' in a code page. There are no flags and no other default.

PLATFORM_API int MultiByteToWideChar(UINT code_page, DWORD flags, const char* text, int length, wchar_t* buffer,
                                     int capacity);
PLATFORM_API int WideCharToMultiByte(UINT code_page, DWORD flags, const wchar_t* text, int length, char* buffer,
                                     int capacity, const char* default_character, BOOL* used_default);
