// Whole texts between UTF-8, UTF-16 and UTF-32. Stateless and thread-safe. The conversions to strings never fail, and
// throw only when memory runs out; `Convert` is the strict one.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvo::transcode {

/// What `ToUtf16` makes of a malformed UTF-8 sequence.
enum class BadUtf8 {
  kReplace,  ///< U+FFFD.
  kDrop,     ///< Nothing.
};

/// What `ToUtf8` makes of an unpaired surrogate.
enum class LoneSurrogate {
  kReplace,  ///< U+FFFD.
  kEncode,   ///< The three bytes it would have if it were a scalar value, as some systems store file names.
};

/// UTF-8 to UTF-16, one unit an element whatever the width of `wchar_t`.
std::wstring ToUtf16(std::string_view utf8, BadUtf8 bad = BadUtf8::kReplace);

/// UTF-16 to UTF-8.
std::string ToUtf8(std::wstring_view utf16, LoneSurrogate lone = LoneSurrogate::kReplace);

bool IsValidUtf8(std::string_view text);

/// An encoding in the machine's byte order. Its value is the size of its unit in bytes.
enum class Form { kUtf8 = 1, kUtf16 = 2, kUtf32 = 4 };

/// Converts strictly between buffers of any alignment and gives the number of bytes written. Gives nothing when the
/// source is malformed or the target too small. Writes no terminator.
std::optional<std::size_t> Convert(Form from, std::span<const char> source, Form to, std::span<char> target);

}  // namespace halvo::transcode
