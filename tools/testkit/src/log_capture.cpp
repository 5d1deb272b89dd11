/*
 * Holds one fixed log slot from construction to destruction and appends each text under the mutex;
 * Lines copies under the same mutex, so logging may go on meanwhile.
 */
#include "testkit/log_capture.h"

namespace halvo::testkit {
namespace {

constexpr auto kSpareSlot = static_cast<log::LogTargetType>(7);

}  // namespace

LogCapture::LogCapture() {
  Enable(true);
  log::SetLogTarget(kSpareSlot, this);
}

LogCapture::~LogCapture() { log::SetLogTarget(kSpareSlot, nullptr); }

std::vector<std::string> LogCapture::Lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

void LogCapture::Write(unsigned, int, const char*, const char* text) {
  const std::lock_guard lock(mutex_);
  lines_.emplace_back(text);
}

}  // namespace halvo::testkit
