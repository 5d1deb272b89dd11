// C++ values to Python objects (boxing) and back (unboxing). The caller holds the interpreter lock.
//
// Boxing fails with an empty holder and an exception. Unboxing fails with an exception alone, so look at
// `PyErr_Occurred` afterwards; a view or a pointer that it gives lives as long as the object.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "binding/type.h"

namespace halvo::binding {
namespace details {

template <class T>
struct boxing_impl;
template <class T>
struct unboxing_impl;

}  // namespace details

template <class T>
Ref Box(const T& value) {
  return details::boxing_impl<T>::boxing(value);
}

template <class T>
T Unbox(PyObject* object) {
  return details::unboxing_impl<T>::unboxing(object);
}

/// The contents of a bytes object. It fails as unboxing does.
BINDING_API std::string_view BytesOf(PyObject* object);

inline Ref None() { return Ref::Borrow(Py_None); }

/// A list of the items, each as `box` makes it.
template <class Items, class BoxItem>
Ref BoxList(const Items& items, BoxItem box) {
  Ref list(PyList_New(static_cast<Py_ssize_t>(std::size(items))));
  if (!list) return {};
  Py_ssize_t position = 0;
  for (const auto& item : items) {
    Ref boxed = box(item);
    if (!boxed) return {};
    PyList_SET_ITEM(list.Get(), position++, boxed.Release());
  }
  return list;
}

namespace details {

// Boxing

template <>
struct boxing_impl<Ref> {
  static Ref boxing(const Ref& object) { return object; }
};

template <std::integral T>
struct boxing_impl<T> {
  static Ref boxing(T value) {
    if constexpr (std::same_as<T, bool>) {
      return Ref(PyBool_FromLong(value));
    } else if constexpr (std::signed_integral<T>) {
      return Ref(PyLong_FromLongLong(value));
    } else {
      return Ref(PyLong_FromUnsignedLongLong(value));
    }
  }
};

/// A str, from UTF-8.
template <>
struct boxing_impl<std::string> {
  static Ref boxing(const std::string& text) { return Ref(PyUnicode_FromStringAndSize(text.data(), std::ssize(text))); }
};

template <class T>
struct boxing_impl<std::optional<T>> {
  static Ref boxing(const std::optional<T>& value) { return value ? Box(*value) : None(); }
};

template <class T>
struct boxing_impl<std::vector<T>> {
  static Ref boxing(const std::vector<T>& items) { return BoxList(items, Box<T>); }
};

template <class... T>
struct boxing_impl<std::tuple<T...>> {
  static Ref boxing(const std::tuple<T...>& items) {
    Ref tuple(PyTuple_New(sizeof...(T)));
    Py_ssize_t position = 0;
    const auto put = [&](Ref item) { return item && PyTuple_SetItem(tuple.Get(), position++, item.Release()) == 0; };
    const auto put_all = [&](const T&... item) { return (put(Box(item)) && ...); };
    return tuple && std::apply(put_all, items) ? tuple : Ref();
  }
};

// Unboxing

/// The object itself, borrowed.
template <>
struct unboxing_impl<PyObject*> {
  static PyObject* unboxing(PyObject* object) { return object; }
};

/// The truth value of anything.
template <>
struct unboxing_impl<bool> {
  static bool unboxing(PyObject* object) { return PyObject_IsTrue(object) > 0; }
};

/// OverflowError outside the range.
template <>
struct BINDING_API unboxing_impl<std::int32_t> {
  static std::int32_t unboxing(PyObject* object);
};

/// The low 32 bits of any integer, as suits ids and flags.
template <>
struct unboxing_impl<std::uint32_t> {
  static std::uint32_t unboxing(PyObject* object) {
    return static_cast<std::uint32_t>(PyLong_AsUnsignedLongMask(object));
  }
};

/// OverflowError outside the range.
template <>
struct unboxing_impl<std::uint64_t> {
  static std::uint64_t unboxing(PyObject* object) { return PyLong_AsUnsignedLongLong(object); }
};

/// The UTF-8 of a str. Anything else raises TypeError, None too: a forgotten path must not become an empty one.
template <>
struct BINDING_API unboxing_impl<std::string_view> {
  static std::string_view unboxing(PyObject* object);
};

template <>
struct unboxing_impl<std::string> {
  static std::string unboxing(PyObject* object) { return std::string(Unbox<std::string_view>(object)); }
};

/// The same as a C string. A str with a NUL in it raises ValueError, as the interpreter's "s" format does: cut at the
/// NUL, it would be another text.
template <>
struct BINDING_API unboxing_impl<const char*> {
  static const char* unboxing(PyObject* object);
};

/// Nothing for None.
template <class T>
struct unboxing_impl<std::optional<T>> {
  static std::optional<T> unboxing(PyObject* object) {
    return object == Py_None ? std::nullopt : std::optional(Unbox<T>(object));
  }
};

/// An object of a class of binding/script_class.h; null for None.
template <std::derived_from<PyObject> T>
struct unboxing_impl<const T*> {
  static const T* unboxing(PyObject* object) {
    const T* const instance = T::Cast(object);
    if (!instance && object != Py_None) PyErr_BadArgument();
    return instance;
  }
};

}  // namespace details
}  // namespace halvo::binding
