#include "json/scan.h"

#include <double-conversion/string-to-double.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "bytes/bytes.h"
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

// Digits are looked at eight bytes at a time, each byte as its value as a digit, the first in the lowest byte: a byte
// that is no digit has a value above 9.

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::ptrdiff_t kDigitsAtOnce = sizeof(std::uint64_t);
constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000};

std::uint64_t DigitValues(const char* text) { return bytes::Load<std::uint64_t>(text) ^ '0' * kEveryByte; }

/// How many of the bytes, from the first, are digits. Adding 0x76 to a byte below 0x80 reaches 0x80 from 10 on.
std::ptrdiff_t CountDigits(std::uint64_t values) {
  const std::uint64_t above_nine = (((values & 0x7F * kEveryByte) + 0x76 * kEveryByte) | values) & 0x80 * kEveryByte;
  return std::countr_zero(above_nine) / 8;
}

/// The number that the first `count` bytes stand for, with 1 <= `count` <= 8: the digits are moved to the top, then
/// neighbours are joined into numbers of two digits, and those into one of eight.
std::uint64_t ValueOfDigits(std::uint64_t values, std::ptrdiff_t count) {
  constexpr std::uint64_t kFirstAndFifth = 0x000000FF000000FF;
  constexpr std::uint64_t kHighPairs = 100 + (std::uint64_t{1'000'000} << 32);
  constexpr std::uint64_t kLowPairs = 1 + (std::uint64_t{10'000} << 32);
  values <<= 8 * (kDigitsAtOnce - count);
  values = values * 10 + (values >> 8);
  return ((values & kFirstAndFifth) * kHighPairs + (values >> 16 & kFirstAndFifth) * kLowPairs) >> 32;
}

const char* SkipDigits(const char* next, const char* end) {
  for (std::ptrdiff_t count = kDigitsAtOnce; count == kDigitsAtOnce && end - next >= kDigitsAtOnce; next += count) {
    count = CountDigits(DigitValues(next));
  }
  while (next != end && IsDigit(*next)) ++next;
  return next;
}

/// 10^19 - 1 is below 2^64.
constexpr std::ptrdiff_t kDigitsThatAlwaysFit = 19;

/// Passes the digits and gives their value, which wraps when there are more than `kDigitsThatAlwaysFit`.
/// Inline in both of its callers, where most numbers spend their time.
[[gnu::always_inline]] inline const char* TakeDigits(const char* next, const char* end, std::uint64_t& value) {
  while (end - next >= kDigitsAtOnce) {
    const std::uint64_t values = DigitValues(next);
    const std::ptrdiff_t count = CountDigits(values);
    if (count == 0) return next;
    value = value * kPowersOfTen[count] + ValueOfDigits(values, count);
    next += count;
    if (count < kDigitsAtOnce) return next;
  }
  for (; next != end && IsDigit(*next); ++next) value = value * 10 + static_cast<unsigned>(*next - '0');
  return next;
}

const char* SkipExponent(const char* next, const char* end) {
  if (next == end || (*next != 'e' && *next != 'E')) return next;
  const char* digits = next + 1;
  if (digits != end && (*digits == '+' || *digits == '-')) ++digits;
  const char* const after = SkipDigits(digits, end);
  return after == digits ? next : after;
}

Number Double(double value) { return {.kind = Number::Kind::kDouble, .real = value}; }

/// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;
/// Every integer up to this one is a double.
constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;
/// An exponent with more digits than this goes to the converters, which know what it means.
constexpr std::ptrdiff_t kMostExponentDigits = 4;

/// `value`, of `digit_count` digits, times ten to the power of `power`, when both factors are doubles: IEEE division
/// and multiplication round their exact result correctly, so that this gives the nearest double as the converters do,
/// and most reals of a few digits need no more. Nothing when a factor is not exact.
std::optional<double> ExactReal(std::uint64_t value, std::ptrdiff_t digit_count, std::ptrdiff_t power) {
  if (digit_count > kDigitsThatAlwaysFit || value > kLargestExactInteger) return std::nullopt;
  if (power < -kLargestExactPower || power > kLargestExactPower) return std::nullopt;
  const auto exact = static_cast<double>(value);
  return power < 0 ? exact / kExactPowersOfTen[-power] : exact * kExactPowersOfTen[power];
}

/// The value of the exponent that `SkipExponent` passed from `first` to `last`, if it has few digits.
std::optional<std::ptrdiff_t> SmallExponent(const char* first, const char* last) {
  const char* next = first + 1;
  const bool negative = *next == '-';
  if (*next == '-' || *next == '+') ++next;
  if (last - next > kMostExponentDigits) return std::nullopt;
  std::ptrdiff_t exponent = 0;
  for (; next != last; ++next) exponent = exponent * 10 + (*next - '0');
  return negative ? -exponent : exponent;
}

Number Refused(Number::Kind reason) { return {.kind = reason, .real = 0}; }

/// Both converters round correctly. The first is the faster, but does not tell an overflow from an underflow.
Number ConvertReal(const char* first, const char* last) {
  double value = 0;
  if (std::from_chars(first, last, value).ec == std::errc()) return Double(value);

  using Converter = double_conversion::StringToDoubleConverter;
  const Converter converter(Converter::NO_FLAGS, 0.0, 0.0, nullptr, nullptr);
  const auto length = static_cast<int>(std::min<std::ptrdiff_t>(last - first, std::numeric_limits<int>::max()));
  int used = 0;
  value = converter.StringToDouble(first, length, &used);
  return used == last - first && std::isfinite(value) ? Double(value) : Refused(Number::Kind::kOutOfRange);
}

/// `magnitude` is that of the digits, unless there are too many for it to hold all of them.
Number ConvertInteger(bool negative, std::uint64_t magnitude, const char* first_digit, const char* last) {
  constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  if (last - first_digit > kDigitsThatAlwaysFit) {
    if (std::from_chars(first_digit, last, magnitude).ec != std::errc()) return Refused(Number::Kind::kOutOfRange);
  }
  if (negative && magnitude > kSignBit) return Refused(Number::Kind::kOutOfRange);
  if (!negative && magnitude >= kSignBit) return {.kind = Number::Kind::kUnsigned, .unsigned_integer = magnitude};

  const auto nearest = static_cast<double>(magnitude);
  if (static_cast<std::uint64_t>(nearest) == magnitude) return Double(negative ? -nearest : nearest);
  const auto value = static_cast<std::int64_t>(magnitude);
  return {.kind = Number::Kind::kSigned, .signed_integer = negative ? -value : value};
}

}  // namespace

const char* FindStringEnd(const char* next, const char* end, bool& has_escapes) {
  while (next != end) {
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

char* DecodeString(std::string_view raw, char* out) {
  const char* const end = raw.data() + raw.size();
  for (const char* next = raw.data();;) {
    const std::string_view rest(next, end);
    const std::size_t plain_length = rest.copy(out, rest.find('\\'));
    out += plain_length;
    next += plain_length;
    if (next == end) return out;
    out = transcode::EncodeUtf8(TakeEscape(next, end), out);
  }
}

Number ScanNumber(const char*& next, const char* end) {
  const char* const first = next;
  const bool negative = *first == '-';
  const char* const first_digit = negative ? first + 1 : first;
  if (first_digit == end || !IsDigit(*first_digit)) {
    next = first_digit;
    return Refused(Number::Kind::kMalformed);
  }

  // The integer is read as it is passed, as most numbers are no more.
  std::uint64_t magnitude = 0;
  const char* const integer_end = *first_digit == '0' ? first_digit + 1 : TakeDigits(first_digit, end, magnitude);
  // The digits after the point join the integer's, for the exact road of reals.
  const char* digits_end = integer_end;
  if (end - integer_end >= 2 && integer_end[0] == '.' && IsDigit(integer_end[1])) {
    digits_end = TakeDigits(integer_end + 1, end, magnitude);
  }
  next = SkipExponent(digits_end, end);
  if (next == integer_end) return ConvertInteger(negative, magnitude, first_digit, next);

  const std::ptrdiff_t fraction_digits = digits_end == integer_end ? 0 : digits_end - integer_end - 1;
  const auto exponent = next == digits_end ? std::optional<std::ptrdiff_t>(0) : SmallExponent(digits_end, next);
  if (exponent) {
    const std::ptrdiff_t digit_count = integer_end - first_digit + fraction_digits;
    if (const auto exact = ExactReal(magnitude, digit_count, *exponent - fraction_digits)) {
      return Double(negative ? -*exact : *exact);
    }
  }
  return ConvertReal(first, next);
}

}  // namespace halvo::hvio3::json
