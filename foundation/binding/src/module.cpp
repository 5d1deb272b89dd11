#include <map>
#include <string_view>

#include "binding/type.h"
#include "functions.h"

namespace halvo::binding {
namespace {

template <class Function>
bool AddFunction(Module* module, const char* name, Function function, const char* doc) {
  const Ref module_name(PyModule_GetNameObject(module));
  const Ref object = module_name ? MakeFunction(name, function, doc, module, module_name.Get()) : Ref();
  return object && PyModule_AddObjectRef(module, name, object.Get()) == 0;
}

}  // namespace

Module* Module::Create(const char* name, PyMethodDef* methods, const char* doc) {
  // The interpreter writes into a definition, and holds on to it until it is finalised.
  static auto& definitions = *new std::map<std::string_view, PyModuleDef>;
  const PyModuleDef definition = {
      .m_base = PyModuleDef_HEAD_INIT,
      .m_name = name,
      .m_doc = doc,
      .m_size = -1,
      .m_methods = methods,
      .m_slots = nullptr,
      .m_traverse = nullptr,
      .m_clear = nullptr,
      .m_free = nullptr,
  };
  return static_cast<Module*>(PyModule_Create(&definitions.try_emplace(name, definition).first->second));
}

bool Module::AddMethod(const char* name, FastFunction function, const char* doc) {
  return AddFunction(this, name, function, doc);
}

bool Module::AddMethod(const char* name, KeywordFunction function, const char* doc) {
  return AddFunction(this, name, function, doc);
}

bool Module::AddType(Type* type) {
  return type && type->SetDefaultModule(PyModule_GetName(this)) &&
         PyModule_AddObjectRef(this, type->tp_name, type->AsObject()) == 0;
}

}  // namespace halvo::binding
