// The script host: the embedded interpreter, and native code's way of calling into scripts.
#pragma once

#include <cstdarg>
#include <cstdint>

using PyObject = struct _object;
using PyTypeObject = struct _typeobject;
using PyThreadState = struct _ts;

namespace halvo::python {

enum CallResult : std::int32_t {
  kCallSucceeded = 0,
  kAttributeAbsent = 1,  ///< Only from `GetAttributeIfExists`.
  kCallFailed = -1,      ///< Not ready, no such module, an exception, or a result of the wrong type.
  kLookupFailed = -2,    ///< The module lacks the attribute.
  kBadArguments = -3,    ///< The values do not suit their format.
};

/// What a debugger needs to find the interpreter from outside.
struct ThreadInfo {
  std::uint32_t thread_id;
  PyThreadState* thread_state;
  void* evaluate_frame;  ///< The address of PyEval_EvalFrameEx.
  std::int32_t tag;      ///< Always 10266.
};

/// Once the host is ready, any thread may use it; each operation takes the interpreter lock itself.
///
/// Arguments are a `Py_BuildValue` format that makes a tuple, such as "()" or "(si)", followed by its values.
///
/// A result is a `PyArg_Parse` format for one value and the place to store it, or null when it is not wanted. "O" gives
/// a new reference. A text stays valid until the thread's next call.
///
/// An operation that fails leaves its exception pending until the thread's next call. To look at it, hold a
/// `ScriptLock` from before the call.
class IPython {
 public:
  virtual ~IPython() = default;

  /// Starts the interpreter on the script root, or adds that root to a running one. The options are ignored.
  virtual bool Init(std::int32_t options, const char* script_root) = 0;
  /// The step of each frame: ticks the plug-ins, then calls `callable`, or render.logic().
  virtual void Tick(PyObject* callable) = 0;
  virtual void TickLogic() = 0;

  virtual CallResult CallFunction(const char* module, const char* function, const char* result_format, void* result,
                                  const char* argument_format, ...) = 0;
  /// Null and None count as a call that succeeded.
  virtual CallResult CallObject(PyObject* callable, const char* result_format, void* result,
                                const char* argument_format, ...) = 0;

  // For the IfExists operations, an attribute is absent when it is missing or None, or when importing the module raises
  // NameError. A module that cannot be found is a failure. Not calling an absent function counts as success.

  virtual CallResult CallFunctionIfExists(const char* module, const char* function, const char* result_format,
                                          void* result, const char* argument_format, ...) = 0;
  virtual CallResult CallFunctionIfExistsV(const char* module, const char* function, const char* result_format,
                                           void* result, const char* argument_format, va_list arguments) = 0;

  /// Any failure is `kCallFailed`.
  virtual CallResult GetAttribute(const char* module, const char* name, const char* result_format, void* result) = 0;
  virtual CallResult GetAttributeIfExists(const char* module, const char* name, const char* result_format,
                                          void* result) = 0;
  /// The format makes the value itself. Any failure is `kCallFailed`.
  virtual CallResult SetAttribute(const char* module, const char* name, const char* value_format, ...) = 0;
  /// Follows a path such as "a.b.c" from the module. Gives a new reference, or null.
  virtual PyObject* GetObject(const char* module, const char* path) = 0;
  /// Any failure is `kCallFailed`.
  virtual CallResult CallMethod(PyObject* object, const char* method, const char* result_format, void* result,
                                const char* argument_format, ...) = 0;

  /// Always true.
  virtual bool IsEnabled() = 0;

  /// Loads a library that exports `init_plugin` (launcher/plugin.h), once for each name.
  virtual bool LoadPlugin(const char* name) = 0;
  /// The `ApiGetter` that plug-ins are given.
  virtual void* GetApi(const char* name) = 0;

  /// Logs the error banner if an exception is pending. The exception is neither shown nor cleared.
  virtual void PrintError() = 0;
  /// Looks the function up in the module "game", builds its arguments and logs what fails. It calls nothing.
  virtual void AddGameEvent(const char* function, const char* argument_format, ...) = 0;
  /// A copy of the type that lives as long as the interpreter. One thread at a time.
  virtual PyTypeObject* NewType(const PyTypeObject* type) = 0;
  /// Does nothing.
  virtual void Reserved() = 0;
  /// Logs the calling thread's script frames, innermost first.
  virtual void PrintStack() = 0;
  /// Describes the first thread that asks while it holds the interpreter lock; null before that.
  virtual ThreadInfo* GetThreadInfo() = 0;

  /// Prefer `ScriptLock`. Both do nothing when ("python", "ThreadEnable") is off: the main thread then keeps the lock.
  virtual int EnsureGIL() = 0;
  virtual void ReleaseGIL(int state) = 0;

  /// Whether the interpreter runs and has the built-in modules.
  virtual bool IsReady() = 0;
};

/// Holds the interpreter lock through the host. It may be nested.
class ScriptLock {
 public:
  explicit ScriptLock(IPython& host) : host_(host), state_(host.EnsureGIL()) {}
  ScriptLock(const ScriptLock&) = delete;
  ScriptLock& operator=(const ScriptLock&) = delete;
  ~ScriptLock() { host_.ReleaseGIL(state_); }

 private:
  IPython& host_;
  int state_;
};

}  // namespace halvo::python
