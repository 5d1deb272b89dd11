/*
 * Converts text between Windows code pages and UTF-16, with UTF-8 as the middle form. UTF-8 itself
 * needs only transcode, while other code pages take a further pass through iconv in Recode. ViewOf
 * interprets the caller's length and Deliver the capacity, so both directions treat terminators
 * and size queries alike.
 */
#include "platform/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "failure.h"
#include "transcode/code_point.h"
#include "transcode/transcode.h"

namespace {

using namespace halvo;
using namespace halvo::platform;

constexpr char kUtf8[] = "UTF-8";

/// The code pages that iconv does not know as "CP<number>".
constexpr std::pair<UINT, const char*> kOtherNames[] = {
    {10000, "MACINTOSH"},  {20127, "ASCII"},       {20866, "KOI8-R"},     {21866, "KOI8-U"},     {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"}, {28595, "ISO-8859-5"},  {28597, "ISO-8859-7"}, {28599, "ISO-8859-9"}, {28605, "ISO-8859-15"},
    {51932, "EUC-JP"},     {50220, "ISO-2022-JP"}, {51949, "EUC-KR"},     {54936, "GB18030"},
};

// The system's default code page counts as UTF-8 here.
bool IsUtf8(UINT code_page) { return code_page == CP_UTF8 || code_page == CP_ACP; }

std::string IconvName(UINT code_page) {
  for (const auto& [number, name] : kOtherNames) {
    if (number == code_page) return name;
  }
  // 1252 becomes "CP1252". A number that iconv does not know is found out in iconv_open, and
  // Recode then gives nothing.
  return "CP" + std::to_string(code_page);
}

/// Converts to or from UTF-8, and substitutes what cannot be converted. Gives nothing for an unknown encoding.
std::optional<std::string> Recode(std::string_view text, const std::string& from, const std::string& to) {
  const iconv_t converter = iconv_open(to.c_str(), from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

  std::string result;
  const auto step = [&](char** in, std::size_t* in_left) {
    char chunk[1024];
    char* out = chunk;
    std::size_t out_left = sizeof chunk;
    // E2BIG only means that the chunk is full. Its output is kept, and the next call goes on from
    // where iconv left `in`.
    const bool is_stuck = iconv(converter, in, in_left, &out, &out_left) == SIZE_MAX && errno != E2BIG;
    result.append(chunk, out);
    return !is_stuck;
  };
  // Null input makes iconv write whatever returns the output to its initial state, such as the
  // escape back to ASCII in ISO-2022-JP.
  const auto return_to_initial_state = [&] { step(nullptr, nullptr); };

  const char *next = text.data(), *end = next + text.size();
  while (next != end) {
    std::size_t left = end - next;
    if (step(const_cast<char**>(&next), &left)) continue;
    // The substitute is appended without iconv, so the output must first leave any shifted state,
    // or a '?' would be read as half of a two-byte character.
    return_to_initial_state();
    // Towards UTF-8 the length of the bad sequence is unknown, so one byte is skipped. In the
    // other direction the input is UTF-8, and a whole character is stepped over, so it yields one
    // '?' rather than one for each byte.
    if (to == kUtf8) {
      transcode::AppendUtf8(result, transcode::kReplacementCharacter);
      ++next;
    } else {
      result += '?';
      transcode::DecodeUtf8(next, end);
    }
  }
  return_to_initial_state();
  iconv_close(converter);
  return result;
}

template <class Unit>
std::basic_string_view<Unit> ViewOf(const Unit* text, int length) {
  // A negative length means terminated text, and the terminator is converted and counted too: "ab"
  // with -1 gives 3 units, with 2 it gives 2.
  return {text, length < 0 ? std::char_traits<Unit>::length(text) + 1 : static_cast<std::size_t>(length)};
}

template <class Unit>
int Deliver(const std::basic_string<Unit>& result, Unit* buffer, int capacity) {
  // A capacity of 0 asks for the size, so only the range of int limits it and nothing is written.
  if (result.size() > static_cast<std::size_t>(capacity > 0 ? capacity : INT_MAX)) {
    return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  }
  if (capacity > 0) std::copy(result.begin(), result.end(), buffer);
  return static_cast<int>(result.size());
}

}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD flags, const char* text, int length, wchar_t* buffer, int capacity) {
  if (flags != 0 || !text || length == 0 || capacity < 0) return Fail(ERROR_INVALID_PARAMETER, 0);
  if (IsUtf8(code_page)) return Deliver(transcode::ToUtf16(ViewOf(text, length)), buffer, capacity);

  const auto utf8 = Recode(ViewOf(text, length), IconvName(code_page), kUtf8);
  return utf8 ? Deliver(transcode::ToUtf16(*utf8), buffer, capacity) : Fail(ERROR_INVALID_PARAMETER, 0);
}

int WideCharToMultiByte(UINT code_page, DWORD flags, const wchar_t* text, int length, char* buffer, int capacity,
                        const char* default_character, BOOL* used_default) {
  // A caller's own default character, or a request to learn whether one was used, is refused
  // rather than ignored.
  if (flags != 0 || !text || length == 0 || capacity < 0 || default_character || used_default) {
    return Fail(ERROR_INVALID_PARAMETER, 0);
  }
  const std::string utf8 = transcode::ToUtf8(ViewOf(text, length));
  if (IsUtf8(code_page)) return Deliver(utf8, buffer, capacity);

  const auto encoded = Recode(utf8, kUtf8, IconvName(code_page));
  return encoded ? Deliver(*encoded, buffer, capacity) : Fail(ERROR_INVALID_PARAMETER, 0);
}
