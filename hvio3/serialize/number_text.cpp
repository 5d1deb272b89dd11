#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace halvo::ujson {
namespace {

/// The significant digits of a double are at most 17, and its exponent has at most three.
constexpr std::size_t kScientificLength = 32;

// The powers of ten that are written without an exponent.
constexpr int kLowestPlainExponent = -10;
constexpr int kHighestPlainExponent = 9;
constexpr double kPlainLimit = 1e10;

/// The number 0.<digits> times ten to the power of `point`.
struct Decimal {
  std::string_view digits;
  int point;

  int Exponent() const { return point - 1; }
  int DecimalCount() const { return static_cast<int>(digits.size()) - point; }
};

Decimal Cut(Decimal number, int max_decimals) {
  if (max_decimals <= 0 || number.DecimalCount() <= max_decimals) return number;
  const int point = std::max(number.point, -max_decimals);
  return {number.digits.substr(0, point + max_decimals), point};
}

/// For a number that has decimals.
void AppendPlain(std::string& out, Decimal number) {
  if (number.point <= 0) {
    out.append("0.").append(-number.point, '0').append(number.digits);
  } else {
    out.append(number.digits.substr(0, number.point)).append(".").append(number.digits.substr(number.point));
  }
}

void AppendExponential(std::string& out, Decimal number) {
  out += number.digits.front();
  if (number.digits.size() > 1) out.append(".").append(number.digits.substr(1));
  out += number.Exponent() < 0 ? "e" : "e+";
  AppendInteger(out, number.Exponent());
}

/// Reads the digits and the point out of the shortest text that reads back as `magnitude`, such as "1.2345e-07". The
/// standard library's shortest form chooses, of the shortest digits, those nearest to the number, as the shortest mode
/// of the usual algorithms does, ties to even.
Decimal ShortestDigits(double magnitude, char (&digits)[kScientificLength]) {
  char text[kScientificLength];
  const char* const end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
  const char* const exponent = std::find(static_cast<const char*>(text), end, 'e');
  char* digit = digits;
  *digit++ = text[0];
  if (text + 1 != exponent) digit = std::copy(static_cast<const char*>(text + 2), exponent, digit);  // Past the point.
  int power = 0;
  std::from_chars(exponent + (exponent[1] == '+' ? 2 : 1), end, power);
  return {std::string_view(digits, digit - digits), power + 1};
}

/// For all finite numbers but the integers below `kPlainLimit`.
void AppendFinite(std::string& out, double number, int max_decimals) {
  char digits[kScientificLength];
  const Decimal decimal = Cut(ShortestDigits(std::abs(number), digits), max_decimals);

  if (std::signbit(number)) out += '-';
  const bool plain = decimal.Exponent() >= kLowestPlainExponent && decimal.Exponent() <= kHighestPlainExponent;
  if (plain || decimal.digits.empty()) {
    AppendPlain(out, decimal);
  } else {
    AppendExponential(out, decimal);
  }
}

}  // namespace

void AppendDouble(std::string& out, double number, int max_decimals) {
  if (std::abs(number) < kPlainLimit && static_cast<std::int64_t>(number) == number) {
    AppendInteger(out, static_cast<std::int64_t>(number));  // The common case, and where -0 loses its sign.
  } else if (std::isnan(number)) {
    out += "nan";
  } else if (std::isinf(number)) {
    out += number < 0 ? "-inf" : "inf";
  } else {
    AppendFinite(out, number, max_decimals);
  }
}

}  // namespace halvo::ujson
