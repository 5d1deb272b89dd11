/*
 * Converts text between UTF-8 and UTF-16, measuring it up to its terminator when the length is
 * kTerminated; malformed UTF-8 is dropped, while a lone surrogate is encoded and so kept.
 */
#include "hvio3/path.h"
#include "transcode/transcode.h"

namespace halvo::hvio3 {
namespace {

template <class Unit>
std::basic_string_view<Unit> ViewOf(const Unit* text, std::uint64_t length) {
  return {text, length == kTerminated ? std::char_traits<Unit>::length(text) : static_cast<std::size_t>(length)};
}

}  // namespace

std::wstring ToUtf16(const char* text, std::uint64_t length) {
  return transcode::ToUtf16(ViewOf(text, length), transcode::BadUtf8::kDrop);
}

std::string ToUtf8(const wchar_t* text, std::uint64_t length) {
  return transcode::ToUtf8(ViewOf(text, length), transcode::LoneSurrogate::kEncode);
}

}  // namespace halvo::hvio3
