// Python types and modules, built one method at a time. Nothing here imports a module or looks up a codec, so all of it
// works in an interpreter that has only finished its core phase.
//
// The caller holds the interpreter lock, and a call fails with null or false and an exception set. Names and doc texts
// are not copied: they are literals.
#pragma once

#include <atomic>
#include <cstddef>

#include "binding/export.h"
#include "binding/handles.h"

namespace halvo::binding {

// The two forms of a native function; binding/calls.h makes them from C++ functions. `owner` is the module or the type.
// A method finds its object in the first argument and checks it itself, since the interpreter passes whatever it got.

/// Registered with METH_FASTCALL | METH_KEYWORDS.
using FastFunction = PyObject* (*)(PyObject* owner, PyObject* const* arguments, Py_ssize_t count, PyObject* names);
/// Registered with METH_VARARGS | METH_KEYWORDS.
using KeywordFunction = PyObject* (*)(PyObject* owner, PyObject* arguments, PyObject* keywords);

/// A view of a heap type. Members can be added once it is ready; one such as "__init__" takes over its slot.
struct BINDING_API Type : PyTypeObject {
  PyObject* AsObject() { return &ob_base.ob_base; }
  /// Whether the object, which may be null, is of this type or of a subtype.
  bool IsInstance(PyObject* object) { return object && PyObject_TypeCheck(object, this); }

  bool AddMethod(const char* name, FastFunction method, const char* doc);
  bool AddMethod(const char* name, KeywordFunction method, const char* doc);
  /// Read-only when `setter` is null.
  bool AddProperty(const char* name, FastFunction getter, FastFunction setter, const char* doc);

  /// Sets "__module__", unless the type has one.
  bool SetDefaultModule(const char* name);
};

/// A new type that Python classes may derive from. Set its hooks, then call `PyType_Ready`. `base` may be null.
BINDING_API Type* TypeNew(const char* name, std::size_t instance_size, Type* base);

/// A type that is made on first use and never freed. `Get` takes the interpreter lock itself, on any thread. It gives
/// null, with an exception set, when the type cannot be made; the next call tries again.
///
/// A function-local static would not do: a thread could wait at its guard with the lock that its maker is waiting for.
class BINDING_API LazyType {
 public:
  constexpr explicit LazyType(Type* (*make)()) : make_(make) {}

  Type* Get() {
    Type* const type = type_.load(std::memory_order_acquire);
    return type ? type : Make();
  }

 private:
  Type* Make();

  Type* (*make_)();
  std::atomic<Type*> type_ = nullptr;
};

/// A view of a module object.
struct BINDING_API Module : PyObject {
  /// A new reference to a module without state, fit to be an extension's. `methods` and `doc` may be null.
  static Module* Create(const char* name, PyMethodDef* methods, const char* doc);

  bool AddMethod(const char* name, FastFunction function, const char* doc);
  bool AddMethod(const char* name, KeywordFunction function, const char* doc);
  /// Adds the type under its own name. Null, as a type that could not be made, fails.
  bool AddType(Type* type);
};

/// What a method or a property raises for an object that is not of its class. It derives from RuntimeError.
struct BINDING_API ObjectDisposedError {
  static Type* Class();
  static void Raise(const char* message);
};

/// Raises the TypeError that says that an object, which may be null, is no instance of a type.
BINDING_API void BadCastException(PyObject* object, Type* type);

}  // namespace halvo::binding
