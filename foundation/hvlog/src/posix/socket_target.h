#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/descriptor.h"
#include "text_target.h"

namespace halvo::log {

/// Serves the log on loopback to readers of the user who runs the process; others are closed at once, with a line in
/// the log. It has no thread: each line accepts a few new readers, asking the kernel about each one's connection
/// alone, and sends what they can take.
class SocketTarget final : public TextTarget {
 public:
  void SetPort(unsigned port);
  bool OnEnable(bool enable) override;

 private:
  struct Reader {
    platform::Descriptor socket;
    std::string unsent;
  };

  void Put(std::string_view text) override;
  /// Gives the lines that say whom it refused.
  void AcceptReaders(std::vector<std::string>& refusals);

  std::mutex mutex_;
  unsigned port_ = 0;
  platform::Descriptor listener_;
  std::vector<Reader> readers_;
  int refusals_ = 0;
};

}  // namespace halvo::log
