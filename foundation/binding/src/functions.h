#pragma once

#include "binding/type.h"

namespace halvo::binding {

/// A built-in function object. `module_name` may be null.
Ref MakeFunction(const char* name, FastFunction function, const char* doc, PyObject* owner, PyObject* module_name);
Ref MakeFunction(const char* name, KeywordFunction function, const char* doc, PyObject* owner, PyObject* module_name);

}  // namespace halvo::binding
