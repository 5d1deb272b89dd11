// C++ classes whose objects are Python objects. All but `Class()` needs the interpreter lock.
#pragma once

#include <cstdlib>
#include <new>

#include "binding/type.h"

namespace halvo::binding {

/// The base of such a class T, which has no virtual functions and a default constructor that does not throw. T adds
///
///     static Type* Class();                     // A LazyType over MakeType, in a source file: one in the process.
///     static void InitializeClass(Type* type);  // Adds the methods and properties.
///
/// Calling the type raises RuntimeError, unless T adds a method "__init__" or hides the hook of that name.
template <class T>
class PyScriptClass : public PyObject {
 public:
  PyScriptClass(const PyScriptClass&) = delete;
  PyScriptClass& operator=(const PyScriptClass&) = delete;

  /// A default-constructed object; empty with an exception set when there can be none.
  static Ref New() {
    Type* const type = T::Class();
    return Ref(type ? type->tp_new(type, nullptr, nullptr) : nullptr);
  }

  /// Null for null, and for an object that is neither of this class nor of a Python class derived from it.
  static T* Cast(PyObject* object) {
    Type* const type = T::Class();
    return type && type->IsInstance(object) ? static_cast<T*>(object) : nullptr;
  }

 protected:
  PyScriptClass() : PyObject{} {}
  ~PyScriptClass() = default;

  static Type* MakeType(const char* name) {
    Type* const type = TypeNew(name, sizeof(T), nullptr);
    if (!type) return nullptr;
    type->tp_alloc = __alloc__;
    type->tp_new = __new__;
    type->tp_init = T::__init__;
    type->tp_dealloc = __dealloc__;
    type->tp_free = std::free;
    if (PyType_Ready(type) != 0) return nullptr;

    T::InitializeClass(type);
    type->tp_flags |= Py_TPFLAGS_IMMUTABLETYPE;  // Or a script could replace __new__, and so skip the constructor.
    return PyErr_Occurred() ? nullptr : type;
  }

  static int __init__(PyObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_RuntimeError, "This class cannot be instantiated from Python");
    return -1;
  }

 private:
  static PyObject* __alloc__(PyTypeObject* type, Py_ssize_t) {
    auto* const memory = static_cast<PyObject*>(std::malloc(sizeof(T)));
    return memory ? PyObject_Init(memory, type) : PyErr_NoMemory();
  }

  /// The constructor runs here because a Python subclass brings an allocator of its own, but cannot get round this
  /// hook.
  static PyObject* __new__(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* const memory = type->tp_alloc(type, 0);
    if (!memory) return nullptr;
    const PyObject header = *memory;
    PyObject* const object = new (memory) T;
    *object = header;
    return object;
  }

  static void __dealloc__(PyObject* object) {
    PyTypeObject* const type = Py_TYPE(object);
    static_cast<T*>(object)->~T();
    type->tp_free(object);
    Py_DECREF(type);
  }
};

/// Specialised for each value that has a box: `Box` is the class that derives from `PyBoxedValue` of it.
template <class Value>
struct BoxClass;

/// A Python object that holds one C++ value. Calling its type gives a default one.
template <class Value>
class PyBoxedValue : public PyScriptClass<typename BoxClass<Value>::Box> {
  using Box = typename BoxClass<Value>::Box;

 public:
  static Type* Class() { return Box::Class(); }

  /// A new box, to whose value this one is assigned.
  static Ref Boxing(const Value& value) {
    Ref box = Box::New();
    if (box) *Unboxing(box.Get()) = value;
    return box;
  }

  /// The value inside a box. Any other object gives null and raises TypeError.
  static Value* Unboxing(PyObject* object) {
    if (PyBoxedValue* const box = Box::Cast(object)) return &box->value_;
    if (Type* const type = Class()) BadCastException(object, type);
    return nullptr;
  }

  static int __init__(PyObject*, PyObject*, PyObject*) { return 0; }

 protected:
  Value value_;
};

/// How other native modules ask for the type of a value's box, and get values into and out of it.
template <class Value>
using TypeTraits = PyBoxedValue<Value>;

}  // namespace halvo::binding
