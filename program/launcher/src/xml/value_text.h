// How values are spelled in a text document, whatever the process's locale.
#pragma once

#include <cstdint>
#include <string>

namespace halvo::utils {

// The whole text must be the value, and a number must fit. An empty text is the number 0, and a negative number wraps
// around in an unsigned type. After a failure `out` means nothing.

bool ParseValue(const char* text, bool& out);
bool ParseValue(const char* text, float& out);
bool ParseValue(const char* text, std::int32_t& out);
bool ParseValue(const char* text, std::uint32_t& out);
bool ParseValue(const char* text, std::uint64_t& out);
bool ParseValue(const char* text, std::string& out);

std::string FormatValue(bool value);
/// With six decimals.
std::string FormatValue(float value);
inline std::string FormatValue(std::int32_t value) { return std::to_string(value); }
inline std::string FormatValue(std::uint32_t value) { return std::to_string(value); }
inline std::string FormatValue(std::uint64_t value) { return std::to_string(value); }
inline std::string FormatValue(const char* text) { return text ? text : ""; }

}  // namespace halvo::utils
