#include "utils/text.h"

#include "basekit/text.h"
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
  const std::wstring wide = Utf8ToUtf16(text.c_str());
  const auto convert = [&](char* buffer, int capacity) {
    return WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, buffer, capacity, nullptr, nullptr);
  };
  std::string ansi(convert(nullptr, 0), '\0');
  convert(ansi.data(), static_cast<int>(ansi.size()));
  return ansi.c_str();
}

}  // namespace halvo::utils
