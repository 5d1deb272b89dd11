/*
 * Turns text lists into numbers, strings and key-value pairs. The numeric parsers share one loop,
 * `ParseNumbers`, and differ in the callback that stores each value, while the pair parsers share
 * `ParsePairs` in the same way. The vector and map overloads add to what the container already
 * holds. When a numeric parse fails, the values stored before the failure remain in the output.
 */
#include "hvio3/text_lists.h"

#include <absl/strings/ascii.h>
#include <absl/strings/charconv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace halvo::hvio3 {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Only the space character counts as blank here, not a tab. When nothing else is found, `npos` is
// clamped to the size, so that `substr` gives "" instead of throwing.
std::string_view SkipBlanks(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool IsBlank(std::string_view text) { return SkipBlanks(text).empty(); }

/// Takes the text before the first of `delimiters` off `text`, and that delimiter too.
std::string_view TakeUntil(std::string_view& text, std::string_view delimiters) {
  const std::string_view taken = text.substr(0, text.find_first_of(delimiters));
  // Without a delimiter there is one character less to remove, hence the clamp: "a,b" gives "a"
  // and leaves "b", which gives "b" and leaves "".
  text.remove_prefix(std::min(taken.size() + 1, text.size()));
  return taken;
}

// Each gives the end of the number, which is `first` when there is none.

const char* Convert(const char* first, const char* last, float& value) {
  const absl::from_chars_result result = absl::from_chars(first, last, value);
  // Abseil reports overflow and underflow with the same error, but leaves the largest finite value
  // for the one and a value near zero for the other. So 1e50 becomes infinity with its sign kept,
  // while 1e-50 stays tiny.
  const bool overflowed = result.ec == std::errc::result_out_of_range && std::abs(value) > 1;
  if (overflowed) value *= std::numeric_limits<float>::infinity();
  return result.ptr;
}

const char* Convert(const char* first, const char* last, int& value) {
  const std::from_chars_result result = std::from_chars(first, last, value);
  // On overflow `std::from_chars` leaves `value` alone but still moves past the digits. The number
  // is therefore clamped by its sign, and parsing can go on after it: 99999999999 becomes the
  // largest int.
  if (result.ec == std::errc::result_out_of_range) {
    value = *first == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  return result.ptr;
}

template <class T>
std::optional<T> TakeNumber(std::string_view& text) {
  while (!text.empty() && absl::ascii_isspace(text.front())) text.remove_prefix(1);
  // Neither converter takes a leading plus, so it is removed here. In "+-5" it is left in place,
  // so that the text is refused and not read as -5.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);

  T value{};
  const char* const end = Convert(text.data(), text.data() + text.size(), value);
  if (end == text.data()) return std::nullopt;
  text.remove_prefix(end - text.data());
  return value;
}

/// Hands each number to `store`, which may refuse it.
template <class T>
bool ParseNumbers(const char* text, auto store) {
  if (!text) return false;
  std::string_view rest = text;
  if (IsBlank(rest)) return true;
  // The step removes the comma found at the end of the round before. A number must follow it, so
  // "1,2," fails, and so does "1 ,2", since a comma has to touch the number before it. Spaces
  // after the last number are accepted.
  for (;; rest.remove_prefix(1)) {
    const std::optional<T> value = TakeNumber<T>(rest);
    if (!value || !store(*value)) return false;
    if (!rest.starts_with(',')) return IsBlank(rest);
  }
}

template <class T>
bool ParseIntoVector(const char* text, std::vector<T>& values) {
  return ParseNumbers<T>(text, [&](T value) {
    values.push_back(value);
    return true;
  });
}

template <class T>
bool ParseIntoArray(const char* text, T* values, std::uint64_t count) {
  std::uint64_t stored = 0;
  const auto store = [&](T value) {
    // Refusing the value after the last place keeps the writes within `count`. Too few values fail
    // at the end, so blank text succeeds only for a `count` of 0.
    if (stored == count) return false;
    values[stored++] = value;
    return true;
  };
  return ParseNumbers<T>(text, store) && stored == count;
}

/// Hands `store` each value with its key, if it has one.
void ParsePairs(std::string_view text, auto store) {
  if (text.find(':') == kNone) store(std::optional<std::string_view>(), text);
  // "a:1;b:2" gives a with 1, then b with 2. A last part without a colon ends the loop and is not
  // stored.
  while (text.find(':') != kNone) {
    const std::optional<std::string_view> key = TakeUntil(text, ":");
    store(key, TakeUntil(text, ";,"));
  }
}

}  // namespace

bool ParseFloatArray(const char* text, std::vector<float>& values) { return ParseIntoVector(text, values); }

bool ParseFloatArray(const char* text, float* values, std::uint64_t count) {
  return ParseIntoArray(text, values, count);
}

bool ParseIntArray(const char* text, std::vector<int>& values) { return ParseIntoVector(text, values); }
bool ParseIntArray(const char* text, int* values, std::uint64_t count) { return ParseIntoArray(text, values, count); }

bool ParseStringArray(const char* text, std::vector<std::string>& values) {
  if (!text || IsBlank(text)) return false;
  std::string_view rest = text;
  // Counting the commas first keeps empty fields, which a test for remaining text would lose at
  // the end: "a,,b" gives three strings and "a," gives two.
  for (auto count = std::ranges::count(rest, ',') + 1; count > 0; --count) {
    values.emplace_back(SkipBlanks(TakeUntil(rest, ",")));
  }
  return true;
}

bool ParseToKeyValueArray(const char* text, std::map<std::string, std::string>& pairs) {
  if (!text) return false;
  // A repeated key keeps its last value. Text without a colon is stored whole under the key "".
  ParsePairs(text, [&](auto key, std::string_view value) { pairs[std::string(key.value_or(""))] = value; });
  return true;
}

bool ParseToKeyValueArray(const char* text, std::vector<std::string>& keys, std::vector<std::string>& values) {
  if (!text || *text == '\0') return false;
  ParsePairs(text, [&](auto key, std::string_view value) {
    // Text without a colon adds a value but no key, so the two lists can differ in length.
    if (key) keys.emplace_back(*key);
    values.emplace_back(value);
  });
  return true;
}

std::string ToString(const char* value, const char* fallback) { return value ? value : fallback ? fallback : ""; }

}  // namespace halvo::hvio3
