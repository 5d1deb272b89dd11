/*
 * Runs a game whose logic is a Python module. `Init` first has the base class bind the registry's
 * interfaces and call back into `LoadScript`, which starts the interpreter and imports the module;
 * only then does it call the module's `init` with the argument string. Python objects are touched
 * only under the interpreter lock.
 */
#include "client/py_game.h"

#include <cstring>
#include <string>

#include "basekit/log.h"
#include "game/bound_interfaces.h"
#include "game/script_paths.h"
#include "hvlogbase/log.h"
#include "interpreter/interpreter.h"
#include "utils/directories.h"
#include "utils/log_channels.h"

namespace halvo::pyclient {
namespace {

constexpr char kEntryFunction[] = "init";

/// Whether the pending exception says that `module` itself was not found, rather than a module that it imports.
bool IsMissing(const char* module) {
  // The exception's `name` attribute tells the two cases apart: if `init` is there but imports an
  // absent `foo`, the name is "foo" and the answer is false.
  if (!PyErr_ExceptionMatches(PyExc_ModuleNotFoundError)) return false;
  PyObject *type, *value, *traceback;
  // Fetching takes the exception away from the interpreter, so it has to be put back for the
  // caller to print.
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  const binding::Ref name(value ? PyObject_GetAttrString(value, "name") : nullptr);
  const char* const text = name && PyUnicode_Check(name.Get()) ? PyUnicode_AsUTF8(name.Get()) : nullptr;
  const bool missing = text && std::strcmp(text, module) == 0;
  // Reading the attribute may itself have raised an error, which must not outlive this check.
  PyErr_Clear();
  PyErr_Restore(type, value, traceback);
  return missing;
}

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
  // Without an interpreter loading counts as done, but `Init` then returns false at its own null
  // check.
  if (!python_) return true;
  if (!python_->Init(options_, script_root_.c_str())) {
    Log(levels::kStartUp, "Start Python failed!");
    return false;
  }

  // The interpreter has to be started before its lock can be taken.
  const binding::InterpreterLock lock;
  python::ProvideArgv();
  if (binding::Ref(PyImport_ImportModule(script_module_.c_str()))) return true;
  const bool missing = IsMissing(script_module_.c_str());
  python::PrintException(/*name_files_looked_for=*/!missing);  // The sources are described below instead.
  Log(levels::kStartUp, "Load %s module failed!", script_module_.c_str());
  if (missing) {
    const std::string sources =
        game::DescribeScriptSources(utils::WorkingDirectoryOrEmpty(), utils::GetExecutableDirectory());
    log::CLog(channels::launcher, levels::kStartUp, sources.c_str());
  }
  return false;
}

}  // namespace halvo::pyclient
