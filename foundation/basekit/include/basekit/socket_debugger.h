// The program's end of a debugger connection, on loopback only. Commands and answers travel in frames: a 16-bit
// little-endian length, then that many bytes. One thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "basekit/export.h"
#include "platform/descriptor.h"

namespace halvo::common {

/// The connection to the client.
class BASEKIT_API SocketStream {
 public:
  /// Waits until the bytes are sent. Without a client they are dropped.
  void write(const char* data, std::int32_t length);

 private:
  friend class SocketDebugger;

  /// Reads until a whole frame has come or, unless `wait`, nothing more is there. False when there is no client.
  bool Receive(bool wait);
  /// The size of the first frame, once all of it has come.
  std::optional<std::size_t> WholeFrameSize() const;

  platform::Descriptor socket_;
  std::string received_;
};

class BASEKIT_API SocketDebugger {
 public:
  virtual ~SocketDebugger();

  /// Opens the port. Gives 0, or -1 when that fails.
  virtual std::int32_t Init(std::uint16_t port);
  /// True when it has taken a client just now. It never waits, and serves one client at a time.
  virtual bool TryAccept();
  /// Drops the client. The port stays open for the next one.
  virtual void Close();
  /// The step of each frame: `TryAccept` while there is no client, and `Close` once the client has gone.
  virtual void Process();

  // Both give the next command, which lives until the next call, or the length 0 for none.

  /// Waits as long as a client is connected.
  void WaitCommand(const char** text, std::int32_t* length);
  /// Never waits. Gives 0, or -1 when there is no client to read from.
  std::int32_t ProcessCommand(const char** text, std::int32_t* length);

  SocketStream& Stream() { return stream_; }

 private:
  bool ReadCommand(bool wait, const char** text, std::int32_t* length);

  platform::Descriptor listener_;
  SocketStream stream_;
  std::string command_;
};

}  // namespace halvo::common
