/*
 * Formats into the fixed array and, if the reported length shows that the text was cut, again into
 * a heap block of the exact size.
 */
#include "hvlogbase/formatted_text.h"

#include <cstdio>

namespace halvo::log {

FormattedText::FormattedText(const char* format, va_list arguments) {
  va_list second_pass;
  // The first vsnprintf uses up `arguments`.
  va_copy(second_pass, arguments);
  const int length = std::vsnprintf(short_text_, sizeof short_text_, format, arguments);
  if (length < 0) {
    short_text_[0] = '\0';
  } else if (const std::size_t size = static_cast<std::size_t>(length) + 1; size > sizeof short_text_) {
    long_text_ = std::make_unique_for_overwrite<char[]>(size);
    std::vsnprintf(long_text_.get(), size, format, second_pass);
  }
  va_end(second_pass);
}

}  // namespace halvo::log
