#pragma once

#include <string_view>

#include "binding/convert.h"

namespace halvo::hvio3 {

/// A path from a script. One with a NUL in it raises ValueError, as the interpreter's own file functions do: the calls
/// below would end it at the NUL, and so act on another file, such as the folder that holds it.
struct PathArgument {
  std::string_view text;
};

/// An operation of the file functions on a path from a script.
template <class Result, Result (*operation)(std::string_view)>
Result OnPath(PathArgument path) {
  return operation(path.text);
}

}  // namespace halvo::hvio3

template <>
struct halvo::binding::details::unboxing_impl<halvo::hvio3::PathArgument> {
  static hvio3::PathArgument unboxing(PyObject* object) {
    const std::string_view text = Unbox<std::string_view>(object);
    if (text.find('\0') != std::string_view::npos) PyErr_SetString(PyExc_ValueError, "embedded null byte");
    return {text};
  }
};
