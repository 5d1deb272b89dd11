#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/descriptor.h"
#include "text_target.h"

namespace halvo::log {

/// Serves the log on loopback. It has no thread: each line accepts new readers and sends what they can take.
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
  void AcceptReaders();

  std::mutex mutex_;
  unsigned port_ = 0;
  platform::Descriptor listener_;
  std::vector<Reader> readers_;
};

}  // namespace halvo::log
