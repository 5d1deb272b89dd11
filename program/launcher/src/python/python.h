#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "binding/handles.h"
#include "launcher/python.h"
#include "python/plugins.h"

namespace halvo::python {

/// The one script host. The interpreter lock guards its members.
class Python final : public IPython {
 public:
  /// It is never destroyed, since the interpreter and its threads outlast `main`.
  static Python* Instance();

  /// Tells the plug-ins, empties the modules that scripts have imported, and logs what the collector cannot free.
  void Cleanup();
  /// Ends the interpreter. No other thread may use the host from here on.
  void Finalize();
  /// Takes the interpreter lock for good, so that no script's thread runs on while the process takes itself apart.
  void FreezeScripts();

  /// How many banners `PrintError` has written since the last tick.
  std::int32_t ErrorCount() const { return error_count_; }

  // The life cycle (python.cpp)
  bool Init(std::int32_t options, const char* script_root) override;
  void Tick(PyObject* callable) override;
  void TickLogic() override;
  bool IsEnabled() override { return true; }
  bool LoadPlugin(const char* name) override;
  void* GetApi(const char* name) override { return GetPythonApi(name); }
  void PrintError() override;
  PyTypeObject* NewType(const PyTypeObject* type) override;
  void Reserved() override {}
  void PrintStack() override;
  ThreadInfo* GetThreadInfo() override;
  int EnsureGIL() override;
  void ReleaseGIL(int state) override;
  bool IsReady() override { return ready_; }

  // Calls into scripts (script_calls.cpp)
  CallResult CallFunction(const char* module, const char* function, const char* result_format, void* result,
                          const char* argument_format, ...) override;
  CallResult CallObject(PyObject* callable, const char* result_format, void* result, const char* argument_format,
                        ...) override;
  CallResult CallFunctionIfExists(const char* module, const char* function, const char* result_format, void* result,
                                  const char* argument_format, ...) override;
  CallResult CallFunctionIfExistsV(const char* module, const char* function, const char* result_format, void* result,
                                   const char* argument_format, va_list arguments) override;
  CallResult GetAttribute(const char* module, const char* name, const char* result_format, void* result) override;
  CallResult GetAttributeIfExists(const char* module, const char* name, const char* result_format,
                                  void* result) override;
  CallResult SetAttribute(const char* module, const char* name, const char* value_format, ...) override;
  PyObject* GetObject(const char* module, const char* path) override;
  CallResult CallMethod(PyObject* object, const char* method, const char* result_format, void* result,
                        const char* argument_format, ...) override;
  void AddGameEvent(const char* function, const char* argument_format, ...) override;

 private:
  /// Where a result goes.
  struct Destination {
    const char* format;
    void* address;
  };

  /// A module's attribute, or the reason why there is none.
  struct Lookup {
    binding::Ref attribute;
    CallResult code;
  };

  Python() = default;

  bool CreateModules();
  void TickNativeCode();
  void ClearScriptModules();
  void LogGarbage();

  Lookup FindIfExists(const char* module, const char* name);
  CallResult Invoke(binding::Ref callable, binding::Ref arguments, Destination destination);
  CallResult Deliver(binding::Ref value, Destination destination);
  CallResult Report(CallResult failure);

  std::int32_t error_count_ = 0;
  std::set<PyObject*> start_modules_;  ///< Only compared, never followed.
  std::vector<std::unique_ptr<PyTypeObject>> types_;
  bool threads_released_ = false;
  std::optional<ThreadInfo> thread_info_;
  bool ready_ = false;
  Plugins plugins_;
  /// For each thread, the last result that its caller got a pointer into.
  std::map<std::thread::id, binding::Ref> lent_results_;
};

}  // namespace halvo::python
