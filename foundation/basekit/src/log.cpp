#include "basekit/log.h"

namespace halvo {
namespace {

constexpr unsigned kNoChannel = 0;

}  // namespace

void Log(int level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  log::VLog(kNoChannel, level, format, arguments);
  va_end(arguments);
}

void LogWarning(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  log::VLogWarning(kNoChannel, format, arguments);
  va_end(arguments);
}

void LogError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  log::VLogError(kNoChannel, format, arguments);
  va_end(arguments);
}

void LogDeprecated(const char* notice) { log::CLogWarning(kNoChannel, notice); }

}  // namespace halvo
