#include "functions.h"

#include <map>
#include <string_view>
#include <tuple>

namespace halvo::binding {
namespace {

/// A function object points at its definition, and may outlive static destruction. So definitions are kept for good,
/// each once however often its module is made.
PyMethodDef* Keep(const PyMethodDef& definition) {
  static auto& kept = *new std::map<std::tuple<PyCFunction, std::string_view, const char*>, PyMethodDef>;
  return &kept.try_emplace({definition.ml_meth, definition.ml_name, definition.ml_doc}, definition).first->second;
}

}  // namespace

Ref MakeFunction(const char* name, FastFunction function, const char* doc, PyObject* owner, PyObject* module_name) {
  PyMethodDef* const definition = Keep({name, _PyCFunction_CAST(function), METH_FASTCALL | METH_KEYWORDS, doc});
  return Ref(PyCFunction_NewEx(definition, owner, module_name));
}

Ref MakeFunction(const char* name, KeywordFunction function, const char* doc, PyObject* owner, PyObject* module_name) {
  PyMethodDef* const definition = Keep({name, _PyCFunction_CAST(function), METH_VARARGS | METH_KEYWORDS, doc});
  return Ref(PyCFunction_NewEx(definition, owner, module_name));
}

}  // namespace halvo::binding
