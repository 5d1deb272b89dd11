#include "tagbin/element.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "bytes/bytes.h"
#include "platform/locale.h"

namespace halvo::tagbin {
namespace {

using bytes::Load;
using tinyxml2::XMLUtil;

constexpr int kFloatDigits = 8;
constexpr int kArrayDecimals = 6;

/// The floats of a `kFloatArray` value, which lie unaligned.
class StoredFloats {
 public:
  explicit StoredFloats(const char* payload) : payload_(payload) {}

  std::size_t size() const { return std::max(Load<std::int32_t>(payload_), 0); }
  float operator[](std::size_t i) const { return Load<float>(payload_ + sizeof(std::int32_t) + i * sizeof(float)); }

 private:
  const char* payload_;
};

template <class... Format>
void AppendNumber(std::string& text, auto number, Format... format) {
  char digits[64];  // The largest float has 39 digits before its point.
  text.append(digits, std::to_chars(digits, std::end(digits), number, format...).ptr - digits);
}

void AppendFloats(std::string& text, StoredFloats floats) {
  for (std::size_t i = 0; i < floats.size(); ++i) {
    if (i > 0) text += ',';
    AppendNumber(text, floats[i], std::chars_format::fixed, kArrayDecimals);
  }
}

template <class To, class From>
bool FitsIn(From value) {
  if constexpr (std::is_same_v<To, bool> || std::is_floating_point_v<To>) {
    return true;
  } else if constexpr (std::is_floating_point_v<From>) {
    using Limits = std::numeric_limits<To>;
    return std::trunc(value) >= static_cast<From>(Limits::min()) && value < std::ldexp(From{1}, Limits::digits);
  } else {
    return std::in_range<To>(value);
  }
}

template <class To>
bool Assign(To& out, auto value) {
  if (!FitsIn<To>(value)) return false;
  out = static_cast<To>(value);
  return true;
}

bool ParseFloat(const char* text, float* out) {
  const platform::CLocaleScope c_locale;
  return XMLUtil::ToFloat(text, out);
}

/// The number of floats read, or 0 when one is malformed or has no room.
std::size_t ParseFloats(std::string_view list, std::span<float> out) {
  for (std::size_t count = 0; count < out.size();) {
    const std::size_t comma = list.find(',');
    if (!ParseFloat(std::string(list.substr(0, comma)).c_str(), &out[count++])) break;
    if (comma == list.npos) return count;
    list.remove_prefix(comma + 1);
  }
  return 0;
}

}  // namespace

template <class T>
bool TagbinElement::ToNumber(T& out, bool (*parse)(const char*, T*)) const {
  const char* const payload = Payload();
  switch (Type()) {
    case ValueType::kString: return parse(payload, &out);
    case ValueType::kBool: return Assign(out, *payload != 0 ? 1 : 0);
    case ValueType::kInt32: return Assign(out, Load<std::int32_t>(payload));
    case ValueType::kUInt32: return Assign(out, Load<std::uint32_t>(payload));
    case ValueType::kInt64: return Assign(out, Load<std::int64_t>(payload));
    case ValueType::kUInt64: return Assign(out, Load<std::uint64_t>(payload));
    case ValueType::kFloat: return Assign(out, Load<float>(payload));
    case ValueType::kFloatArray: return StoredFloats(payload).size() == 1 && Assign(out, StoredFloats(payload)[0]);
  }
  return false;
}

bool TagbinElement::ToBool(bool& out) const { return ToNumber(out, XMLUtil::ToBool); }
bool TagbinElement::ToInt(std::int32_t& out) const { return ToNumber(out, XMLUtil::ToInt); }
bool TagbinElement::ToDword(std::uint32_t& out) const { return ToNumber(out, XMLUtil::ToUnsigned); }
bool TagbinElement::ToInt64(std::int64_t& out) const { return ToNumber(out, XMLUtil::ToInt64); }
bool TagbinElement::ToUint64(std::uint64_t& out) const { return ToNumber(out, XMLUtil::ToUnsigned64); }
bool TagbinElement::ToFloat(float& out) const { return ToNumber(out, ParseFloat); }

template <class Integer>
bool TagbinElement::ToBitsOfWidth(Integer& out) const {
  static_assert(std::is_integral_v<Integer> && sizeof(Integer) >= sizeof(std::int32_t));
  using enum ValueType;
  const bool narrow = Type() == kInt32 || Type() == kUInt32;
  const bool wide = Type() == kInt64 || Type() == kUInt64;
  if (sizeof(Integer) == sizeof(std::int32_t) ? !narrow : !wide) return false;
  out = Load<Integer>(Payload());
  return true;
}

template bool TagbinElement::ToBitsOfWidth(std::int32_t&) const;
template bool TagbinElement::ToBitsOfWidth(std::uint32_t&) const;
template bool TagbinElement::ToBitsOfWidth(std::int64_t&) const;
template bool TagbinElement::ToBitsOfWidth(std::uint64_t&) const;

bool TagbinElement::ToFloatArray(std::span<float> out, std::size_t& count) const {
  count = 0;
  if (Type() == ValueType::kFloatArray) {
    const StoredFloats floats(Payload());
    if (floats.size() > out.size()) return false;
    for (; count < floats.size(); ++count) out[count] = floats[count];
    return true;
  }
  if (Type() == ValueType::kString) {
    count = ParseFloats(Payload(), out);
  } else if (!out.empty() && ToFloat(out[0])) {
    count = 1;
  }
  return count > 0;
}

const char* TagbinElement::Text(std::string& scratch) const {
  const char* const payload = Payload();
  scratch.clear();
  switch (Type()) {
    case ValueType::kString: return payload;
    case ValueType::kBool: return *payload != 0 ? "TRUE" : "FALSE";
    case ValueType::kInt32: AppendNumber(scratch, Load<std::int32_t>(payload)); break;
    case ValueType::kUInt32: AppendNumber(scratch, Load<std::uint32_t>(payload)); break;
    case ValueType::kInt64: AppendNumber(scratch, Load<std::int64_t>(payload)); break;
    case ValueType::kUInt64: AppendNumber(scratch, Load<std::uint64_t>(payload)); break;
    case ValueType::kFloat:
      AppendNumber(scratch, Load<float>(payload), std::chars_format::general, kFloatDigits);
      break;
    case ValueType::kFloatArray: AppendFloats(scratch, StoredFloats(payload)); break;
  }
  return scratch.c_str();
}

std::string TagbinElement::ToStdString() const {
  std::string scratch;
  return Text(scratch);
}

bool TagbinElement::ToCharArray(char* out, std::size_t capacity) const {
  std::string scratch;
  const char* const text = Text(scratch);
  const std::size_t size = std::strlen(text) + 1;
  if (size > capacity) return false;
  std::memcpy(out, text, size);
  return true;
}

template <class T>
void TagbinElement::OverwriteIf(ValueType type, T value) const {
  if (Type() == type) bytes::Store(Payload(), value);
}

void TagbinElement::Overwrite(bool value) const { OverwriteIf<std::uint8_t>(ValueType::kBool, value); }
void TagbinElement::Overwrite(std::int32_t value) const { OverwriteIf(ValueType::kInt32, value); }
void TagbinElement::Overwrite(std::uint32_t value) const { OverwriteIf(ValueType::kUInt32, value); }
void TagbinElement::Overwrite(std::int64_t value) const { OverwriteIf(ValueType::kInt64, value); }
void TagbinElement::Overwrite(std::uint64_t value) const { OverwriteIf(ValueType::kUInt64, value); }
void TagbinElement::Overwrite(float value) const { OverwriteIf(ValueType::kFloat, value); }

}  // namespace halvo::tagbin
