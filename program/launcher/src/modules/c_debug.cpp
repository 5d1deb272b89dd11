#include "hvlog/hvlog.h"
#include "interpreter/py_socket_debugger.h"
#include "modules/log_output.h"
#include "modules/modules.h"
#include "utils/log_channels.h"

namespace halvo::python {
namespace {

PyObject* Message(PyObject*, PyObject* arguments) {
  const char* text;
  int level = levels::kScriptOutput;
  if (!PyArg_ParseTuple(arguments, "s|i:message", &text, &level)) return nullptr;
  log::CLog(channels::script, level, text);
  Py_RETURN_NONE;
}

PyObject* Tell(PyObject*, PyObject* arguments) {
  const char* data;
  Py_ssize_t size;
  if (!PyArg_ParseTuple(arguments, "s#:tell", &data, &size)) return nullptr;
  if (!PySocketDebugger::Instance().Tell({data, data + size})) {
    return Raise(PyExc_ValueError, "a message holds at most 65535 bytes");
  }
  Py_RETURN_NONE;
}

PyObject* CommandOrNone(const char* text, std::int32_t length) {
  if (length == 0) Py_RETURN_NONE;
  return PyUnicode_FromStringAndSize(text, length);
}

PyObject* WaitCommand(PyObject*, PyObject*) {
  const char* text;
  std::int32_t length;
  PySocketDebugger::Instance().WaitCommand(&text, &length);
  return CommandOrNone(text, length);
}

PyObject* ProcessCommand(PyObject*, PyObject*) {
  const char* text;
  std::int32_t length;
  if (PySocketDebugger::Instance().ProcessCommand(&text, &length) < 0) return PyUnicode_FromString("e");
  return CommandOrNone(text, length);
}

PyObject* SetProfileActive(PyObject*, PyObject* arguments) {
  int active;
  if (!PyArg_ParseTuple(arguments, "i:set_profile_active", &active)) return nullptr;
  PySocketDebugger::Instance().RequestProfile(active != 0);
  Py_RETURN_NONE;
}

/// `kFormat` names the function, as the interpreter's messages of wrong arguments do.
template <log::LogTargetType kTarget, const char* kFormat>
PyObject* SwitchTarget(PyObject*, PyObject* arguments) {
  int enable;
  if (!PyArg_ParseTuple(arguments, kFormat, &enable)) return nullptr;
  log::EnableTarget(kTarget, enable != 0);
  Py_RETURN_NONE;
}

PyObject* GetLogWindowHandle(PyObject*, PyObject*) { return PyLong_FromVoidPtr(log::GetWindowHandle()); }

PyObject* ShowLogInput(PyObject*, PyObject* arguments) {
  unsigned char show;
  if (!PyArg_ParseTuple(arguments, "b:show_log_input", &show)) return nullptr;
  log::ShowWindowInput(show != 0);
  Py_RETURN_NONE;
}

constexpr char kDebugStringFormat[] = "i:set_log_debug_string";
constexpr char kWindowFormat[] = "i:set_log_window";

constexpr char kWindowHandleDoc[] = R"(get_log_window_handle()
Returns the handle of the log window.

Returns:
    long: the window handle, or 0 when there is none)";

constexpr char kShowInputDoc[] = R"(show_log_input(show)
Shows or hides the log window's input.)";

PyMethodDef functions[] = {
    {"message", Message, METH_VARARGS, ""},
    {"tell", Tell, METH_VARARGS, ""},
    {"wait_command", WaitCommand, METH_NOARGS, ""},
    {"process_command", ProcessCommand, METH_NOARGS, ""},
    {"set_profile_active", SetProfileActive, METH_VARARGS, ""},
    {"set_log_debug_string", SwitchTarget<log::LogTarget_DebugString, kDebugStringFormat>, METH_VARARGS, ""},
    {"set_log_window", SwitchTarget<log::LogTarget_Window, kWindowFormat>, METH_VARARGS, ""},
    {"get_log_window_handle", GetLogWindowHandle, METH_NOARGS, kWindowHandleDoc},
    {"show_log_input", ShowLogInput, METH_VARARGS, kShowInputDoc},
    {},
};

}  // namespace

void InitCDebugModule() {
  AddBuiltInModule("C_debug", functions);
  const binding::Ref output = MakeLogOutput();
  if (!output) return;
  PySys_SetObject("stdout", output.Get());
  PySys_SetObject("stderr", output.Get());
}

}  // namespace halvo::python
