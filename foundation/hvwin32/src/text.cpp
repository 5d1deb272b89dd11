/*
 * Converts strings between code pages and wide characters, with wide text as the middle step
 * between two code pages. All conversions end in `Convert`, which measures, allocates and then
 * fills. On failure they return false and leave the output as it was.
 */
#include "hvwin32/text.h"

#include "bytes/checked.h"
#include "hvwin32/log.h"
#include "platform/text.h"

namespace halvo::win32 {
namespace {

/// Calls `system_call` (length, buffer, capacity) twice: for the length of the result, then for the result.
template <class Text, class SystemCall>
bool Convert(std::size_t input_size, Text& out, SystemCall system_call) {
  // The system calls treat a length of 0 as an error, so empty input is answered here.
  if (input_size == 0) {
    out.clear();
    return true;
  }
  // The system calls take an int length; larger input is refused rather than cut short.
  const auto length = bytes::Narrow<int>(input_size);
  if (!length) return false;

  const int needed = system_call(*length, nullptr, 0);
  // With an explicit input length no terminator is added, so `needed` is exactly the text's size:
  // the two UTF-8 bytes of "é" give one wide character.
  Text result(needed, 0);
  if (needed == 0 || system_call(*length, result.data(), needed) == 0) {
    CheckLastError(__FILE__, __LINE__);
    return false;
  }
  out = std::move(result);
  return true;
}

bool Recode(int from, int to, const std::string& in, std::string& out) {
  // Equal code pages mean a plain copy, without checking that the text is valid.
  if (from == to) {
    out = in;
    return true;
  }
  std::wstring wide;
  return CodePageToWideChar(from, in, wide) && WideCharToCodePage(to, wide, out);
}

}  // namespace

bool CodePageToWideChar(int code_page, const std::string& in, std::wstring& out) {
  return Convert(in.size(), out, [&](int length, wchar_t* buffer, int capacity) {
    return MultiByteToWideChar(code_page, 0, in.data(), length, buffer, capacity);
  });
}

bool WideCharToCodePage(int code_page, const std::wstring& in, std::string& out) {
  return Convert(in.size(), out, [&](int length, char* buffer, int capacity) {
    return WideCharToMultiByte(code_page, 0, in.data(), length, buffer, capacity, nullptr, nullptr);
  });
}

bool UTF8ToWideChar(const std::string& in, std::wstring& out) { return CodePageToWideChar(CP_UTF8, in, out); }

bool WideCharToUTF8(const std::wstring& in, std::string& out) { return WideCharToCodePage(CP_UTF8, in, out); }

bool CodePageToUTF8(int code_page, const std::string& in, std::string& out) {
  return Recode(code_page, CP_UTF8, in, out);
}

bool UTF8ToCodePage(int code_page, const std::string& in, std::string& out) {
  return Recode(CP_UTF8, code_page, in, out);
}

}  // namespace halvo::win32
