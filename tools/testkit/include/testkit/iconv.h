// Text in other encodings, converted by the C library's iconv: an authority apart from the code under test.
#pragma once

#include <string>
#include <string_view>

namespace halvo::testkit {

/// `text` from the encoding `from` into `to`, by iconv's names ("UTF-8", "UTF-16LE", "SHIFT_JIS"). A stateful
/// encoding ends in its initial state. Throws when iconv knows neither name or cannot convert the whole text.
std::string WithIconv(std::string_view text, const char* from, const char* to);

}  // namespace halvo::testkit
