#include "binding/convert.h"

#include <utility>

namespace halvo::binding {

std::string_view BytesOf(PyObject* object) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  return PyBytes_AsStringAndSize(object, &data, &size) == 0 ? std::string_view(data, size) : std::string_view();
}

std::int32_t details::unboxing_impl<std::int32_t>::unboxing(PyObject* object) {
  const long value = PyLong_AsLong(object);
  if (!std::in_range<std::int32_t>(value)) PyErr_SetString(PyExc_OverflowError, "int does not fit 32 bits");
  return static_cast<std::int32_t>(value);
}

std::string_view details::unboxing_impl<std::string_view>::unboxing(PyObject* object) {
  if (!PyUnicode_Check(object)) {
    PyErr_Format(PyExc_TypeError, "expected str, not %s", Py_TYPE(object)->tp_name);
    return {};
  }
  Py_ssize_t size = 0;
  const char* const text = PyUnicode_AsUTF8AndSize(object, &size);
  return text ? std::string_view(text, size) : std::string_view();
}

const char* details::unboxing_impl<const char*>::unboxing(PyObject* object) {
  const std::string_view text = Unbox<std::string_view>(object);
  if (text.find('\0') == std::string_view::npos) return text.data();
  PyErr_SetString(PyExc_ValueError, "embedded null character");
  return nullptr;
}

}  // namespace halvo::binding
