#include "modules/log_output.h"

#include <cstring>
#include <memory>
#include <string>

#include "hvlogbase/log.h"
#include "utils/log_channels.h"

namespace halvo::python {
namespace {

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

PyObject* Write(PyObject* object, PyObject* arguments) {
  const char* text;
  if (!PyArg_ParseTuple(arguments, "s", &text)) return nullptr;
  std::string& line = Self(object).line;
  for (const char* end; (end = std::strchr(text, '\n')); text = end + 1) {
    log::CLog(channels::script, levels::kScriptOutput, line.append(text, end).c_str());
    line.clear();
  }
  line += text;
  Py_RETURN_NONE;
}

/// A log has only whole lines, so a partial one keeps waiting.
PyObject* Flush(PyObject*, PyObject*) { Py_RETURN_NONE; }

PyObject* GetSoftspace(PyObject* object, void*) { return PyLong_FromLong(Self(object).softspace); }

int SetSoftspace(PyObject* object, PyObject* value, void*) {
  if (value && PyLong_Check(value)) return PyArg_Parse(value, "i", &Self(object).softspace) ? 0 : -1;
  PyErr_SetString(PyExc_TypeError, "an int is required!");
  return -1;
}

PyMethodDef methods[] = {{"write", Write, METH_VARARGS, "write"}, {"flush", Flush, METH_VARARGS, "flush"}, {}};
PyGetSetDef attributes[] = {{"softspace", GetSoftspace, SetSoftspace, "softspace", nullptr}, {}};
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

}  // namespace halvo::python
