/*
 * Offers the reporting functions to Python through one method table. Forward turns a C++ function
 * that takes only texts into a table entry: CallWithTexts parses the arguments and ToPython
 * converts the result. Functions that take lists, bytes, flags or an optional error type have
 * wrappers of their own. The wrappers keep the interpreter lock while they call the library, and a
 * null result means that a Python exception is set. InitPyHVFaultBay builds the module from the
 * table and enters it into sys.modules as its last step.
 */
#include "pyhvfaultbay/module.h"

#include <string>
#include <tuple>
#include <vector>

#include "binding/handles.h"
#include "binding/type.h"
#include "hvfaultbay/faultbay.h"
#include "hvlogbase/log.h"

namespace halvo::faultbay {
namespace {

// The numbers that scripts pass. ErrorTypeOf turns them into kScriptErrorType and kOtherErrorType.
enum ErrorType { ErrorType_Script = 0, ErrorType_Other = 1 };

constexpr std::pair<const char*, int> kConstants[] = {
    {"DUMP_UNKNOWN", DUMP_UNKNOWN},
    {"DUMP_MINI", DUMP_MINI},
    {"DUMP_FULL", DUMP_FULL},
    {"ErrorType_Other", ErrorType_Other},
    {"ErrorType_Script", ErrorType_Script},
};

// Most methods only pass texts on. One template makes each from the signature of the function that it calls.

PyObject* ToPython(bool value) { return PyBool_FromLong(value); }
PyObject* ToPython(DumpType type) { return PyLong_FromLong(type); }
// Null and "" both become None, so a script cannot tell an unset text from an empty one. The
// result is a new reference in either case, as Python expects of a method.
PyObject* ToPython(const char* text) { return text && *text ? PyUnicode_FromString(text) : Py_NewRef(Py_None); }

// Takes the number of texts from the function's signature: for set_param the format is "ss", and
// ('a', 'b') fills a tuple of two pointers. Each parameter must be a `const char*`, since that is
// what "s" writes. The pointers lead into the Python strings, which the argument tuple keeps alive
// during the call.
template <class Result, class... Texts>
PyObject* CallWithTexts(Result (*function)(Texts...), [[maybe_unused]] PyObject* arguments) {
  std::tuple<Texts...> texts;
  // Python passes null as the arguments of a METH_NOARGS method, so there is nothing to parse for
  // a function without parameters.
  if constexpr (sizeof...(Texts) > 0) {
    const std::string format(sizeof...(Texts), 's');
    const auto parse = [&](auto&... text) { return PyArg_ParseTuple(arguments, format.c_str(), &text...); };
    // The parser has already set the exception, for a wrong count, a value that is no str, or a
    // text with a NUL inside.
    if (!std::apply(parse, texts)) return nullptr;
  }
  if constexpr (std::is_void_v<Result>) {
    std::apply(function, texts);
    Py_RETURN_NONE;
  } else {
    return ToPython(std::apply(function, texts));
  }
}

// The function is a template argument, not a captured value, so the lambda converts to the plain
// function pointer that PyMethodDef holds.
template <auto function>
constexpr PyMethodDef Forward(const char* name, const char* doc) {
  const auto call = [](PyObject*, PyObject* arguments) { return CallWithTexts(function, arguments); };
  // Without argument types, is_invocable_v asks whether the function can be called with none.
  // Under METH_NOARGS Python itself raises the TypeError for a call such as get_key(1).
  return {name, call, std::is_invocable_v<decltype(function)> ? METH_NOARGS : METH_VARARGS, doc};
}

// The others

const char* GameVersionOrUnknown() { return *GetGameVersion() ? GetGameVersion() : "unknown"; }

/// Null with an exception set for a text that has no UTF-8 form or holds a NUL.
const char* TextOf(PyObject* text) {
  // The UTF-8 bytes are cached in the str object, so the pointer is valid only while that object
  // lives.
  const char* utf8 = nullptr;
  return PyArg_Parse(text, "s", &utf8) ? utf8 : nullptr;
}

// Null, with an exception set, only for a str that TextOf refuses. Another str is a type of its
// own and is passed on. The int 0 means script, and so does False, because bool is a kind of int.
// Everything else means other, including a missing argument, 0.0 and 2**70.
const char* ErrorTypeOf(PyObject* argument) {
  if (argument && PyUnicode_Check(argument)) return TextOf(argument);
  // For an int too large for a long, such as 2**70, the call gives -1 and sets this flag instead
  // of raising. As -1 is not ErrorType_Script, the flag need not be read, and no exception is left
  // pending.
  int overflow = 0;
  const bool is_script =
      argument && PyLong_Check(argument) && PyLong_AsLongAndOverflow(argument, &overflow) == ErrorType_Script;
  return is_script ? kScriptErrorType : kOtherErrorType;
}

/// Empty with an exception set when `files` is not one path or a list of them. The texts belong to `files`.
std::vector<const char*> PathsOf(PyObject* files) {
  const auto refuse = [](PyObject* exception, const char* message) {
    PyErr_SetString(exception, message);
    return std::vector<const char*>();
  };
  const bool is_list = PyList_Check(files);
  if (!is_list && !PyUnicode_Check(files)) return refuse(PyExc_TypeError, "files must be a str or a list of str.");
  const Py_ssize_t count = is_list ? PyList_GET_SIZE(files) : 1;
  // Needs an exception of its own, because callers take an empty result as a failure and return
  // null to Python, which must not happen without one.
  if (count == 0) return refuse(PyExc_ValueError, "empty list error.");

  std::vector<const char*> paths;
  for (Py_ssize_t i = 0; i < count; ++i) {
    // A borrowed reference, so nothing is released here. A single str is treated as a list of one.
    PyObject* item = is_list ? PyList_GET_ITEM(files, i) : files;
    // Checked ahead of TextOf, whose parser would raise TypeError, so that a list such as ['a', 1]
    // gives ValueError.
    if (!PyUnicode_Check(item)) return refuse(PyExc_ValueError, "every element in list must be of str type.");
    // emplace_back gives the new element, which is null when TextOf failed. Its exception stays
    // set, and the paths gathered so far are dropped.
    if (!paths.emplace_back(TextOf(item))) return {};
  }
  return paths;
}

PyObject* PyPostFiles(PyObject*, PyObject* arguments) {
  PyObject *files = nullptr, *type = nullptr;
  if (!PyArg_ParseTuple(arguments, "O|O", &files, &type)) return nullptr;
  const std::vector<const char*> paths = PathsOf(files);
  // One null stands for both failures. ErrorTypeOf is not called after PathsOf has failed, since
  // it would run Python calls with an exception pending.
  const char* error_type = paths.empty() ? nullptr : ErrorTypeOf(type);
  if (!error_type) return nullptr;
  // The texts are borrowed: `arguments` keeps `files` and `type` alive until the return.
  PostFiles(paths.data(), static_cast<int>(paths.size()), error_type);
  Py_RETURN_NONE;
}

PyObject* PyPostData(PyObject*, PyObject* arguments) {
  const char *identify = nullptr, *data = nullptr;
  Py_ssize_t size = 0;
  PyObject* type = nullptr;
  // "s#" takes a str as UTF-8 or bytes as they are, and gives the length, so NULs may occur in the
  // data: b'\0\xff' arrives with size 2. `type` stays null when it is left out.
  if (!PyArg_ParseTuple(arguments, "ss#|O", &identify, &data, &size, &type)) return nullptr;
  const char* error_type = ErrorTypeOf(type);
  if (!error_type) return nullptr;
  PostData(identify, data, size, error_type);
  Py_RETURN_NONE;
}

PyObject* PyEnableDebugMode(PyObject*, PyObject* arguments) {
  // "p" writes Python's truth value into an int, so any object is accepted: [] gives 0 and 'on'
  // gives 1.
  int enable = 0;
  if (!PyArg_ParseTuple(arguments, "p", &enable)) return nullptr;
  EnableDebugMode(enable != 0);
  Py_RETURN_NONE;
}

PyObject* PySetDumpType(PyObject*, PyObject* arguments) {
  // "i" writes an int, so the value is parsed as one and then cast to the enum.
  int type = 0;
  if (!PyArg_ParseTuple(arguments, "i", &type)) return nullptr;
  SetDumpType(static_cast<DumpType>(type));
  Py_RETURN_NONE;
}

// Python's function objects keep pointers to these entries, so the table must outlive the module.
// The empty entry at the end tells Python where to stop.
PyMethodDef methods[] = {
    Forward<SetGameVersion>(
        "set_game_version",
        "set_game_version(ver)\n\nSets the game version that reports carry.\n\nArgs:\n  ver: The version text."),
    Forward<GameVersionOrUnknown>(
        "get_game_version",
        "get_game_version()\n\nGives the game version.\n\nReturns:\n  A str; 'unknown' while none is set."),
    Forward<GetEngineVersion>("get_engine_version",
                              "get_engine_version()\n\nGives the engine version.\n\nReturns:\n  A str, or None."),
    Forward<GetModuleVersion>("get_module_version",
                              "get_module_version()\n\nGives this module's version.\n\nReturns:\n  A str."),
    Forward<SetParam>("set_param",
                      "set_param(prop, val)\n\nSets a parameter of later reports."
                      "\n\nArgs:\n  prop: Its name.\n  val: Its text."),
    Forward<GetParam>("get_param",
                      "get_param(prop)\n\nGives a report parameter."
                      "\n\nArgs:\n  prop: Its name."
                      "\n\nReturns:\n  A str; None when it is unset or empty."),
    {"enable_debug_mode", PyEnableDebugMode, METH_VARARGS,
     "enable_debug_mode(enable)\n\nIn debug mode each new report is announced on standard error."
     "\n\nArgs:\n  enable: Any object; its truth counts."},
    Forward<IsDebugModeEnabled>("is_debug_mode_enabled",
                                "is_debug_mode_enabled()\n\nTells whether debug mode is on.\n\nReturns:\n  A bool."),
    Forward<GetUploadURL>("get_upload_url",
                          "get_upload_url()\n\nGives the URL that reports are sent to.\n\nReturns:\n  A str, or None."),
    Forward<PostOtherError>("post_other_error",
                            "post_other_error(identify, msg)\n\nReports an error."
                            "\n\nArgs:\n  identify: Names the report.\n  msg: What happened."),
    Forward<PostScriptError>("post_script_error",
                             "post_script_error(identify, msg)\n\nReports an error of a script."
                             "\n\nArgs:\n  identify: Names the report.\n  msg: What happened."),
    Forward<PostUserInfo>("post_user_info",
                          "post_user_info(uid, urs, user_name, server_name)\n\nSays who is playing in later reports."
                          "\n\nArgs:\n  uid: The user's id.\n  urs: The account.\n  user_name: The user's name."
                          "\n  server_name: The server."),
    {"post_files", PyPostFiles, METH_VARARGS,
     "post_files(files, error_type = ErrorType_Other)\n\nMakes a report with copies of files."
     "\n\nArgs:\n  files: A path, or a list of paths."
     "\n  error_type: ErrorType_Script, ErrorType_Other or a text."},
    {"post_data", PyPostData, METH_VARARGS,
     "post_data(identify, data, error_type = ErrorType_Other)\n\nMakes a report with a block of data."
     "\n\nArgs:\n  identify: Names the report.\n  data: A str or bytes."
     "\n  error_type: ErrorType_Script, ErrorType_Other or a text."},
    {"set_dump_type", PySetDumpType, METH_VARARGS,
     "set_dump_type(dump_type)\n\nChooses whether crash reports hold the stack's memory."
     "\n\nArgs:\n  dump_type: DUMP_FULL or DUMP_MINI."},
    Forward<GetDumpType>("get_dump_type",
                         "get_dump_type()\n\nGives the dump type.\n\nReturns:\n  DUMP_FULL or DUMP_MINI."),
    Forward<IsAutoUploadEnabled>("is_auto_upload_enabled",
                                 "is_auto_upload_enabled()\n\nTells whether reports are sent.\n\nReturns:\n  A bool."),
    Forward<GetDumpDir>("get_dump_dir",
                        "get_dump_dir()\n\nGives the directory that reports are written to.\n\nReturns:\n  A str."),
    Forward<GetProject>("get_project", "get_project()\n\nGives the project's name.\n\nReturns:\n  A str, or None."),
    Forward<GetKey>("get_key", "get_key()\n\nGives the application key.\n\nReturns:\n  A str, or None."),
    Forward<Crash>("crash", "crash()\n\nCrashes the process, to try crash reporting out."),
    Forward<GetBranch>("get_branch", "get_branch()\n\nGives the branch.\n\nReturns:\n  A str, or None."),
    Forward<SetBranch>("set_branch",
                       "set_branch(branch)\n\nSets the branch that reports carry.\n\nArgs:\n  branch: Its name."),
    Forward<SafelyBindCondition>("safely_bind_condition",
                                 "safely_bind_condition(key, val)\n\nLists a condition in reports until it is unbound."
                                 "\n\nArgs:\n  key: Its name.\n  val: Its text."
                                 "\n\nReturns:\n  False if it was bound already."),
    Forward<SafelyUnbindCondition>("safely_unbind_condition",
                                   "safely_unbind_condition(key, val)\n\nStops listing a condition."
                                   "\n\nArgs:\n  key: Its name.\n  val: Its text."
                                   "\n\nReturns:\n  False if it was not bound."),
    Forward<IsLastTimeCrash>("is_last_time_crash",
                             "is_last_time_crash()\n\nTells whether the previous run crashed.\n\nReturns:\n  A bool."),
    Forward<CaptureBacktrace>("capture_backtrace", "capture_backtrace()\n\nMakes a report of the native call stack."),
    Forward<ExtendFunc>(
        "extend_func",
        "extend_func(params)\n\nSets a free text that reports carry.\n\nArgs:\n  params: JSON for the server."),
    {},
};

constexpr char kDoc[] =
    "Crash and error reports. Each is written to the dump directory and, if an upload target is set, sent.";

// Stops at the first constant that cannot be added, with Python's error set.
bool AddConstants(PyObject* module) {
  for (const auto& [name, value] : kConstants) {
    if (PyModule_AddIntConstant(module, name, value) != 0) return false;
  }
  return true;
}

}  // namespace
}  // namespace halvo::faultbay

using namespace halvo;
using namespace halvo::faultbay;

void InitPyHVFaultBay(bool as_submodule) {
  // Replaces the initial 0 before scripts can reach the module through sys.modules.
  LogChannel = log::RegisterChannel("FAULTBAY");

  const binding::Ref package(as_submodule ? PyImport_ImportModule("halvo") : nullptr);
  // A failed import only means that the module stands alone as "faultbay". The error must be
  // cleared, or the calls below would run with it pending and the host would take it for a failure
  // of the set-up.
  if (!package && as_submodule) PyErr_Clear();
  const char* name = package ? "halvo.faultbay" : "faultbay";
  const binding::Ref module(binding::Module::Create(name, methods, kDoc));
  // Returns before the module is entered into sys.modules below, with Python's error left for the
  // host.
  if (!module || !AddConstants(module.Get())) return;
  // Python sets a submodule's attribute on its package only when it loads the submodule itself.
  // This one is made by hand, so without this step `halvo.faultbay` would fail after `import
  // halvo.faultbay`.
  if (package && PyObject_SetAttrString(package.Get(), "faultbay", module.Get()) != 0) return;
  // The dict takes a reference of its own, which keeps the module alive after this function ends.
  PyDict_SetItemString(PyImport_GetModuleDict(), name, module.Get());
}

void UpdatePyHVFaultBay() { FrameCallback(); }

void DeinitPyHVFaultBay() {}
