#pragma once

#include "hvfoundation/export.h"

namespace halvo::foundation {

/// Writes to the debugger's output, whether or not it has been initialised. Any thread may trace; the other calls are
/// for one thread at a time. A trace cannot fail.
class HVFOUNDATION_API Logger {
 public:
  /// The one logger, which lives until the process ends.
  static Logger& Instance();

  /// False when it is initialised already.
  bool Initialize();
  void Destroy() { initialized_ = false; }
  bool IsInitialized() const { return initialized_; }

  /// A text is cut after 2046 characters.
  [[gnu::format(printf, 1, 2)]] static void Trace(const char* format, ...);
  [[gnu::format(printf, 1, 2)]] static void TraceLine(const char* format, ...);
  static void TraceLine();

 private:
  Logger() = default;
  ~Logger() = default;

  bool initialized_ = false;
};

}  // namespace halvo::foundation
