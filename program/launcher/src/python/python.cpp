#include "python/python.h"

#include "hvlogbase/log.h"
#include "interpreter/frames.h"
#include "interpreter/interpreter.h"
#include "modules/log_output.h"
#include "modules/modules.h"
#include "platform/process.h"
#include "pyhvfaultbay/module.h"
#include "utils/log_channels.h"
#include "xml/config_item.h"

namespace halvo::python {
namespace {

using binding::Ref;

constexpr char kSection[] = "python";
utils::HalvoConfigItem<bool> thread_enable(kSection, "ThreadEnable", true);
utils::HalvoConfigItem<bool> optimize(kSection, "Optimize", false);  // Documents may hold it; nothing reads it.

/// A native extension whose module is made before the built-in ones.
struct ExtensionHook {
  void (*init)(bool as_submodule);
  void (*update)();  ///< May be null.
  void (*deinit)();
};

constexpr ExtensionHook kExtensionHooks[] = {{InitPyHVFaultBay, nullptr, DeinitPyHVFaultBay}};

constexpr void (*kBuiltInModules[])() = {InitCFileModule, InitCDebugModule, InitGame3dModule, InitHpkUtilsModule,
                                         InitVeyraModule};

constexpr std::int32_t kThreadInfoTag = 10266;

}  // namespace

Python* Python::Instance() {
  static Python* const host = new Python;
  return host;
}

bool Python::Init(std::int32_t, const char* script_root) {
  const bool release_threads = thread_enable.Value() && !threads_released_;
  {
    const ScriptLock lock(*this);
    const bool running = Py_IsInitialized() ? ExtendInterpreter(script_root) : StartInterpreter(script_root);
    if (!running || !CreateModules()) return false;
    ready_ = true;

    start_modules_.clear();
    PyObject* module = nullptr;
    for (Py_ssize_t next = 0; PyDict_Next(PyImport_GetModuleDict(), &next, nullptr, &module);) {
      start_modules_.insert(module);
    }
  }
  if (release_threads) {
    threads_released_ = true;
    PyEval_ReleaseThread(PyThreadState_Get());
  }
  return true;
}

bool Python::CreateModules() {
  for (const ExtensionHook& hook : kExtensionHooks) {
    hook.init(/*as_submodule=*/false);
    if (PyErr_Occurred()) return false;
  }
  for (const auto create : kBuiltInModules) create();
  return true;
}

int Python::EnsureGIL() { return threads_released_ ? PyGILState_Ensure() : 0; }

void Python::ReleaseGIL(int state) {
  if (threads_released_) PyGILState_Release(static_cast<PyGILState_STATE>(state));
}

void Python::FreezeScripts() {
  EnsureGIL();
  if (!Py_IsInitialized()) return;
  // The interpreter is never finalised, so nothing else would end the scripts' last line.
  PyObject* const output = PySys_GetObject("stdout");
  EndLogOutput(output);
  if (PyObject* const errors = PySys_GetObject("stderr"); errors != output) EndLogOutput(errors);
}

void Python::Tick(PyObject* callable) {
  const ScriptLock lock(*this);
  TickNativeCode();
  CallObject(callable, nullptr, nullptr, "()");
  error_count_ = 0;
}

void Python::TickLogic() {
  const ScriptLock lock(*this);
  TickNativeCode();
  CallFunctionIfExists("render", "logic", nullptr, nullptr, "()");
  error_count_ = 0;
}

void Python::TickNativeCode() {
  for (const ExtensionHook& hook : kExtensionHooks) {
    if (hook.update) hook.update();
  }
  plugins_.CallEach(&plugin_api::tick);
}

bool Python::LoadPlugin(const char* name) {
  const ScriptLock lock(*this);
  return plugins_.Load(name);
}

void Python::PrintError() {
  if (!Py_IsInitialized()) return;
  const ScriptLock lock(*this);
  if (!PyErr_Occurred()) return;
  log::CLogRaw(channels::script, levels::kScriptError, log::GetNewLine());
  log::LogRaw(channels::script, levels::kScriptError,
              "SCRIPT ERROR **********************************************************************%s",
              log::GetNewLine());
  ++error_count_;
}

void Python::PrintStack() {
  if (!Py_IsInitialized()) return;
  const ScriptLock lock(*this);
  for (FrameCursor frame(PyThreadState_Get()); frame; ++frame) {
    log::Log(channels::python, levels::kScriptOutput, "\t%s", frame.Describe().c_str());
  }
}

PyTypeObject* Python::NewType(const PyTypeObject* type) {
  PyTypeObject* const copy = types_.emplace_back(std::make_unique<PyTypeObject>(*type)).get();
  log::Log(channels::launcher, levels::kNotice, "NewType %s: %p", copy->tp_name, static_cast<void*>(copy));
  return copy;
}

ThreadInfo* Python::GetThreadInfo() {
  if (!thread_info_) {
    PyThreadState* const state = _PyThreadState_UncheckedGet();
    if (!state) return nullptr;
    thread_info_ = {GetCurrentThreadId(), state, reinterpret_cast<void*>(&PyEval_EvalFrameEx), kThreadInfoTag};
  }
  return &*thread_info_;
}

void Python::Cleanup() {
  // First, since the lock of an interpreter that has ended cannot be taken; and the plug-ins expect to hold it.
  if (!Py_IsInitialized()) return;
  const ScriptLock lock(*this);
  for (const ExtensionHook& hook : kExtensionHooks) hook.deinit();
  plugins_.CallEach(&plugin_api::cleanup);

  PyErr_Clear();
  ClearScriptModules();
  PySys_SetObject("last_traceback", Py_None);
  PyGC_Collect();
  PyGC_Collect();  // For what the first round's finalisers let go.
  LogGarbage();
}

void Python::ClearScriptModules() {
  // A copy, because the destructors that run meanwhile may change the table.
  const Ref modules(PyDict_Copy(PyImport_GetModuleDict()));
  PyObject* key = nullptr;
  PyObject* module = nullptr;
  for (Py_ssize_t next = 0; modules && PyDict_Next(modules.Get(), &next, &key, &module);) {
    if (!PyModule_Check(module) || start_modules_.contains(module)) continue;
    const std::string name = ToText(key);
    if (name == "threading") continue;  // Finalising still needs it, to wait for the threads.
    log::Log(channels::launcher, levels::kVerbose, "Clear module \"%s\"", name.c_str());
    _PyModule_Clear(module);
  }
}

void Python::LogGarbage() {
  // The module is imported afresh: if a script had it, it has just been emptied.
  if (PyDict_DelItemString(PyImport_GetModuleDict(), "gc") != 0) PyErr_Clear();
  PyObject* found = nullptr;
  if (GetAttribute("gc", "garbage", "O", &found) != kCallSucceeded) return;
  const Ref garbage(found);
  if (!PyList_Check(found) || PyList_GET_SIZE(found) == 0) return;

  log::CLog(channels::launcher, levels::kNotice, "*** Python garbage: ***");
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(found); ++i) {
    const Ref item = Ref::Borrow(PyList_GET_ITEM(found, i));
    log::Log(channels::launcher, levels::kNotice, "\t%p: %s", static_cast<void*>(item.Get()),
             ToText(item.Get()).c_str());
  }
}

void Python::Finalize() {
  if (!Py_IsInitialized()) return;
  EnsureGIL();  // Never released: the lock ends with the interpreter.
  PyErr_Clear();
  std::exchange(lent_results_, {}).clear();
  Py_Finalize();

  // Objects of the copied types lived until now.
  types_.clear();
  threads_released_ = ready_ = false;
}

}  // namespace halvo::python
