// The white space, strings and numbers of JSON text, for both of this library's JSON readers.
//
// Every function looks only at the bytes from `next` up to `end`. The text needs no terminator.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvo::hvio3::json {

/// Sixteen bytes that are tested at once. A test gives one bit a byte, the lowest for the first.
class Chunk {
 public:
  static constexpr std::ptrdiff_t kSize = sizeof(__m128i);

  explicit Chunk(const char* text) : bytes_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text))) {}

  std::uint16_t AnyOf(auto... wanted) const { return Bits((_mm_cmpeq_epi8(bytes_, _mm_set1_epi8(wanted)) | ...)); }

  /// The comparison is signed, so the bytes from 0x80 up count as below the space.
  std::uint16_t ControlOrNonAscii() const { return Bits(_mm_cmplt_epi8(bytes_, _mm_set1_epi8(' '))); }

  /// The bytes below the space alone.
  std::uint16_t Control() const {
    const __m128i highest_control = _mm_set1_epi8(' ' - 1);
    return Bits(_mm_cmpeq_epi8(_mm_min_epu8(bytes_, highest_control), bytes_));
  }

  void CopyTo(char* out) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes_); }

 private:
  static std::uint16_t Bits(__m128i matches) { return static_cast<std::uint16_t>(_mm_movemask_epi8(matches)); }

  __m128i bytes_;
};

constexpr bool IsWhiteSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline const char* SkipWhiteSpace(const char* next, const char* end) {
  if (next != end && *next > ' ') return next;
  // The one blank after a colon or a comma is the next most common.
  if (end - next >= 2 && *next == ' ' && next[1] > ' ') return next + 1;
  for (; end - next >= Chunk::kSize; next += Chunk::kSize) {
    const int run = std::countr_one(Chunk(next).AnyOf(' ', '\n', '\r', '\t'));
    if (run < Chunk::kSize) return next + run;
  }
  while (next != end && IsWhiteSpace(*next)) ++next;
  return next;
}

// Strings

/// The checked bytes between two quotation marks. Without escapes, they are the string.
struct RawString {
  std::string_view text;
  bool has_escapes;
};

/// Passes the printable ASCII bytes that stand for themselves in a string.
inline const char* SkipPlainAscii(const char* next, const char* end) {
  for (; end - next >= Chunk::kSize; next += Chunk::kSize) {
    const Chunk chunk(next);
    if (const unsigned special = chunk.AnyOf('"', '\\') | chunk.ControlOrNonAscii()) {
      return next + std::countr_zero(special);
    }
  }
  while (next != end && static_cast<signed char>(*next) >= ' ' && *next != '"' && *next != '\\') ++next;
  return next;
}

/// The closing quotation mark of a string whose bytes before `next` are known to be good, or null.
const char* FindStringEnd(const char* next, const char* end, bool& has_escapes);

/// Checks the string that starts at `next`, just after its opening quotation mark, and moves past the closing one.
/// Gives nothing, and leaves `next`, for a control byte, malformed UTF-8, a bad escape, an unpaired surrogate or a
/// string that does not end.
inline std::optional<RawString> ScanString(const char*& next, const char* end) {
  bool has_escapes = false;
  const char* close = SkipPlainAscii(next, end);
  if (close == end || *close != '"') close = FindStringEnd(close, end, has_escapes);
  if (!close) return std::nullopt;
  const RawString raw{{next, close}, has_escapes};
  next = close + 1;
  return raw;
}

/// Writes the string that a scanned text stands for, never longer than that text, and gives its end.
char* DecodeString(std::string_view raw, char* out);

// Numbers

/// A number is a double, unless it is an integer that a double would round or that lies above the signed range.
struct Number {
  enum class Kind {
    kDouble,
    kSigned,
    kUnsigned,
    kOutOfRange,  ///< Well-formed, but too large for a double or, as an integer, for 64 bits.
    kMalformed,   ///< No digit where the first must be.
  };

  Kind kind;
  union {
    double real = 0;
    std::int64_t signed_integer;
    std::uint64_t unsigned_integer;
  };
};

/// Reads the longest number that starts at `next`, which lies before `end`, and moves past it. So "1.x", "1e" and "01"
/// each give a number of one digit, and what follows is the caller's to refuse.
Number ScanNumber(const char*& next, const char* end);

}  // namespace halvo::hvio3::json
