#include "hvfoundation/logger.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "platform/process.h"

namespace halvo::foundation {
namespace {

constexpr std::size_t kMaxTraceLength = 2046;

void Output(const char* format, va_list arguments) {
  char text[kMaxTraceLength + 1];
  if (std::vsnprintf(text, sizeof text, format, arguments) > 0) OutputDebugStringA(text);
}

}  // namespace

Logger& Logger::Instance() {
  static Logger logger;
  return logger;
}

bool Logger::Initialize() { return !std::exchange(initialized_, true); }

void Logger::Trace(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Output(format, arguments);
  va_end(arguments);
}

void Logger::TraceLine(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Output(format, arguments);
  va_end(arguments);
  TraceLine();
}

void Logger::TraceLine() { OutputDebugStringA("\r\n"); }

}  // namespace halvo::foundation
