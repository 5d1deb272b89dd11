/*
 * Scans JSON strings and numbers between two pointers. A string takes two passes: `FindStringEnd`
 * checks it and finds its closing quote, then `DecodeString` resolves the escapes and relies on
 * that check. `ScanNumber` first finds how far a number reaches by the JSON grammar, then converts
 * it as an integer or a real.
 */
#include "json/scan.h"

#include <double-conversion/string-to-double.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "transcode/code_point.h"

namespace halvo::hvio3::json {
namespace {

using transcode::kMalformed;

char32_t TakeHexUnit(const char*& next, const char* end) {
  constexpr std::ptrdiff_t kDigitCount = 4;
  if (end - next < kDigitCount) return kMalformed;
  const char* const first = next;
  next += kDigitCount;
  std::uint16_t unit = 0;
  // All four characters must be hex digits: "00g1" stops the conversion after two and is
  // malformed. Four digits always fit in 16 bits, so overflow cannot occur.
  return std::from_chars(first, next, unit, 16).ptr == next ? unit : kMalformed;
}

/// `next` is just after "\u".
char32_t TakeUnicodeEscape(const char*& next, const char* end) {
  const char32_t unit = TakeHexUnit(next, end);
  if (!transcode::IsHighSurrogate(unit)) return transcode::IsLowSurrogate(unit) ? kMalformed : unit;

  if (!std::string_view(next, end).starts_with("\\u")) return kMalformed;
  next += 2;
  const char32_t low = TakeHexUnit(next, end);
  return transcode::IsLowSurrogate(low) ? transcode::CombineSurrogates(unit, low) : kMalformed;
}

/// `next` is at the backslash.
char32_t TakeEscape(const char*& next, const char* end) {
  if (++next == end) return kMalformed;
  switch (const char letter = *next++) {
    case '"':
    case '\\':
    case '/': return letter;
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'u': return TakeUnicodeEscape(next, end);
    default: return kMalformed;
  }
}

const char* SkipDigits(const char* next, const char* end) {
  while (next != end && IsDigit(*next)) ++next;
  return next;
}

const char* SkipFraction(const char* next, const char* end) {
  // A point counts only with a digit after it, so in "1." the number ends before the point.
  return end - next >= 2 && next[0] == '.' && IsDigit(next[1]) ? SkipDigits(next + 2, end) : next;
}

const char* SkipExponent(const char* next, const char* end) {
  if (next == end || (*next != 'e' && *next != 'E')) return next;
  const char* digits = next + 1;
  if (digits != end && (*digits == '+' || *digits == '-')) ++digits;
  const char* const after = SkipDigits(digits, end);
  // Without digits the whole exponent is given back, sign included: "1e+" ends after the 1.
  return after == digits ? next : after;
}

Number Double(double value) { return {.kind = Number::Kind::kDouble, .real = value}; }
Number Refused(Number::Kind reason) { return {.kind = reason, .real = 0}; }

/// Both converters round correctly. The first is the faster, but does not tell an overflow from an underflow.
Number ConvertReal(const char* first, const char* last) {
  double value = 0;
  // An error here means that the value is out of range, since the caller has checked the syntax.
  // The second converter then settles which way: 1e400 gives infinity and is refused, while 1e-400
  // gives 0 and is accepted.
  if (std::from_chars(first, last, value).ec == std::errc()) return Double(value);

  using Converter = double_conversion::StringToDoubleConverter;
  const Converter converter(Converter::NO_FLAGS, 0.0, 0.0, nullptr, nullptr);
  const auto length = static_cast<int>(std::min<std::ptrdiff_t>(last - first, std::numeric_limits<int>::max()));
  int used = 0;
  value = converter.StringToDouble(first, length, &used);
  // The length was clamped to an int, so a longer text is not used up and is refused too.
  return used == last - first && std::isfinite(value) ? Double(value) : Refused(Number::Kind::kOutOfRange);
}

// Prefers a double wherever it holds the integer exactly, and keeps the other values as 64-bit
// integers. "-0" becomes the double -0.0.
Number ConvertInteger(bool negative, const char* first_digit, const char* last) {
  constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  const bool fits = std::from_chars(first_digit, last, magnitude).ec == std::errc();
  if (!fits || (negative && magnitude > kSignBit)) return Refused(Number::Kind::kOutOfRange);
  // From here on the magnitude is at most 2^63, so the double made from it can be cast back
  // without overflow.
  if (!negative && magnitude >= kSignBit) return {.kind = Number::Kind::kUnsigned, .unsigned_integer = magnitude};

  const auto nearest = static_cast<double>(magnitude);
  // 9007199254740993, which is 2^53 + 1, rounds to ...992 as a double, so it fails this test and
  // stays a signed integer.
  if (static_cast<std::uint64_t>(nearest) == magnitude) return Double(negative ? -nearest : nearest);
  // A magnitude of 2^63 is exact as a double and has already returned, so neither the cast nor the
  // negation can overflow.
  const auto value = static_cast<std::int64_t>(magnitude);
  return {.kind = Number::Kind::kSigned, .signed_integer = negative ? -value : value};
}

}  // namespace

// Gives the closing quote, or null for a control character, a bad escape, malformed UTF-8 or a
// missing quote. `has_escapes` is set but not reset, so the caller must start it at false.
const char* FindStringEnd(const char* next, const char* end, bool& has_escapes) {
  while (next != end) {
    // Unsigned, since a signed char would make bytes from 0x80 up negative and thus look like
    // control characters.
    const auto byte = static_cast<unsigned char>(*next);
    if (byte == '"') return next;
    if (byte < ' ') return nullptr;
    if (byte == '\\') {
      has_escapes = true;
      if (TakeEscape(next, end) == kMalformed) return nullptr;
    } else if (byte >= 0x80) {
      if (transcode::DecodeUtf8(next, end) == kMalformed) return nullptr;
    } else {
      next = SkipPlainAscii(next, end);
    }
  }
  return nullptr;
}

// `raw` must have passed `FindStringEnd`, as the result of `TakeEscape` is not checked again. No
// escape grows when decoded: "\n" goes from two bytes to one, and a surrogate pair from twelve to
// four. `out` therefore needs no more room than `raw` has; no null is added.
char* DecodeString(std::string_view raw, char* out) {
  const char* const end = raw.data() + raw.size();
  for (const char* next = raw.data();;) {
    const std::string_view rest(next, end);
    // Without a backslash `find` gives `npos`, and `copy` takes all that is left.
    const std::size_t plain_length = rest.copy(out, rest.find('\\'));
    out += plain_length;
    next += plain_length;
    if (next == end) return out;
    out = transcode::EncodeUtf8(TakeEscape(next, end), out);
  }
}

// There must be at least one character, since the first is read without a test. On success `next`
// is just after the number; what follows is left to the caller.
Number ScanNumber(const char*& next, const char* end) {
  const char* const first = next;
  const bool negative = *first == '-';
  const char* const first_digit = negative ? first + 1 : first;
  if (first_digit == end || !IsDigit(*first_digit)) {
    next = first_digit;
    return Refused(Number::Kind::kMalformed);
  }

  // A leading zero stands alone, so "012" scans as 0 and leaves "12".
  const char* const integer_end = *first_digit == '0' ? first_digit + 1 : SkipDigits(first_digit, end);
  next = SkipExponent(SkipFraction(integer_end, end), end);
  // A fraction or an exponent makes the number a real, so "1.0" and "1e2" do not go through the
  // integer path.
  return next == integer_end ? ConvertInteger(negative, first_digit, next) : ConvertReal(first, next);
}

}  // namespace halvo::hvio3::json
