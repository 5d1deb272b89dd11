// Handles of any data tree as Python objects, for native modules to hand to scripts: see `binding::TypeTraits`.
//
// A box owns nothing. Whoever boxes a handle keeps its tree alive for as long as scripts can reach the box. Everything
// here runs on a thread that holds the interpreter lock, and fails with a Python exception set.
#pragma once

#include <cstdint>

#include "binding/script_class.h"
#include "hvio3/data.h"
#include "pyhvio3/export.h"

namespace halvo::hvio3 {
class PyDictData;
class PyListData;
}  // namespace halvo::hvio3

template <>
struct halvo::binding::BoxClass<halvo::hvio3::DictData> {
  using Box = hvio3::PyDictData;
};

template <>
struct halvo::binding::BoxClass<halvo::hvio3::ListData> {
  using Box = hvio3::PyListData;
};

namespace halvo::hvio3 {

// In both, a value that cannot be read as its kind gives 0, "", False or an empty box. Numbers are 32-bit integers.

/// The Python type "DictData".
class PYHVIO3_API PyDictData : public binding::PyBoxedValue<DictData> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

  /// The item as its own kind, with a dict or a list in a new box; None when there is none. `kind` is not used.
  binding::Ref Get(const char* key, PyObject* kind) const;
};

/// The Python type "ListData".
class PYHVIO3_API PyListData : public binding::PyBoxedValue<ListData> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

  /// The item as `kind`, which is one of the types int, str, bool, dict and list; any other raises TypeError.
  binding::Ref Get(std::uint64_t index, PyObject* kind) const;
  std::uint64_t Size() const { return value_.Size(); }
};

}  // namespace halvo::hvio3
