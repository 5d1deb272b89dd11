#pragma once

#include <string_view>

#include "basekit/socket_debugger.h"
#include "launcher/python.h"

namespace halvo::python {

/// The socket debugger with its hooks into Python: the script module "jdb" and the profiler "_hotshot", which a game
/// has to bring along. The launcher itself never opens it. Call it with the interpreter lock held.
class PySocketDebugger final : public common::SocketDebugger {
 public:
  static constexpr std::int32_t kNoDebuggerModule = -6;

  static PySocketDebugger& Instance();

  /// Imports "jdb" before it opens the port.
  std::int32_t Init(std::uint16_t port) override;
  /// Calls jdb.start() for a new client.
  bool TryAccept() override;
  /// Also ends tracing.
  void Close() override;
  /// Also carries out the profile requests.
  void Process() override;

  /// Has the next `Process` start or stop the profiler, which writes "profiler.dat".
  void RequestProfile(bool start);
  /// Sends one frame. False, with nothing sent, for more than 65535 bytes.
  bool Tell(std::string_view message);

 private:
  void ServeProfileRequests();
  void SetProfiling(bool running);

  // Both references are kept for good, since this object outlives the time when they could be released.
  PyObject* debugger_module_ = nullptr;
  PyObject* profiler_ = nullptr;

  bool start_requested_ = false;
  bool stop_requested_ = false;
  bool profiler_attempted_ = false;
  bool profiling_ = false;
};

}  // namespace halvo::python
