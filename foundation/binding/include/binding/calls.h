// Makes C++ functions callable from Python:
//
//     module->AddMethod("exists", kFunction<Exists>, doc);
//     type->AddMethod("close", kMethod<&PyHpkReader::Close>, doc);
//     type->AddProperty("optimize", kAccessor<&Importer::GetOptimize>, kAccessor<&Importer::SetOptimize>, doc);
//
// All of them follow the same rules:
// - Only positional arguments are read. A missing one is None; surplus ones and keywords are ignored.
// - Arguments are unboxed in order (binding/convert.h), and the first that fails ends the call.
// - A function fails by leaving an exception set, whatever it returns. Otherwise its result is boxed; void gives None.
// - A C++ exception becomes MemoryError or RuntimeError.
#pragma once

#include <exception>
#include <functional>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>

#include "binding/convert.h"

namespace halvo::binding {
namespace details {

using Arguments = std::span<PyObject* const>;

inline constexpr char kInvalidSelf[] = "Invalid self!";
inline constexpr char kInvalidSelfObject[] = "Invalid self object!";

template <class Function>
struct Signature;

template <class Result, class... Parameters>
struct Signature<Result (*)(Parameters...)> {
  using Values = std::tuple<std::remove_cvref_t<Parameters>...>;
};

template <class Result, class T, class... Parameters>
struct Signature<Result (T::*)(Parameters...)> : Signature<Result (*)(Parameters...)> {
  using Class = T;
};

template <class Result, class T, class... Parameters>
struct Signature<Result (T::*)(Parameters...) const> : Signature<Result (T::*)(Parameters...)> {};

template <class... T>
bool UnboxAll(Arguments arguments, std::tuple<T...>& values) {
  std::size_t position = 0;
  [[maybe_unused]] const auto unbox_next = [&]<class Value>(Value& value) {
    value = Unbox<Value>(position < arguments.size() ? arguments[position++] : Py_None);
    return !PyErr_Occurred();
  };
  return std::apply([&](T&... value) { return (unbox_next(value) && ...); }, values);
}

/// `self` is the object of a member function, and nothing for a free one.
template <auto function, class... Self>
PyObject* Call(Arguments arguments, Self*... self) try {
  typename Signature<decltype(function)>::Values values;
  if (!UnboxAll(arguments, values)) return nullptr;

  const auto call = [&](auto&... value) { return std::invoke(function, self..., value...); };
  if constexpr (std::is_void_v<decltype(std::apply(call, values))>) {
    std::apply(call, values);
    return PyErr_Occurred() ? nullptr : None().Release();
  } else {
    const auto result = std::apply(call, values);
    return PyErr_Occurred() ? nullptr : Box(result).Release();
  }
} catch (const std::bad_alloc&) {
  return PyErr_NoMemory();
} catch (const std::exception& error) {
  return PyErr_Format(PyExc_RuntimeError, "%s", error.what());
}

/// The first argument as the object of `member`; otherwise null, with the complaint raised.
template <auto member>
auto* SelfOf(Arguments arguments, const char* complaint) {
  auto* const self = Signature<decltype(member)>::Class::Cast(arguments.empty() ? nullptr : arguments.front());
  if (!self) ObjectDisposedError::Raise(complaint);
  return self;
}

template <auto function>
PyObject* CallFunction(PyObject*, PyObject* const* first, Py_ssize_t count, PyObject*) {
  return Call<function>(Arguments(first, count));
}

template <auto member, const char* complaint>
PyObject* CallMember(PyObject*, PyObject* const* first, Py_ssize_t count, PyObject*) {
  const Arguments arguments(first, count);
  auto* const self = SelfOf<member>(arguments, complaint);
  return self ? Call<member>(arguments.subspan(1), self) : nullptr;
}

template <auto member>
PyObject* CallKeywordMember(PyObject*, PyObject* arguments, PyObject* keywords) {
  const Py_ssize_t count = PyTuple_GET_SIZE(arguments);
  auto* const self = SelfOf<member>(Arguments(PySequence_Fast_ITEMS(arguments), count), kInvalidSelf);
  const Ref others(self ? PyTuple_GetSlice(arguments, 1, count) : nullptr);
  PyObject* const both[] = {others.Get(), keywords};
  return others ? Call<member>(both, self) : nullptr;
}

}  // namespace details

template <auto function>
inline constexpr FastFunction kFunction = details::CallFunction<function>;

// Members of a class of binding/script_class.h. Any other object as `self` raises `ObjectDisposedError`.

template <auto member>
inline constexpr FastFunction kMethod = details::CallMember<member, details::kInvalidSelf>;

/// The getter or the setter of a property.
template <auto member>
inline constexpr FastFunction kAccessor = details::CallMember<member, details::kInvalidSelfObject>;

/// A member that parses its own arguments: it takes their tuple and the dictionary of keywords, which may be null.
template <auto member>
inline constexpr KeywordFunction kKeywordMethod = details::CallKeywordMember<member>;

}  // namespace halvo::binding
