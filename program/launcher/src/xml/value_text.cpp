#include "xml/value_text.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/locale.h"
#include "utils/path.h"

namespace halvo::utils {
namespace {

constexpr int kDecimal = 10;

template <class Narrow>
bool ParseNarrow(const char* text, Narrow& out, long long lowest) {
  char* end = nullptr;
  const long long wide = std::strtoll(text, &end, kDecimal);
  out = static_cast<Narrow>(wide);
  return *end == '\0' && wide >= lowest && wide <= std::numeric_limits<Narrow>::max();
}

}  // namespace

bool ParseValue(const char* text, bool& out) {
  out = EqualsNoCase(text, "true");
  return out || EqualsNoCase(text, "false");
}

bool ParseValue(const char* text, float& out) {
  const platform::CLocaleScope c_locale;
  char* end = nullptr;
  out = std::strtof(text, &end);
  return *end == '\0';
}

bool ParseValue(const char* text, std::int32_t& out) { return ParseNarrow(text, out, INT32_MIN); }

bool ParseValue(const char* text, std::uint32_t& out) { return ParseNarrow(text, out, -std::int64_t{UINT32_MAX}); }

bool ParseValue(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(text, &end, kDecimal);
  return *end == '\0' && errno != ERANGE;
}

bool ParseValue(const char* text, std::string& out) {
  out = text;
  return true;
}

std::string FormatValue(bool value) { return value ? "true" : "false"; }

std::string FormatValue(float value) {
  const platform::CLocaleScope c_locale;
  return std::to_string(value);
}

}  // namespace halvo::utils
