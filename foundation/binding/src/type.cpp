#include "binding/type.h"

#include "functions.h"

namespace halvo::binding {
namespace {

/// Through the attribute, not the dictionary, so that a special name reaches its slot.
bool AddMember(Type& type, const char* name, const Ref& member) {
  return member && PyObject_SetAttrString(type.AsObject(), name, member.Get()) == 0;
}

/// The interpreter's own method descriptors would refuse a foreign object with their TypeError before the method saw
/// it.
template <class Function>
bool AddInstanceMethod(Type& type, const char* name, Function method, const char* doc) {
  const Ref function = MakeFunction(name, method, doc, type.AsObject(), nullptr);
  return function && AddMember(type, name, Ref(PyInstanceMethod_New(function.Get())));
}

}  // namespace

bool Type::AddMethod(const char* name, FastFunction method, const char* doc) {
  return AddInstanceMethod(*this, name, method, doc);
}

bool Type::AddMethod(const char* name, KeywordFunction method, const char* doc) {
  return AddInstanceMethod(*this, name, method, doc);
}

bool Type::AddProperty(const char* name, FastFunction getter, FastFunction setter, const char* doc) {
  const Ref get = MakeFunction(name, getter, doc, AsObject(), nullptr);
  const Ref set = setter ? MakeFunction(name, setter, doc, AsObject(), nullptr) : Ref::Borrow(Py_None);
  if (!get || !set) return false;
  auto* const property = reinterpret_cast<PyObject*>(&PyProperty_Type);
  return AddMember(*this, name, Ref(PyObject_CallFunction(property, "OOOs", get.Get(), set.Get(), Py_None, doc)));
}

bool Type::SetDefaultModule(const char* name) {
  if (PyDict_GetItemString(tp_dict, "__module__")) return true;
  const Ref text(PyUnicode_FromString(name));
  if (!text || PyDict_SetItemString(tp_dict, "__module__", text.Get()) != 0) return false;
  PyType_Modified(this);
  return true;
}

Type* TypeNew(const char* name, std::size_t instance_size, Type* base) {
  const Ref text(PyUnicode_FromString(name));
  auto* const heap_type = reinterpret_cast<PyHeapTypeObject*>(text ? PyType_GenericAlloc(&PyType_Type, 0) : nullptr);
  if (!heap_type) return nullptr;
  heap_type->ht_name = Py_NewRef(text.Get());
  heap_type->ht_qualname = Py_NewRef(text.Get());

  PyTypeObject& type = heap_type->ht_type;
  type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HEAPTYPE | Py_TPFLAGS_BASETYPE;
  type.tp_name = name;
  type.tp_basicsize = static_cast<Py_ssize_t>(instance_size);
  type.tp_base = base ? base : &PyBaseObject_Type;
  Py_INCREF(type.tp_base);
  return static_cast<Type*>(&type);
}

Type* LazyType::Make() {
  const InterpreterLock lock;
  if (!type_) {
    Type* const made = make_();
    if (!type_) type_ = made;  // A collection on the way may have let another thread finish first.
  }
  return type_;
}

Type* ObjectDisposedError::Class() {
  static constinit LazyType type([] {
    return reinterpret_cast<Type*>(PyErr_NewException("binding.ObjectDisposedError", PyExc_RuntimeError, nullptr));
  });
  return type.Get();
}

void ObjectDisposedError::Raise(const char* message) {
  if (Type* const type = Class()) PyErr_SetString(type->AsObject(), message);
}

void BadCastException(PyObject* object, Type* type) {
  PyErr_Format(PyExc_TypeError, "expected %s, not %s", type->tp_name, Py_TYPE(object ? object : Py_None)->tp_name);
}

}  // namespace halvo::binding
