// UTF-8 and UTF-16, one code point at a time: the only place that knows either encoding. The functions are stateless,
// write only where told, and are safe to call from any thread.
#pragma once

#include <cstddef>
#include <string>

namespace halvo::transcode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::size_t kMaxUtf8Length = 4;

/// What the decoders give for a malformed sequence.
inline constexpr char32_t kMalformed = 0xFFFFFFFF;

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsScalarValue(char32_t value) { return value < 0xD800 || (value > 0xDFFF && value <= 0x10FFFF); }

constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

/// Decodes the sequence at `next`, which must lie before `end`, and moves past it. Overlong forms, surrogates and
/// values above U+10FFFF are malformed; `next` then passes the longest prefix that could have become valid.
constexpr char32_t DecodeUtf8(const char*& next, const char* end) {
  const auto lead = static_cast<unsigned char>(*next++);
  if (lead < 0x80) return lead;
  if (lead < 0xC2 || lead > 0xF4) return kMalformed;

  const int trail_count = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  unsigned lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t value = lead & (0x3F >> trail_count);
  for (int i = 0; i < trail_count; ++i, ++next, lowest = 0x80, highest = 0xBF) {
    if (next == end) return kMalformed;
    const auto trail = static_cast<unsigned char>(*next);
    if (trail < lowest || trail > highest) return kMalformed;
    value = value << 6 | (trail & 0x3F);
  }
  return value;
}

/// As `DecodeUtf8`, for units of any width that hold UTF-16. An unpaired surrogate is malformed.
template <class Unit>
constexpr char32_t DecodeUtf16(const Unit*& next, const Unit* end) {
  const auto unit = static_cast<char32_t>(*next++);
  if (IsHighSurrogate(unit) && next != end && IsLowSurrogate(*next)) return CombineSurrogates(unit, *next++);
  return IsScalarValue(unit) ? unit : kMalformed;
}

/// Writes up to `kMaxUtf8Length` bytes and gives their end. A surrogate is encoded like any other value.
constexpr char* EncodeUtf8(char32_t value, char* out) {
  const int trail_count = value < 0x80 ? 0 : value < 0x800 ? 1 : value < 0x10000 ? 2 : 3;
  constexpr unsigned char kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  *out++ = static_cast<char>(kLeadMarks[trail_count] | value >> 6 * trail_count);
  for (int i = trail_count - 1; i >= 0; --i) *out++ = static_cast<char>(0x80 | (value >> 6 * i & 0x3F));
  return out;
}

/// Writes one or two units and gives their end.
template <class Unit>
constexpr Unit* EncodeUtf16(char32_t value, Unit* out) {
  if (value >= 0x10000) {
    *out++ = static_cast<Unit>(0xD800 + ((value - 0x10000) >> 10));
    value = 0xDC00 + (value & 0x3FF);
  }
  *out++ = static_cast<Unit>(value);
  return out;
}

inline void AppendUtf8(std::string& text, char32_t value) {
  char encoded[kMaxUtf8Length];
  text.append(encoded, EncodeUtf8(value, encoded) - encoded);
}

}  // namespace halvo::transcode
