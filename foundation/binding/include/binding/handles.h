// Python's own header, and the holders of what it hands out. Include this in place of <Python.h>.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

namespace halvo::binding {

/// Owns one reference, or nothing. It is made, copied and destroyed with the interpreter lock held.
class Ref {
 public:
  Ref() = default;
  /// Takes over a new reference; null, as a failed call gives it, makes an empty holder.
  explicit Ref(PyObject* owned) : object_(owned) {}
  static Ref Borrow(PyObject* borrowed) { return Ref(Py_XNewRef(borrowed)); }

  Ref(const Ref& other) : object_(Py_XNewRef(other.object_)) {}
  Ref(Ref&& other) noexcept : object_(other.Release()) {}
  /// The old object is released last, since its destructor may run any script.
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() { Py_XDECREF(object_); }

  explicit operator bool() const { return object_ != nullptr; }
  PyObject* Get() const { return object_; }
  /// Hands the reference to the caller.
  [[nodiscard]] PyObject* Release() { return std::exchange(object_, nullptr); }

 private:
  PyObject* object_ = nullptr;
};

/// Holds the interpreter lock, on any thread, whether or not that thread has it already.
class InterpreterLock {
 public:
  InterpreterLock() : state_(PyGILState_Ensure()) {}
  InterpreterLock(const InterpreterLock&) = delete;
  InterpreterLock& operator=(const InterpreterLock&) = delete;
  ~InterpreterLock() { PyGILState_Release(state_); }

 private:
  PyGILState_STATE state_;
};

}  // namespace halvo::binding
