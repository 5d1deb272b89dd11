#include "interpreter/interpreter.h"

#include <memory>
#include <string>
#include <vector>

#include "basekit/text.h"
#include "hvio3/file_system.h"
#include "hvlogbase/log.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "pyhvio3/importer.h"
#include "settings.h"
#include "utils/directories.h"
#include "utils/log_channels.h"

namespace halvo::python {
namespace {

using binding::Ref;

constexpr const char* kScriptFolders[] = {"", "/lib", "/engine", "/engine/common", "/mbs/lib"};

/// Any value would do. Being fixed, it makes the order of sets the same in every run.
constexpr unsigned long kHashSeed = 0x48414C56;

/// Logs a failure with the step that failed and its reason, as the interpreter gives them.
bool Succeeded(const PyStatus& status) {
  if (!PyStatus_Exception(status)) return true;
  if (PyStatus_IsExit(status)) {
    log::LogError(channels::launcher, "Python ended while starting, with code %d", status.exitcode);
  } else {
    log::LogError(channels::launcher, "Python failed to start in %s: %s", status.func ? status.func : "?",
                  status.err_msg ? status.err_msg : "?");
  }
  return false;
}

/// In the host's form.
std::vector<std::string> ScriptDirectories(const std::string& root) {
  if (root.empty()) return {};  // Or else "/lib" would be the system's.
  std::vector<std::string> directories;
  for (const char* folder : kScriptFolders) {
    if (hvio3::IsDir(root + folder)) directories.push_back(platform::HostPath(root + folder));
  }
  return directories;
}

/// The module `site` adds the installed packages.
std::vector<std::string> SearchPath(const std::string& script_root) {
  std::vector<std::string> path = ScriptDirectories(script_root);
  if (const std::string own = utils::GetExecutableDirectory(); !own.empty()) path.push_back(platform::HostPath(own));
  path.insert(path.end(), {settings::kPythonLibrary, settings::kPythonExtensions});
  return path;
}

bool Preinitialize() {
  PyPreConfig config;
  PyPreConfig_InitIsolatedConfig(&config);
  config.utf8_mode = 1;  // An isolated interpreter ignores the locale, and would take file names for ASCII.
  if (settings::kSanitized) config.allocator = PYMEM_ALLOCATOR_MALLOC;  // Sanitizers cannot see into Python's own.
  return Succeeded(Py_PreInitialize(&config));
}

bool AppendToSearchPath(PyConfig& config, const std::string& directory) {
  const std::unique_ptr<wchar_t, decltype(&PyMem_RawFree)> wide(Py_DecodeLocale(directory.c_str(), nullptr),
                                                                PyMem_RawFree);
  return wide && Succeeded(PyWideStringList_Append(&config.module_search_paths, wide.get()));
}

/// The first phase, which imports nothing from disk.
bool InitializeCore(const std::vector<std::string>& search_path) {
  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  const std::unique_ptr<PyConfig, decltype(&PyConfig_Clear)> clear(&config, PyConfig_Clear);
  config.use_hash_seed = 1;
  config.hash_seed = kHashSeed;
  config.module_search_paths_set = 1;
  config._init_main = 0;

  for (const std::string& directory : search_path) {
    if (!AppendToSearchPath(config, directory)) return false;
  }
  // Left to itself, the interpreter would take its prefix from whichever python3 leads PATH.
  return Succeeded(PyConfig_SetBytesString(&config, &config.executable, settings::kPythonExecutable)) &&
         Succeeded(Py_InitializeFromConfig(&config));
}

bool InstallImporter() { return hvio3::InitPythonImporter(nullptr) != nullptr; }

/// The modules of multiprocessing that start a process by running a new interpreter, and their start methods.
constexpr struct {
  const char* module;
  const char* method;
} kNewInterpreterStarts[] = {
    {"multiprocessing.popen_spawn_posix", "spawn"},
    {"multiprocessing.popen_forkserver", "forkserver"},
};

constexpr char kRefusedStart[] = R"(
__all__ = ['Popen']


class Popen:
    """Refuses at once what would otherwise wait for a child that cannot start."""

    def __init__(self, process_obj):
        raise RuntimeError(
            f"cannot start a process by '{METHOD}' here: it would run the stock interpreter, which cannot import the "
            "game's modules from its packages; use the start method 'fork'")
)";

/// A new interpreter has neither the launcher's file systems nor its importer, so its child fails to load the
/// process's target, and a pool that waits for it waits for ever. These stand-ins take the modules' places, so that
/// starting such a process raises in the parent.
bool RefuseNewInterpreterStarts() {
  for (const auto& start : kNewInterpreterStarts) {
    PyObject* const module = PyImport_AddModule(start.module);
    PyObject* const globals = module ? PyModule_GetDict(module) : nullptr;
    const Ref method(PyUnicode_FromString(start.method));
    if (!globals || !method || PyDict_SetItemString(globals, "METHOD", method.Get()) != 0 ||
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) != 0 ||
        !Ref(PyRun_String(kRefusedStart, Py_file_input, globals, globals))) {
      return false;
    }
  }
  return true;
}

/// The reports that Python writes by itself, of an exception it cannot raise and through the original exception
/// hook, as its own printer writes them, but with each line read through the module's loader by the module traceback.
/// The hooks import it only when they report, and write no more than the exception itself when that fails, as while
/// the interpreter ends. This source is compiled at the first report, not at every start, where compiling it would
/// cost a tenth of the start's work; `kReportHooks` stand in for its two functions until then.
constexpr char kReports[] = R"(
import sys


class _Raises:
    def __del__(self):
        raise RuntimeError


def _argument_type():
    """The type that Python gives the unraisable hook, which it names nowhere."""
    seen = []
    earlier = sys.unraisablehook
    sys.unraisablehook = seen.append
    try:
        _Raises()
    finally:
        sys.unraisablehook = earlier
    return type(seen[0])


_Unraisable = _argument_type()


def _exception_line(kind, value):
    module = getattr(kind, '__module__', None)
    if not isinstance(module, str):
        name = '<unknown>'
    else:
        name = ('' if module in ('builtins', '__main__') else module + '.') + getattr(kind, '__qualname__', '<unknown>')
    if value is None:
        return name + '\n'
    try:
        return f'{name}: {value}\n'
    except Exception:
        return f'{name}: <exception str() failed>\n'


def _flush(file):
    try:
        file.flush()
    except Exception:
        pass


def excepthook(exctype, value, traceback, /):
    file = sys.stderr
    if file is None:
        return
    if not isinstance(value, BaseException):
        file.write(f'TypeError: print_exception(): Exception expected for value, {type(value).__name__} found\n')
        return
    try:
        import traceback as module
        lines = module.format_exception(exctype, value, traceback)
    except Exception:
        lines = [_exception_line(exctype, value)]
    file.write(''.join(lines))
    _flush(file)


def unraisablehook(unraisable, /):
    if type(unraisable) is not _Unraisable:
        raise TypeError('sys.unraisablehook argument type must be UnraisableHookArgs')
    file = sys.stderr
    if file is None:
        return
    message, thing = unraisable.err_msg, unraisable.object
    if thing is not None:
        try:
            shown = repr(thing)
        except Exception:
            shown = '<object repr() failed>'
        file.write(f"{'Exception ignored in' if message is None else message}: {shown}\n")
    elif message is not None:
        file.write(f'{message}:\n')
    if unraisable.exc_traceback is not None:
        try:
            import traceback
            file.write('Traceback (most recent call last):\n' + ''.join(traceback.format_tb(unraisable.exc_traceback)))
        except Exception:
            pass
    if unraisable.exc_type is not None:
        file.write(_exception_line(unraisable.exc_type, unraisable.exc_value))
    _flush(file)
)";

/// The namespace in which `kReports` ran, which no module holds, so that the hooks keep it while the modules are
/// cleared as the interpreter ends; null until the first report.
PyObject* report_namespace = nullptr;

/// The function `name` of `kReports`, which it runs at the first call. Null with an exception set when that fails.
PyObject* ReportFunction(const char* name) {
  if (!report_namespace) {
    Ref globals(PyDict_New());
    const Ref module_name(PyUnicode_FromString("sys"));
    if (!globals || !module_name || PyDict_SetItemString(globals.Get(), "__name__", module_name.Get()) != 0 ||
        PyDict_SetItemString(globals.Get(), "__builtins__", PyEval_GetBuiltins()) != 0 ||
        !Ref(PyRun_String(kReports, Py_file_input, globals.Get(), globals.Get()))) {
      return nullptr;
    }
    report_namespace = globals.Release();
  }
  PyObject* const function = PyDict_GetItemString(report_namespace, name);  // Borrowed; the namespace lives on.
  if (!function) PyErr_Format(PyExc_RuntimeError, "no %s among the launcher's reports", name);
  return function;
}

template <const char* kName>
PyObject* CallReport(PyObject*, PyObject* const* arguments, Py_ssize_t count) {
  PyObject* const function = ReportFunction(kName);
  return function ? PyObject_Vectorcall(function, arguments, static_cast<size_t>(count), nullptr) : nullptr;
}

constexpr char kExceptHook[] = "excepthook";
constexpr char kUnraisableHook[] = "unraisablehook";
PyMethodDef kReportHooks[] = {
    {kExceptHook, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&CallReport<kExceptHook>)), METH_FASTCALL,
     "Writes an uncaught exception with the lines of its own modules."},
    {kUnraisableHook, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&CallReport<kUnraisableHook>)),
     METH_FASTCALL, "Writes an exception that Python could not raise, with the lines of its own modules."},
};

/// Makes the reports' hooks both the current and the original ones, as Python's own are at start.
bool ReportThroughTraceback() {
  for (PyMethodDef& hook : kReportHooks) {
    const Ref function(PyCFunction_New(&hook, nullptr));
    const std::string name = hook.ml_name;
    if (!function || PySys_SetObject(name.c_str(), function.Get()) != 0 ||
        PySys_SetObject(("__" + name + "__").c_str(), function.Get()) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool StartInterpreter(const std::string& script_root) {
  platform::IgnoreFailedWriteSignals();  // Scripts expect an exception, as in the stock program.
  // The second phase appends the path finder, so an importer that is installed between the two comes before it.
  return Preinitialize() && InitializeCore(SearchPath(script_root)) && InstallImporter() &&
         Succeeded(_Py_InitializeMain()) && RefuseNewInterpreterStarts() && ReportThroughTraceback();
}

bool ExtendInterpreter(const std::string& script_root) {
  PyErr_Clear();
  PyObject* const path = PySys_GetObject("path");
  for (const std::string& directory : ScriptDirectories(script_root)) {
    const Ref entry(PyUnicode_DecodeFSDefault(directory.c_str()));
    if (!path || !entry || PyList_Append(path, entry.Get()) != 0) return false;
  }
  return InstallImporter();
}

void ProvideArgv() {
  if (PySys_GetObject("argv")) return;
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> arguments(CommandLineToArgvW(GetCommandLineW(), &count),
                                                                  LocalFree);
  const Ref list(PyList_New(0));
  for (int i = 0; list && i < count; ++i) {
    const Ref argument(PyUnicode_FromString(common::Utf16ToUtf8(arguments.get()[i]).c_str()));
    if (argument) PyList_Append(list.Get(), argument.Get());
  }
  PySys_SetObject("argv", list.Get());
}

namespace {

/// What `PyErr_Print` leaves for a debugger after an uncaught exception.
void KeepAsLast(PyObject* type, PyObject* value, PyObject* traceback) {
  PySys_SetObject("last_type", type);
  PySys_SetObject("last_value", value);
  PySys_SetObject("last_traceback", traceback ? traceback : Py_None);
}

/// A hook that a script installed, or else the module traceback, which reads each line through the module's loader.
/// The interpreter's own printer would look for a file of the module's name in sys.path instead, and show a line of
/// whichever file it finds there.
bool Show(PyObject* type, PyObject* value, PyObject* traceback) {
  PyObject* const hook = PySys_GetObject("excepthook");
  PyObject* const original = PySys_GetObject("__excepthook__");
  if (hook && hook != original) {
    return static_cast<bool>(Ref(PyObject_CallFunctionObjArgs(hook, type, value, traceback, nullptr)));
  }
  const Ref module(PyImport_ImportModule("traceback"));
  return module && Ref(PyObject_CallMethod(module.Get(), "print_exception", "OOO", type, value, traceback));
}

}  // namespace

void PrintException(bool name_files_looked_for) {
  if (!PyErr_Occurred()) return;
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  const Ref owned[] = {Ref(type), Ref(value), Ref(traceback)};
  if (!value) return;
  KeepAsLast(type, value, traceback);
  if (!Show(type, value, traceback ? traceback : Py_None)) {
    // The exception alone, since the interpreter's printer would show the wrong lines of its traceback.
    PyErr_Clear();
    PySys_FormatStderr("%s: %S\n", reinterpret_cast<PyTypeObject*>(type)->tp_name, value);
    PyErr_Clear();
  }
  // Python's text names only the module; a package's folder without __init__.py is the usual cause.
  if (const std::string search = name_files_looked_for ? hvio3::DescribeModuleSearch(value) : std::string();
      !search.empty()) {
    log::CLog(channels::launcher, levels::kNotice, search.c_str());
  }
}

std::string ToText(PyObject* object) {
  const Ref text(PyObject_Str(object));
  if (const char* utf8 = text ? PyUnicode_AsUTF8(text.Get()) : nullptr) return utf8;
  PyErr_Clear();
  return "?";
}

}  // namespace halvo::python
