/*
 * Parses comma-separated numbers and strings, and key-value pairs, out of plain text. The number
 * parsers share one loop that converts a value and hands it to a callback, which appends it to a
 * vector or fills a fixed array. The pair parsers cut views off the front of the text and copy
 * them into the caller's containers. Results stored before an error stay there.
 */
#include "hvio3/text_lists.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/locale.h"

namespace halvo::hvio3 {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::string_view SkipBlanks(std::string_view text) {
  // When there are only spaces the search gives npos, on which substr would throw; the minimum
  // turns that into an empty view. Tabs do not count as blanks.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool IsBlank(std::string_view text) { return SkipBlanks(text).empty(); }

/// Takes the text before the first of `delimiters` off `text`, and that delimiter too.
std::string_view TakeUntil(std::string_view& text, std::string_view delimiters) {
  const std::string_view taken = text.substr(0, text.find_first_of(delimiters));
  // Without a delimiter the whole text is taken, and the minimum keeps the extra one from running
  // past the end.
  text.remove_prefix(std::min(taken.size() + 1, text.size()));
  return taken;
}

void Convert(const char* text, char** end, float& value) { value = std::strtof(text, end); }

void Convert(const char* text, char** end, int& value) {
  // Out-of-range numbers are pinned, not refused: 3000000000 becomes 2147483647.
  value = static_cast<int>(std::clamp<long long>(std::strtoll(text, end, 10), INT_MIN, INT_MAX));
}

/// Hands each number to `store`, which may refuse it.
template <class T>
bool ParseNumbers(const char* text, auto store) {
  if (!text) return false;
  if (IsBlank(text)) return true;

  // Keeps the point as the decimal separator while strtof runs, whatever the program's locale.
  const platform::CLocaleScope decimal_point;
  for (char* end = nullptr;; text = end + 1) {
    T value;
    Convert(text, &end, value);
    // Nothing was converted if `end` has not moved, so "1,,2" and "1,2," both fail.
    if (end == text || !store(value)) return false;
    if (*end != ',') return IsBlank(end);
  }
}

template <class T>
bool ParseIntoVector(const char* text, std::vector<T>& values) {
  return ParseNumbers<T>(text, [&](T value) {
    // Adds to what the vector already holds.
    values.push_back(value);
    return true;
  });
}

template <class T>
bool ParseIntoArray(const char* text, T* values, std::uint64_t count) {
  std::uint64_t stored = 0;
  const auto store = [&](T value) {
    // Refuses a surplus number before it could be written past the array. Too few numbers fail at
    // the end, with those found already stored.
    if (stored == count) return false;
    values[stored++] = value;
    return true;
  };
  return ParseNumbers<T>(text, store) && stored == count;
}

/// Hands `store` each value with its key, if it has one.
void ParsePairs(std::string_view text, auto store) {
  // Text without a colon is one value with no key, and the loop below then does not run.
  if (text.find(':') == kNone) store(std::optional<std::string_view>(), text);
  // "a:1;b:2" gives a with 1, then b with 2. Text after the last pair that has no colon is
  // dropped.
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
  // Counted beforehand because `rest` is empty both after "a" and after "a,": the latter must
  // still give a second, empty string.
  for (auto count = std::ranges::count(rest, ',') + 1; count > 0; --count) {
    values.emplace_back(SkipBlanks(TakeUntil(rest, ",")));
  }
  return true;
}

bool ParseToKeyValueArray(const char* text, std::map<std::string, std::string>& pairs) {
  if (!text) return false;
  // A later duplicate replaces the earlier value, and a value without a key goes under the empty
  // key.
  ParsePairs(text, [&](auto key, std::string_view value) { pairs[std::string(key.value_or(""))] = value; });
  return true;
}

bool ParseToKeyValueArray(const char* text, std::vector<std::string>& keys, std::vector<std::string>& values) {
  // Empty text fails here, whereas the map version stores an empty value for it.
  if (!text || *text == '\0') return false;
  ParsePairs(text, [&](auto key, std::string_view value) {
    // A lone value adds no key, so `keys` may end up shorter than `values`.
    if (key) keys.emplace_back(*key);
    values.emplace_back(value);
  });
  return true;
}

// Two null pointers give an empty string.
std::string ToString(const char* value, const char* fallback) { return value ? value : fallback ? fallback : ""; }

}  // namespace halvo::hvio3
