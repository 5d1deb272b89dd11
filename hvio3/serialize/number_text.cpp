#include "number_text.h"

#include <double-conversion/double-to-string.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace halvo::ujson {
namespace {

using Converter = double_conversion::DoubleToStringConverter;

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

/// For all finite numbers but the integers below `kPlainLimit`.
void AppendFinite(std::string& out, double number, int max_decimals) {
  char digits[Converter::kBase10MaximalLength + 1];
  bool negative = false;
  int length = 0;
  int point = 0;
  Converter::DoubleToAscii(number, Converter::SHORTEST, 0, digits, sizeof digits, &negative, &length, &point);
  const Decimal decimal = Cut({std::string_view(digits, length), point}, max_decimals);

  if (negative) out += '-';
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
