/*
 * Turns logging calls into texts for the targets, in layers: the variadic functions make a
 * va_list, the V functions format it, and the C functions decide who gets the finished text. Plain
 * lines must pass the level and the channel, warnings and errors just the channel. Received texts
 * reach the targets if the channel is enabled, and the listener in any case. Nothing here takes a
 * lock, so lines of other threads may come between the parts of an alert.
 */
#include "hvlogbase/log.h"

#include <atomic>
#include <cstdio>
#include <limits>

#include "dispatch.h"
#include "hvlogbase/formatted_text.h"
#include "line_header.h"
#include "thread_state.h"

namespace halvo::log {
namespace {

// The highest level there is, for targets that look at the level they are given.
constexpr int kAlertLevel = std::numeric_limits<int>::max();

/// What sets a warning apart from an error.
struct Alert {
  LineKind kind;
  const char* banner;
  // Points to a virtual method, so the call reaches the installed listener's override.
  void (Listener::*notify)(unsigned channel, const char* text);
};

constexpr Alert kWarning = {
    LineKind_Warning, "\r\nWARNING *****************************************************************************\r\n",
    &Listener::OnWarning};
constexpr Alert kError = {LineKind_Error,
                          "\r\nERROR *****************************************************************************\r\n",
                          &Listener::OnError};

constinit std::atomic<int> minimum_level = 0;

// An unregistered channel other than 0 counts as disabled, so its lines are dropped.
bool Passes(unsigned channel, int level) { return level >= GetLevel() && IsChannelEnabled(channel); }

void WriteLine(LineKind kind, int level, unsigned channel, const char* text, std::string_view header_suffix = {}) {
  HeaderBuffer header;
  DispatchToTargets(kind, level, WriteLineHeader(header, channel, header_suffix), text);
}

void WriteTraceStack(LineKind kind) {
  // Walks outwards from the scope opened last. Each entry is shown with its own channel, which may
  // differ from the alert's and may be disabled.
  for (const TraceEntry* entry = CurrentThreadState().innermost; entry; entry = entry->outer) {
    const char* name = GetChannelName(entry->channel);
    char label[256];
    // snprintf cuts the label to fit: a channel name of more than 241 characters loses its end and
    // the closing bracket.
    std::snprintf(label, sizeof label, "[TRACEBACK] [%s]", name ? name : "");
    DispatchToTargets(kind, kAlertLevel, label, entry->text.c_str());
  }
}

void WriteAlert(const Alert& alert, unsigned channel, const char* text) {
  if (!IsChannelEnabled(channel)) return;
  DispatchRawToTargets(alert.kind, kAlertLevel, alert.banner);
  WriteLine(alert.kind, kAlertLevel, channel, text);
  WriteTraceStack(alert.kind);
  DispatchRawToTargets(alert.kind, kAlertLevel, GetNewLine());
  // The pointer is read once, so removing the listener meanwhile cannot make it null between the
  // test and the call.
  if (Listener* listener = GetListener()) (listener->*alert.notify)(channel, text);
}

}  // namespace

void SetLevel(int level) { minimum_level = level; }

int GetLevel() { return minimum_level.load(std::memory_order_relaxed); }

const char* GetNewLine() { return "\r\n"; }

// Finished texts

void CLog(unsigned channel, int level, const char* text) {
  if (Passes(channel, level)) WriteLine(LineKind_Plain, level, channel, text);
}

void CLogRaw(unsigned channel, int level, const char* text) {
  if (Passes(channel, level)) DispatchRawToTargets(LineKind_Plain, level, text);
}

void CLogWarning(unsigned channel, const char* text) { WriteAlert(kWarning, channel, text); }

void CLogError(unsigned channel, const char* text) { WriteAlert(kError, channel, text); }

void CReceive(MsgSource source, unsigned channel, const char* text) {
  // The level is not compared here: 0 is just what the targets are told.
  if (IsChannelEnabled(channel)) WriteLine(LineKind_Plain, 0, channel, text, " (Receive)");
  if (Listener* listener = GetListener()) listener->OnReceive(source, channel, text);
}

void CReceive(unsigned channel, const char* text) { CReceive(MsgSource_Default, channel, text); }

// Argument lists. A text that nobody will get is not formatted.

void VLog(unsigned channel, int level, const char* format, va_list arguments) {
  // CLog checks again, but the check here saves the formatting. The temporary text lives until
  // CLog has returned.
  if (Passes(channel, level)) CLog(channel, level, FormattedText(format, arguments).c_str());
}

void VLogRaw(unsigned channel, int level, const char* format, va_list arguments) {
  if (Passes(channel, level)) CLogRaw(channel, level, FormattedText(format, arguments).c_str());
}

void VLogWarning(unsigned channel, const char* format, va_list arguments) {
  if (IsChannelEnabled(channel)) CLogWarning(channel, FormattedText(format, arguments).c_str());
}

void VLogError(unsigned channel, const char* format, va_list arguments) {
  if (IsChannelEnabled(channel)) CLogError(channel, FormattedText(format, arguments).c_str());
}

void VReceive(unsigned channel, const char* format, va_list arguments) {
  // Formatted even for a disabled channel, because the listener may still want the text.
  CReceive(channel, FormattedText(format, arguments).c_str());
}

// Variable arguments

void Log(unsigned channel, int level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VLog(channel, level, format, arguments);
  va_end(arguments);
}

void LogRaw(unsigned channel, int level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VLogRaw(channel, level, format, arguments);
  va_end(arguments);
}

void LogWarning(unsigned channel, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VLogWarning(channel, format, arguments);
  va_end(arguments);
}

void LogError(unsigned channel, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VLogError(channel, format, arguments);
  va_end(arguments);
}

void Receive(unsigned channel, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VReceive(channel, format, arguments);
  va_end(arguments);
}

}  // namespace halvo::log
