#pragma once

#include <charconv>
#include <concepts>
#include <iterator>
#include <string>

namespace halvo::ujson {

void AppendInteger(std::string& out, std::integral auto number) {
  char digits[20];  // Enough for both ends of the 64-bit ranges.
  out.append(digits, std::to_chars(digits, std::end(digits), number).ptr - digits);
}

/// Appends the shortest digits that read back as `number`, less the decimals after the first `max_decimals` if that is
/// above 0. From 1e10 up, and below 1e-10, the notation is exponential.
void AppendDouble(std::string& out, double number, int max_decimals);

}  // namespace halvo::ujson
