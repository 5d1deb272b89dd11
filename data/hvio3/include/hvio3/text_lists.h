// The short comma-separated lists that settings and data files carry. Thread-safe, and independent of the locale.
//
// No function clears its output, and what was stored before a failure stays. A null text always fails.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hvio3/export.h"

namespace halvo::hvio3 {

// Numbers are written as for `strtof` and a decimal `strtol`; integers saturate. White space may come before a number,
// and blanks after the last, but nothing between a number and its comma. A blank text is the empty list. The array
// forms succeed only for exactly `count` numbers, and never store more.

HVIO3_API bool ParseFloatArray(const char* text, std::vector<float>& values);
HVIO3_API bool ParseFloatArray(const char* text, float* values, std::uint64_t count);
HVIO3_API bool ParseIntArray(const char* text, std::vector<int>& values);
HVIO3_API bool ParseIntArray(const char* text, int* values, std::uint64_t count);

/// An element loses its leading blanks, keeps its trailing ones, and may be empty. A blank text fails.
HVIO3_API bool ParseStringArray(const char* text, std::vector<std::string>& values);

// "key:value" pairs, separated by ';' or ','. Nothing is trimmed. A text without any ':' is one value without a key;
// text after the last pair that has no ':' is ignored.

/// A later value replaces an earlier one. A value without a key goes under "".
HVIO3_API bool ParseToKeyValueArray(const char* text, std::map<std::string, std::string>& pairs);

/// The empty text fails. A value without a key adds nothing to `keys`.
HVIO3_API bool ParseToKeyValueArray(const char* text, std::vector<std::string>& keys, std::vector<std::string>& values);

/// The first of the two that is not null, else "".
HVIO3_API std::string ToString(const char* value, const char* fallback);

}  // namespace halvo::hvio3
