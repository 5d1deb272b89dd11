#pragma once

#include <string>

#include "platform/descriptor.h"

namespace halvo::testkit {

/// A loopback port that the system picked. It stays ours, and yet `ListenOnLoopback` can have it, until `Occupy`.
class Port {
 public:
  Port();

  unsigned Number() const { return number_; }
  void Occupy() const;
  /// Empty when nobody listens there.
  platform::Descriptor Connect(const char* host = "127.0.0.1") const;

 private:
  platform::Descriptor socket_;
  unsigned number_;
};

/// Reads until the other side closes.
std::string ReceiveAll(const platform::Descriptor& socket);

}  // namespace halvo::testkit
