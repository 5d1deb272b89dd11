/*
 * Puts dict and list handles of a data tree into Python objects with a `get` method each. A lookup
 * turns the item found into a Python value, and a nested dict or list becomes a box of its own, so
 * a script walks down a tree one `get` at a time. The dict picks the result's type from the item
 * itself, while the list goes by the Python type that the caller names.
 */
#include "pyhvio3/data_boxes.h"

#include "binding/calls.h"
#include "hvio3/data_convert.h"
#include "module_name.h"

namespace halvo::hvio3 {

using binding::kMethod;
using binding::Ref;
using binding::TypeTraits;

binding::Type* PyDictData::Class() {
  static constinit binding::LazyType type([] { return MakeType("DictData"); });
  return type.Get();
}

void PyDictData::InitializeClass(binding::Type* type) {
  type->SetDefaultModule(kModuleName);
  type->AddMethod("get", kMethod<&PyDictData::Get>, "get()\n");
}

Ref PyDictData::Get(const char* key, PyObject*) const {
  const VariantData item = value_.GetVariantItem(key);
  switch (item.GetType()) {
    case VariantDataType::kBool: return binding::Box(ValueOr<bool>(item));
    // Numbers are read as signed 32-bit integers, so a fractional value in the data never reaches
    // the script as a float.
    case VariantDataType::kNumber: return binding::Box(ValueOr<std::int32_t>(item));
    case VariantDataType::kString: return binding::Box(ValueOr<std::string>(item));
    case VariantDataType::kDict: return TypeTraits<DictData>::Boxing(ValueOr<DictData>(item));
    case VariantDataType::kList: return TypeTraits<ListData>::Boxing(ValueOr<ListData>(item));
    case VariantDataType::kNone: break;
  }
  return binding::None();
}

binding::Type* PyListData::Class() {
  static constinit binding::LazyType type([] { return MakeType("ListData"); });
  return type.Get();
}

void PyListData::InitializeClass(binding::Type* type) {
  type->SetDefaultModule(kModuleName);
  type->AddMethod("get", kMethod<&PyListData::Get>, "get()\n");
}

Ref PyListData::Get(std::uint64_t index, PyObject* kind) const {
  const VariantData item = value_.GetVariantItem(index);
  const void* const asked = kind;
  // The kinds are compared by address: `int` itself matches, but a subclass of it, or a value such
  // as 0, falls through to the TypeError.
  if (asked == &PyLong_Type) return binding::Box(ValueOr<std::int32_t>(item));
  if (asked == &PyUnicode_Type) return Ref(PyUnicode_FromString(ValueOr<std::string>(item).c_str()));
  if (asked == &PyBool_Type) return binding::Box(ValueOr<bool>(item));
  if (asked == &PyDict_Type) return TypeTraits<DictData>::Boxing(ValueOr<DictData>(item));
  if (asked == &PyList_Type) return TypeTraits<ListData>::Boxing(ValueOr<ListData>(item));
  return Ref(PyErr_Format(PyExc_TypeError, "kind must be int, str, bool, dict or list"));
}

}  // namespace halvo::hvio3
