// Errors of requests, by the serial number of the request that caused them, and the end of the connection.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "x11.h"

namespace halvo::platform::x11 {
namespace {

struct RecordedError {
  unsigned long serial;
  int code;
};

/// Errors that no trap has claimed yet. Those of requests outside any trap are dropped at the next `Take`; the cap
/// bounds them between two.
constexpr std::size_t kKeptErrors = 256;

std::mutex errors_mutex;
std::deque<RecordedError> errors;  ///< Under the mutex, by serial.

/// Runs on whichever thread reads the error off the connection.
int RecordError(Display*, XErrorEvent* event, xError* error) {
  const std::lock_guard lock(errors_mutex);
  errors.push_back({event->serial, error->errorCode});
  if (errors.size() > kKeptErrors) errors.pop_front();
  return False;  // Handled: Xlib does not report it.
}

void WriteLine(const std::string& line) {
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t written = write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

std::atomic<Display*> own_display{nullptr};
std::atomic<void (*)(const char*)> lost_reporter{nullptr};
XIOErrorHandler other_handler = nullptr;  ///< Set once, before any connection of ours can fail.

/// Xlib calls this once a connection is gone, and ends the process itself if it returns. The handler is the process's,
/// so another library's connections keep the handler that they had.
int ReportLostConnection(Display* display) {
  if (display != own_display.load() && other_handler) return other_handler(display);
  const std::string line = std::string("Lost the connection to the display ") + DisplayString(display) + '.';
  if (const auto report = lost_reporter.load()) {
    report(line.c_str());
  } else {
    WriteLine(line + '\n');
  }
  std::exit(EXIT_FAILURE);
}

}  // namespace

void CatchErrors(Display* display) {
  for (const int error : {BadValue, BadWindow, BadMatch, BadDrawable, BadAccess, BadAlloc, BadColor, BadIDChoice}) {
    XESetWireToError(display, error, RecordError);
  }
  int glx_error = 0, glx_event = 0;
  if (glXQueryExtension(display, &glx_error, &glx_event)) {
    constexpr int kGlxErrors = 14;  // From GLXBadContext to GLXBadProfileARB.
    for (int error = glx_error; error < glx_error + kGlxErrors; ++error) XESetWireToError(display, error, RecordError);
  }
  own_display.store(display);
  other_handler = XSetIOErrorHandler(ReportLostConnection);
}

void SetLostReporter(void (*report)(const char* message)) {
  if (report) lost_reporter.store(report);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), first_(NextRequest(display)) {}

int ErrorTrap::Take() {
  const unsigned long last = NextRequest(display_) - 1;
  XSync(display_, False);
  int code = 0;
  const std::lock_guard lock(errors_mutex);
  while (!errors.empty() && errors.front().serial <= last) {
    if (errors.front().serial >= first_ && code == 0) code = errors.front().code;
    errors.pop_front();
  }
  return code;
}

}  // namespace halvo::platform::x11
