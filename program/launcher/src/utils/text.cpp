#include "utils/text.h"

#include "basekit/text.h"
#include "hvwin32/text.h"
#include "platform/text.h"

namespace halvo::utils {

std::wstring Utf8ToUtf16(const char* text) { return common::Utf8ToUtf16(text); }

std::unique_ptr<wchar_t[]> Utf8ToUtf16Array(const char* text) {
  const std::wstring wide = Utf8ToUtf16(text);
  auto array = std::make_unique<wchar_t[]>(wide.size() + 1);
  wide.copy(array.get(), wide.size());
  return array;
}

std::string Utf16ToUtf8(const wchar_t* text) { return common::Utf16ToUtf8(text); }

std::string Utf8ToAnsi(const std::string& text) {
  std::string ansi;
  if (!win32::UTF8ToCodePage(CP_ACP, text.c_str(), ansi)) return "";
  return ansi.c_str();
}

}  // namespace halvo::utils
