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

/// An outside text, escaped as a value of report.txt (docs/network.md gives the rule).
struct Escaped {
  std::string_view text;
};

/// The same for a key, where ':' and a '[' at its start are escaped as well.
struct EscapedKey {
  std::string_view text;
};

/// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it does not start with one.
constexpr std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto is_continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xc0) == 0x80; };
  if (text.empty()) return 0;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80,
                high = 0xbf;  // The range of the second byte, which rules out overlong forms and surrogates.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(i)) return 0;
  }
  return length;
}

/// Hands `put` the escaped form of `text` one unit at a time: one escape, or one whole UTF-8 character. `put` gives
/// false to stop, so a cut never falls inside a unit. Gives false when it was stopped.
template <class Put>
constexpr bool EscapeUnits(std::string_view text, bool is_key, Put&& put) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    const char hex[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
    bool fits;
    if (c == '\\') {
      fits = put(std::string_view("\\\\"));
    } else if (c == '\n') {
      fits = put(std::string_view("\\n"));
    } else if (c == '\r') {
      fits = put(std::string_view("\\r"));
    } else if (length == 0 || byte < 0x20 || byte == 0x7f || (is_key && (c == ':' || (c == '[' && i == 0)))) {
      fits = put(std::string_view(hex, 4));
    } else {
      fits = put(text.substr(i, length));
      i += length;
      if (!fits) return false;
      continue;
    }
    if (!fits) return false;
    ++i;
  }
  return true;
}

/// Joins texts and numbers without the heap or a lock, as a signal handler must. It holds any path; more is cut,
/// escaped texts only between whole escapes and characters.
class SafeText {
 public:
  static constexpr std::size_t kCapacity = PATH_MAX;

  template <class... Pieces>
  explicit SafeText(const Pieces&... pieces) {
    (Append(pieces), ...);
  }

  const char* c_str() const { return text_; }
  std::size_t size() const { return size_; }
  operator std::string_view() const { return {text_, size_}; }
  /// Whether a piece did not fit whole.
  bool WasCut() const { return was_cut_; }

  void Replace(char from, char to) { std::replace(text_, text_ + size_, from, to); }

 private:
  void Append(std::string_view piece) {
    const std::size_t copied = piece.copy(text_ + size_, kCapacity - size_);
    size_ += copied;
    if (copied < piece.size()) was_cut_ = true;
  }
  void Append(const char* piece) { Append(std::string_view(piece)); }
  void Append(const SafeText& piece) {
    Append(std::string_view(piece));
    if (piece.was_cut_) was_cut_ = true;
  }
  void Append(Escaped piece) { AppendEscaped(piece.text, false); }
  void Append(EscapedKey piece) { AppendEscaped(piece.text, true); }
  void Append(Decimal number) { AppendNumber(number.value, 10, number.width); }

  void Append(Hex number) {
    Append("0x");
    AppendNumber(number.value, 16, 0);
  }

  void AppendEscaped(std::string_view text, bool is_key) {
    const bool is_whole = EscapeUnits(text, is_key, [&](std::string_view unit) {
      if (unit.size() > kCapacity - size_) return false;
      size_ += unit.copy(text_ + size_, unit.size());
      return true;
    });
    if (!is_whole) was_cut_ = true;
  }

  void AppendNumber(std::uint64_t value, int base, int width) {
    char digits[20];
    const char* end = std::to_chars(digits, std::end(digits), value, base).ptr;
    for (auto count = end - digits; count < width; ++count) Append("0");
    Append(std::string_view(digits, end));
  }

  char text_[kCapacity + 1] = {};
  std::size_t size_ = 0;
  bool was_cut_ = false;
};

/// No line of report.txt is longer, without its line feed.
inline constexpr std::size_t kMaxLineSize = SafeText::kCapacity - 1;

/// The longest start of an escaped text within `limit` bytes that ends between units.
constexpr std::string_view WholeUnits(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t unit = 1;
    if (text[end] == '\\') {
      unit = end + 1 < text.size() && text[end + 1] == 'x' ? 4 : 2;
    } else if (const std::size_t length = Utf8SequenceLength(text.substr(end)); length > 0) {
      unit = length;
    }
    if (end + unit > limit) break;
    end += unit;
  }
  return text.substr(0, end);
}

/// A line of report.txt: the pieces and a line feed, which no cut loses.
class SafeLine {
 public:
  template <class... Pieces>
  explicit SafeLine(const Pieces&... pieces) : text_(pieces...) {}

  /// Without the line feed, at most `SafeText::kCapacity - 1` bytes.
  std::string_view Body() const {
    const std::string_view text = text_;
    return text.size() < SafeText::kCapacity ? text : WholeUnits(text, kMaxLineSize);
  }
  bool WasCut() const { return text_.WasCut() || std::string_view(text_).size() >= SafeText::kCapacity; }

 private:
  SafeText text_;
};

}  // namespace halvo::crash
