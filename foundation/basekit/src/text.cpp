#include "basekit/text.h"

#include "transcode/transcode.h"

namespace halvo::common {
namespace {

template <class Unit>
std::basic_string_view<Unit> View(const Unit* text, std::size_t length) {
  if (!text) return {};
  if (length == kUpToTerminator) return text;
  return {text, length};
}

}  // namespace

std::wstring Utf8ToUtf16(const std::string& text) { return transcode::ToUtf16(text); }

std::wstring Utf8ToUtf16(const char* text, std::size_t length) { return transcode::ToUtf16(View(text, length)); }

std::string Utf16ToUtf8(const std::wstring& text) { return transcode::ToUtf8(text); }

std::string Utf16ToUtf8(const wchar_t* text, std::size_t length) { return transcode::ToUtf8(View(text, length)); }

}  // namespace halvo::common
