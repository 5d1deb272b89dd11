#include "interpreter/py_socket_debugger.h"

#include "basekit/module.h"
#include "binding/handles.h"
#include "bytes/checked.h"
#include "bytes/writer.h"
#include "hvlogbase/log.h"
#include "launcher/services.h"
#include "utils/log_channels.h"

namespace halvo::python {
namespace {

IPython& Host() { return *InterfaceBox::Instance().Get<IPython>(services::kPython); }

}  // namespace

PySocketDebugger& PySocketDebugger::Instance() {
  static PySocketDebugger debugger;
  return debugger;
}

std::int32_t PySocketDebugger::Init(std::uint16_t port) {
  if (!debugger_module_) debugger_module_ = PyImport_ImportModule("jdb");
  if (debugger_module_) return SocketDebugger::Init(port);
  Host().PrintError();
  return kNoDebuggerModule;
}

bool PySocketDebugger::TryAccept() {
  if (!SocketDebugger::TryAccept()) return false;
  Host().CallMethod(debugger_module_, "start", nullptr, nullptr, "()");
  return true;
}

void PySocketDebugger::Close() {
  SocketDebugger::Close();
  Host().CallFunction("sys", "settrace", nullptr, nullptr, "(O)", Py_None);
}

void PySocketDebugger::Process() {
  if (start_requested_ || stop_requested_) ServeProfileRequests();
  SocketDebugger::Process();
}

void PySocketDebugger::RequestProfile(bool start) { (start ? start_requested_ : stop_requested_) = true; }

void PySocketDebugger::ServeProfileRequests() {
  if (!std::exchange(profiler_attempted_, true)) {
    if (Host().CallFunction("_hotshot", "profiler", "O", &profiler_, "(s)", "profiler.dat") != kCallSucceeded)
      PyErr_Clear();
  }
  if (std::exchange(start_requested_, false)) {
    log::CLog(channels::python, levels::kNotice, "profile start");
    SetProfiling(true);
  }
  if (std::exchange(stop_requested_, false)) {
    log::CLog(channels::python, levels::kNotice, "profile stop");
    SetProfiling(false);
  }
}

void PySocketDebugger::SetProfiling(bool running) {
  if (!profiler_ || std::exchange(profiling_, running) == running) return;
  Host().CallMethod(profiler_, running ? "start" : "stop", nullptr, nullptr, "()");
}

bool PySocketDebugger::Tell(std::string_view message) {
  const auto length = bytes::Narrow<std::uint16_t>(message.size());
  if (!length) return false;
  std::string frame;
  bytes::Writer out(frame);
  out.Write(*length);
  out.Append(message);
  Stream().write(frame.data(), static_cast<std::int32_t>(frame.size()));
  return true;
}

}  // namespace halvo::python
