#pragma once

#include <cstdarg>
#include <memory>

#include "hvlogbase/export.h"
#include "hvlogbase/log.h"

namespace halvo::log {

/// A printf-formatted text of any length, on the heap only from 512 characters on. A formatting error gives "".
class HVLOGBASE_API FormattedText {
 public:
  FormattedText(const char* format, va_list arguments) HALVO_PRINTF(2, 0);

  const char* c_str() const { return long_text_ ? long_text_.get() : short_text_; }

 private:
  char short_text_[512];
  std::unique_ptr<char[]> long_text_;
};

}  // namespace halvo::log
