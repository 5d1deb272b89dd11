#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvo::ujson {
namespace {

/// The significant digits of a double are at most 17, and its exponent has at most three. The digits are copied in
/// whole blocks of `kCopyBlock`, so the text has room for a block past its last digit.
constexpr std::size_t kCopyBlock = 32;
constexpr std::size_t kScientificLength = 32 + kCopyBlock;
constexpr int kMostPlainZeros = 10;

// The powers of ten that are written without an exponent.
constexpr int kLowestPlainExponent = -10;
constexpr int kHighestPlainExponent = 9;
constexpr double kPlainLimit = 1e10;

/// The number 0.<digits> times ten to the power of `point`.
struct Decimal {
  const char* digits;
  int count;
  int point;

  int Exponent() const { return point - 1; }
  int DecimalCount() const { return count - point; }
};

Decimal Cut(Decimal number, int max_decimals) {
  if (max_decimals <= 0 || number.DecimalCount() <= max_decimals) return number;
  const int point = std::max(number.point, -max_decimals);
  return {number.digits, point + max_decimals, point};
}

/// At most 17 digits, copied in one block of fixed size.
char* Copy(char* out, const char* digits, int count) {
  std::memcpy(out, digits, kCopyBlock);
  return out + count;
}

/// The zeros after the point of a number below 0.1, or all of them when every digit was cut.
char* Zeros(char* out, int count) {
  if (count > kMostPlainZeros) {
    std::memset(out, '0', static_cast<std::size_t>(count));
  } else {
    std::memcpy(out, "0000000000000000", 16);
  }
  return out + count;
}

/// For a number that has decimals.
char* WritePlain(char* out, Decimal number) {
  if (number.point <= 0) {
    *out++ = '0';
    *out++ = '.';
    return Copy(Zeros(out, -number.point), number.digits, number.count);
  }
  out = Copy(out, number.digits, number.point);
  *out++ = '.';
  return Copy(out, number.digits + number.point, number.count - number.point);
}

char* WriteExponential(char* out, Decimal number) {
  *out++ = number.digits[0];
  if (number.count > 1) {
    *out++ = '.';
    out = Copy(out, number.digits + 1, number.count - 1);
  }
  *out++ = 'e';
  if (number.Exponent() >= 0) *out++ = '+';
  return WriteInteger(out, number.Exponent());
}

/// Reads the digits and the point out of the shortest text that reads back as `magnitude`, such as "1.2345e-07". The
/// standard library's shortest form chooses, of the shortest digits, those nearest to the number, as the shortest mode
/// of the usual algorithms does, ties to even. The digits are moved over the point in `text`, in place.
Decimal ShortestDigits(double magnitude, char (&text)[kScientificLength]) {
  const char* const end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
  // "d", or "d.ddd", then "e", a sign and at least two digits.
  const char* exponent = end - 4;
  while (*exponent != 'e') --exponent;
  int count = 1;
  if (exponent != text + 1) {
    count = static_cast<int>(exponent - text) - 1;
    std::memmove(text + 1, text + 2, static_cast<std::size_t>(count - 1));
  }
  int power = 0;
  for (const char* digit = exponent + 2; digit != end; ++digit) power = power * 10 + (*digit - '0');
  if (exponent[1] == '-') power = -power;
  return {text, count, power + 1};
}

/// For all finite numbers but the integers below `kPlainLimit`.
char* WriteFinite(char* out, double number, int max_decimals) {
  char text[kScientificLength];
  const Decimal decimal = Cut(ShortestDigits(std::abs(number), text), max_decimals);

  if (std::signbit(number)) *out++ = '-';
  const bool plain = decimal.Exponent() >= kLowestPlainExponent && decimal.Exponent() <= kHighestPlainExponent;
  return plain || decimal.count == 0 ? WritePlain(out, decimal) : WriteExponential(out, decimal);
}

char* WriteWord(char* out, const char* word) {
  const std::size_t length = std::strlen(word);
  std::memcpy(out, word, length);
  return out + length;
}

}  // namespace

char* WriteDouble(char* out, double number, int max_decimals) {
  if (std::abs(number) < kPlainLimit && static_cast<std::int64_t>(number) == number) {
    return WriteInteger(out, static_cast<std::int64_t>(number));  // The common case, and where -0 loses its sign.
  }
  if (std::isnan(number)) return WriteWord(out, "nan");
  if (std::isinf(number)) return WriteWord(out, number < 0 ? "-inf" : "inf");
  return WriteFinite(out, number, max_decimals);
}

}  // namespace halvo::ujson
