/*
 * Converts text between UTF-8 and UTF-16. The decoders move `text` forward, which is what ends
 * both loops. Malformed input is dropped on the way to UTF-16, while in the other direction the
 * offending unit itself is encoded.
 */
#include "hvio3/path.h"
#include "transcode/code_point.h"

namespace halvo::hvio3 {
namespace {

template <class Unit>
const Unit* EndOf(const Unit* text, std::uint64_t length) {
  return text + (length == kTerminated ? std::char_traits<Unit>::length(text) : length);
}

}  // namespace

std::wstring ToUtf16(const char* text, std::uint64_t length) {
  const char* const end = EndOf(text, length);
  std::wstring wide(end - text, L'\0');  // No sequence has more units than bytes.
  wchar_t* out = wide.data();
  while (text != end) {
    const char32_t value = transcode::DecodeUtf8(text, end);
    if (value != transcode::kMalformed) out = transcode::EncodeUtf16(value, out);
  }
  // Two bytes of UTF-8 can become one unit, so the unused tail is cut off.
  wide.resize(out - wide.data());
  return wide;
}

std::string ToUtf8(const wchar_t* text, std::uint64_t length) {
  const wchar_t* const end = EndOf(text, length);
  std::string narrow;
  while (text != end) {
    // Read before decoding, which moves `text` past it.
    const auto unit = static_cast<char16_t>(*text);
    const char32_t value = transcode::DecodeUtf16(text, end);
    transcode::AppendUtf8(narrow, value == transcode::kMalformed ? unit : value);
  }
  return narrow;
}

}  // namespace halvo::hvio3
