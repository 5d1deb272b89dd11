#pragma once

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>

namespace halvo::crash {

struct Decimal {
  std::uint64_t value;
  int width = 0;
};

struct Hex {
  std::uint64_t value;
};

/// Joins texts and numbers without the heap or a lock, as a signal handler must. It holds any path; more is cut.
class SafeText {
 public:
  template <class... Pieces>
  explicit SafeText(const Pieces&... pieces) {
    (Append(pieces), ...);
  }

  const char* c_str() const { return text_; }
  operator std::string_view() const { return {text_, size_}; }

  void Replace(char from, char to) { std::replace(text_, text_ + size_, from, to); }

 private:
  void Append(std::string_view piece) { size_ += piece.copy(text_ + size_, PATH_MAX - size_); }
  void Append(Decimal number) { AppendNumber(number.value, 10, number.width); }

  void Append(Hex number) {
    Append("0x");
    AppendNumber(number.value, 16, 0);
  }

  void AppendNumber(std::uint64_t value, int base, int width) {
    char digits[20];
    const char* end = std::to_chars(digits, std::end(digits), value, base).ptr;
    for (auto count = end - digits; count < width; ++count) Append("0");
    Append(std::string_view(digits, end));
  }

  char text_[PATH_MAX + 1] = {};
  std::size_t size_ = 0;
};

}  // namespace halvo::crash
