#include "client/py_game.h"

#include "basekit/log.h"
#include "game/bound_interfaces.h"
#include "python/interpreter.h"
#include "utils/log_channels.h"

namespace halvo::pyclient {
namespace {

constexpr char kEntryFunction[] = "init";

}  // namespace

PyGame* PyGame::Instance() {
  static PyGame game;
  return &game;
}

bool PyGame::Init() {
  if (!CppGame::Init() || !python_) return false;
  const char* const module = script_module_.c_str();
  const python::ScriptLock lock(*python_);

  Log(levels::kStartUp, "Call script %s.init().", module);
  if (python_->GetAttributeIfExists(module, kEntryFunction, nullptr, nullptr) == python::kAttributeAbsent) {
    Log(levels::kStartUp, "Script %s has no function init: there is nothing to run.", module);
  }
  const python::CallResult result =
      python_->CallFunctionIfExists(module, kEntryFunction, nullptr, nullptr, "(s)", argument_.c_str());
  python::PrintException();
  return result == python::kCallSucceeded;
}

bool PyGame::LoadScript() {
  python_ = game::bound.python;
  if (!python_) return true;
  if (!python_->Init(options_, script_root_.c_str())) {
    Log(levels::kStartUp, "Start Python failed!");
    return false;
  }

  const binding::InterpreterLock lock;
  python::ProvideArgv();
  if (binding::Ref(PyImport_ImportModule(script_module_.c_str()))) return true;
  python::PrintException();
  Log(levels::kStartUp, "Load %s module failed!", script_module_.c_str());
  return false;
}

}  // namespace halvo::pyclient
