/*
 * Converts text by decoding one code point at a time and encoding it again, with shortcuts for
 * runs of ASCII. The two string conversions turn malformed input into a replacement, nothing or an
 * encoded surrogate, as the caller chooses. Convert instead stops at the first malformed sequence
 * and works on raw bytes, through a decoder and an encoder that pick the form at run time. The
 * decoders move the read pointer past what they consumed even when they fail, so every loop
 * advances.
 */
#include "transcode/transcode.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "bytes/bytes.h"
#include "transcode/code_point.h"

namespace halvo::transcode {
namespace {

/// No form needs more bytes for one code point.
constexpr std::size_t kMaxEncodedSize = 4;

char32_t OrReplacement(char32_t value) { return value == kMalformed ? kReplacementCharacter : value; }

char32_t Decode(Form form, const char*& next, const char* end) {
  if (form == Form::kUtf8) return DecodeUtf8(next, end);
  if (form == Form::kUtf32) {
    // Reading four bytes stays within the source because Convert has already refused a size that
    // is not a multiple of the unit.
    const auto value = bytes::Load<char32_t>(next);
    next += sizeof value;
    return IsScalarValue(value) ? value : kMalformed;
  }
  // The bytes are copied out because the source may have any alignment. With one unit left only
  // two bytes are copied, so a high surrogate at the very end finds no partner and is malformed.
  char16_t units[2] = {};
  const std::size_t size = std::min<std::size_t>(sizeof units, end - next);
  std::memcpy(units, next, size);
  const char16_t* unit = units;
  const char32_t value = DecodeUtf16(unit, unit + size / sizeof *unit);
  next += (unit - units) * sizeof *unit;
  return value;
}

std::size_t Encode(Form form, char32_t value, char (&out)[kMaxEncodedSize]) {
  if (form == Form::kUtf8) return EncodeUtf8(value, out) - out;
  if (form == Form::kUtf32) {
    bytes::Store(out, value);
    return sizeof value;
  }
  char16_t units[2] = {};
  const std::size_t count = EncodeUtf16(value, units) - units;
  // Both units are stored, which fills the four bytes of the buffer, but the result counts only
  // those in use: 2 bytes for "A", 4 for a surrogate pair.
  bytes::Store(out, units);
  return count * sizeof *units;
}

/// Passes ASCII sixteen bytes at a time. It may stop early within the last sixteen.
const char* SkipAsciiBlocks(const char* next, const char* end) {
  constexpr std::ptrdiff_t kBlockSize = sizeof(__m128i);
  for (; end - next >= kBlockSize; next += kBlockSize) {
    const unsigned high_bits = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(next)));
    // Bit i of the mask is the top bit of byte i, so the trailing zeros count the ASCII bytes
    // before the first other one: a mask of 0x0008 moves on by 3.
    if (high_bits != 0) return next + std::countr_zero(high_bits);
  }
  return next;
}

}  // namespace

std::wstring ToUtf16(std::string_view utf8, BadUtf8 bad) {
  std::wstring wide(utf8.size(), L'\0');  // No sequence has more units than bytes.
  wchar_t* out = wide.data();
  for (const char *next = utf8.data(), *end = next + utf8.size(); next != end;) {
    // Paths and names are mostly ASCII, which widens without decoding.
    const char* const run = std::find_if(next, end, [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
    out = std::transform(next, run, out, [](char byte) { return static_cast<wchar_t>(byte); });
    if ((next = run) == end) break;
    const char32_t value = DecodeUtf8(next, end);
    if (value != kMalformed || bad == BadUtf8::kReplace) out = EncodeUtf16(OrReplacement(value), out);
  }
  wide.resize(out - wide.data());
  return wide;
}

std::string ToUtf8(std::wstring_view utf16, LoneSurrogate lone) {
  std::string utf8;
  utf8.reserve(utf16.size());
  const auto is_ascii = [](wchar_t unit) { return static_cast<std::uint32_t>(unit) < 0x80; };
  for (const wchar_t *next = utf16.data(), *end = next + utf16.size(); next != end;) {
    // A run of ASCII narrows without decoding.
    const wchar_t* const run = std::find_if_not(next, end, is_ascii);
    const std::size_t at = utf8.size();
    utf8.resize(at + (run - next));
    std::transform(next, run, utf8.data() + at, [](wchar_t unit) { return static_cast<char>(unit); });
    if ((next = run) == end) break;
    // Kept before decoding, which moves past the unit and reports only that it was malformed, not
    // which surrogate it was.
    const auto unit = static_cast<char16_t>(*next);
    const char32_t value = DecodeUtf16(next, end);
    if (value < 0x80) {
      utf8.push_back(static_cast<char>(value));
    } else if (value == kMalformed && lone == LoneSurrogate::kEncode) {
      AppendUtf8(utf8, unit);
    } else {
      AppendUtf8(utf8, OrReplacement(value));
    }
  }
  return utf8;
}

bool IsValidUtf8(std::string_view text) {
  // The skip may stop at an ASCII byte near the end; DecodeUtf8 then takes it as a sequence of one
  // byte.
  for (const char *next = text.data(), *end = next + text.size(); (next = SkipAsciiBlocks(next, end)) != end;) {
    if (DecodeUtf8(next, end) == kMalformed) return false;
  }
  return true;
}

std::optional<std::size_t> Convert(Form from, std::span<const char> source, Form to, std::span<char> target) {
  if (source.size() % static_cast<std::size_t>(from) != 0) return std::nullopt;
  std::size_t written = 0;
  for (const char *next = source.data(), *end = next + source.size(); next != end;) {
    const char32_t value = Decode(from, next, end);
    if (value == kMalformed) return std::nullopt;
    char encoded[kMaxEncodedSize];
    const std::size_t size = Encode(to, value, encoded);
    // What is written never exceeds the target's size, so the subtraction cannot wrap. A code
    // point that does not fit is left out whole, but those before it stay in the target.
    if (size > target.size() - written) return std::nullopt;
    std::copy_n(encoded, size, target.data() + written);
    written += size;
  }
  return written;
}

}  // namespace halvo::transcode
