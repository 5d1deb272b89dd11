#include "modules/log_output.h"

#include <memory>
#include <string>
#include <string_view>

#include "hvlogbase/log.h"
#include "utils/log_channels.h"

namespace halvo::python {
namespace {

using binding::Ref;

constexpr std::size_t kLineReserve = 1024;

struct LogOutput {
  PyObject header;
  std::string line;  ///< What has come since the last line feed.
  int softspace;
};

LogOutput& Self(PyObject* object) { return *reinterpret_cast<LogOutput*>(object); }

PyObject* New(PyTypeObject* type, PyObject*, PyObject*) {
  PyObject* const object = PyType_GenericAlloc(type, 0);
  if (object) std::construct_at(&Self(object).line)->reserve(kLineReserve);
  return object;
}

void Destroy(PyObject* object) {
  std::string& line = Self(object).line;
  if (!line.empty()) log::CLog(channels::python, levels::kScriptOutput, line.c_str());
  std::destroy_at(&line);

  PyTypeObject* const type = Py_TYPE(object);
  type->tp_free(object);
  Py_DECREF(type);
}

/// A log line is a C string, so a NUL shows as the symbol for it.
void AppendShown(std::string& line, std::string_view text) {
  constexpr std::string_view kShownNul = "\u2400";
  for (std::size_t nul; (nul = text.find('\0')) != std::string_view::npos; text.remove_prefix(nul + 1)) {
    line.append(text.substr(0, nul)).append(kShownNul);
  }
  line.append(text);
}

/// Gives the count of characters, as every text stream does.
PyObject* Write(PyObject* object, PyObject* arguments) {
  PyObject* text;
  if (!PyArg_ParseTuple(arguments, "U", &text)) return nullptr;
  Py_ssize_t size = 0;
  const char* const utf8 = PyUnicode_AsUTF8AndSize(text, &size);
  if (!utf8) return nullptr;

  std::string& line = Self(object).line;
  std::string_view rest(utf8, size);
  for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    AppendShown(line, rest.substr(0, end));
    log::CLog(channels::script, levels::kScriptOutput, line.c_str());
    line.clear();
  }
  AppendShown(line, rest);
  return PyLong_FromSsize_t(PyUnicode_GET_LENGTH(text));
}

/// Each item as `write` takes it, as a text stream's `writelines` does.
PyObject* WriteLines(PyObject* object, PyObject* lines) {
  const Ref items(PyObject_GetIter(lines));
  if (!items) return nullptr;
  while (const Ref item{PyIter_Next(items.Get())}) {
    const Ref arguments(PyTuple_Pack(1, item.Get()));
    if (!arguments || !Ref(Write(object, arguments.Get()))) return nullptr;
  }
  if (PyErr_Occurred()) return nullptr;
  Py_RETURN_NONE;
}

/// A log has only whole lines, so a partial one keeps waiting.
PyObject* Flush(PyObject*, PyObject*) { Py_RETURN_NONE; }

PyObject* False(PyObject*, PyObject*) { Py_RETURN_FALSE; }
PyObject* True(PyObject*, PyObject*) { Py_RETURN_TRUE; }

/// The log has no descriptor, which is what io's own streams say when they have none.
PyObject* Fileno(PyObject*, PyObject*) {
  const Ref io(PyImport_ImportModule("io"));
  const Ref unsupported(io ? PyObject_GetAttrString(io.Get(), "UnsupportedOperation") : nullptr);
  if (unsupported) PyErr_SetString(unsupported.Get(), "fileno");
  return nullptr;
}

PyObject* GetSoftspace(PyObject* object, void*) { return PyLong_FromLong(Self(object).softspace); }

int SetSoftspace(PyObject* object, PyObject* value, void*) {
  if (value && PyLong_Check(value)) return PyArg_Parse(value, "i", &Self(object).softspace) ? 0 : -1;
  PyErr_SetString(PyExc_TypeError, "an int is required!");
  return -1;
}

/// What lines the writer logs: UTF-8, and a text that cannot be encoded is refused.
PyObject* GetEncoding(PyObject*, void*) { return PyUnicode_FromString("utf-8"); }
PyObject* GetErrors(PyObject*, void*) { return PyUnicode_FromString("strict"); }
/// The log stays open as long as the process.
PyObject* GetClosed(PyObject*, void*) { Py_RETURN_FALSE; }

PyMethodDef methods[] = {
    {"write", Write, METH_VARARGS, "write"},
    {"writelines", WriteLines, METH_O, "writelines"},
    {"flush", Flush, METH_VARARGS, "flush"},
    {"isatty", False, METH_NOARGS, "isatty"},
    {"readable", False, METH_NOARGS, "readable"},
    {"writable", True, METH_NOARGS, "writable"},
    {"seekable", False, METH_NOARGS, "seekable"},
    {"fileno", Fileno, METH_NOARGS, "fileno"},
    {},
};
PyGetSetDef attributes[] = {
    {"softspace", GetSoftspace, SetSoftspace, "softspace", nullptr},
    {"encoding", GetEncoding, nullptr, "encoding", nullptr},
    {"errors", GetErrors, nullptr, "errors", nullptr},
    {"closed", GetClosed, nullptr, "closed", nullptr},
    {},
};
char doc[] = "Halvo LogOutput";

PyType_Slot slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(New)},
    {Py_tp_dealloc, reinterpret_cast<void*>(Destroy)},
    {Py_tp_methods, methods},
    {Py_tp_getset, attributes},
    {Py_tp_doc, doc},
    {},
};

PyType_Spec spec = {"C_debug.logoutput", sizeof(LogOutput), 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, slots};

}  // namespace

binding::Ref MakeLogOutput() {
  const binding::Ref type(PyType_FromSpec(&spec));
  return binding::Ref(type ? PyObject_CallNoArgs(type.Get()) : nullptr);
}

void EndLogOutput(PyObject* stream) {
  if (!stream || Py_TYPE(stream)->tp_dealloc != Destroy) return;
  std::string& line = Self(stream).line;
  if (!line.empty()) log::CLog(channels::script, levels::kScriptOutput, line.c_str());
  line.clear();
}

}  // namespace halvo::python
