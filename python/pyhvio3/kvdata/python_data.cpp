/*
 * Presents live Python objects through the data tree interface. A node handle is the object's own
 * address under another pointer type, so moving between the two is only a cast. Scalar reads
 * convert with the interpreter's functions and pass through `Take`, which turns a raised exception
 * into a plain false. Containers hand out items bound to the same reader, and `PythonData`
 * supplies the root.
 */
#include "pyhvio3/python_data.h"

#include "binding/convert.h"
#include "hvio3/path.h"
#include "transcode/code_point.h"

namespace halvo::hvio3 {
namespace {

PyObject* ObjectOf(const void* node) { return static_cast<PyObject*>(const_cast<void*>(node)); }

template <class Node>
const Node* NodeOf(const void* object) {
  return static_cast<const Node*>(object);
}

/// Stores the result of a conversion, unless that raised: then its exception is dropped.
template <class T, class Converted>
bool Take(T& value, const Converted& converted) {
  // The error indicator decides, not the value: PyLong_AsLongLong gives -1 both for a failure and
  // for a real -1. The conversion has already run as the caller's argument, so an exception left
  // over from before the read would count as its failure too.
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  value = static_cast<T>(converted);
  return true;
}

/// A lone surrogate, which a str may hold, stays the unit that it is.
std::wstring UnitsOf(PyObject* text) {
  std::wstring units;
  for (Py_ssize_t i = 0, length = PyUnicode_GetLength(text); i < length; ++i) {
    wchar_t encoded[2];
    // `EncodeUtf16` gives the number of units written, one or two: U+0041 appends one unit,
    // U+1F600 appends the pair D83D DE00.
    units.append(encoded, transcode::EncodeUtf16(PyUnicode_ReadChar(text, i), encoded));
  }
  return units;
}

}  // namespace

VariantDataType PythonDataReader::GetType(const IVariantData* node) {
  PyObject* const object = ObjectOf(node);
  if (!object) return VariantDataType::kNone;
  // Python's bool is a subclass of int. The exact check lets True pass on to the next line, where
  // an ordinary int check would already have made it a number.
  if (PyFloat_CheckExact(object) || PyLong_CheckExact(object)) return VariantDataType::kNumber;
  if (PyBool_Check(object)) return VariantDataType::kBool;
  if (PyUnicode_CheckExact(object)) return VariantDataType::kString;
  if (PyDict_CheckExact(object)) return VariantDataType::kDict;
  if (PyList_CheckExact(object)) return VariantDataType::kList;
  return VariantDataType::kNone;
}

bool PythonDataReader::CheckBool(const IVariantData* node) { return PyBool_Check(ObjectOf(node)); }

bool PythonDataReader::ReadBool(const IVariantData* node, bool& value) {
  // An object whose truth test raises reads as false, and the read still counts as a success.
  if (!Take(value, binding::Unbox<bool>(ObjectOf(node)))) value = false;
  return true;
}

bool PythonDataReader::CheckNumber(const IVariantData* node) { return PyNumber_Check(ObjectOf(node)) != 0; }

bool PythonDataReader::ReadInt32(const IVariantData* node, std::int32_t& value) {
  return Take(value, binding::Unbox<std::int32_t>(ObjectOf(node)));
}

bool PythonDataReader::ReadUInt32(const IVariantData* node, std::uint32_t& value) {
  // The mask conversion wraps instead of raising: -1 gives 0xFFFFFFFF, and 2^32 + 5 gives 5.
  return Take(value, PyLong_AsUnsignedLongMask(ObjectOf(node)));
}

bool PythonDataReader::ReadInt64(const IVariantData* node, std::int64_t& value) {
  return Take(value, PyLong_AsLongLong(ObjectOf(node)));
}

bool PythonDataReader::ReadUInt64(const IVariantData* node, std::uint64_t& value) {
  return Take(value, PyLong_AsUnsignedLongLongMask(ObjectOf(node)));
}

bool PythonDataReader::ReadFloat(const IVariantData* node, float& value) {
  // An int is taken as well, so 3 reads as 3.0. The cast in `Take` then rounds the double to a
  // float.
  return Take(value, PyFloat_AsDouble(ObjectOf(node)));
}

bool PythonDataReader::ReadDouble(const IVariantData* node, double& value) {
  return Take(value, PyFloat_AsDouble(ObjectOf(node)));
}

bool PythonDataReader::CheckString(const IVariantData* node) { return PyUnicode_Check(ObjectOf(node)); }

bool PythonDataReader::ReadString(const IVariantData* node, std::wstring& utf16) {
  // A str is not sent through UTF-8, which has no form for a lone surrogate. Bytes take the longer
  // way, through the other overload.
  if (CheckString(node)) return Take(utf16, UnitsOf(ObjectOf(node)));
  std::string utf8;
  if (!ReadString(node, utf8)) return false;
  utf16 = ToUtf16(utf8.data(), utf8.size());
  return true;
}

bool PythonDataReader::ReadString(const IVariantData* node, std::string& utf8) {
  PyObject* const object = ObjectOf(node);
  return Take(utf8, CheckString(node) ? binding::Unbox<std::string_view>(object) : binding::BytesOf(object));
}

bool PythonDataReader::CheckList(const IVariantData* node) { return PyList_Check(ObjectOf(node)); }

bool PythonDataReader::ReadList(const IVariantData* node, ListData& list) {
  if (!CheckList(node)) return false;
  list = {NodeOf<IListData>(node), this};
  return true;
}

std::uint64_t PythonDataReader::GetListSize(const IListData* list) { return PyList_GET_SIZE(ObjectOf(list)); }

bool PythonDataReader::GetListItem(const IListData* list, VariantData& item, std::uint64_t index) {
  // PyList_GET_ITEM checks no bounds, so this test must come first. On an empty list it refuses
  // every index.
  if (index >= GetListSize(list)) return false;
  item = {NodeOf<IVariantData>(PyList_GET_ITEM(ObjectOf(list), index)), this};
  return true;
}

bool PythonDataReader::CheckDict(const IVariantData* node) { return PyDict_Check(ObjectOf(node)); }

bool PythonDataReader::ReadDict(const IVariantData* node, DictData& dict) {
  if (!CheckDict(node)) return false;
  dict = {NodeOf<IDictData>(node), this};
  return true;
}

bool PythonDataReader::GetDictItem(const IDictData* dict, VariantData& item, const char* name) {
  // The lookup gives a borrowed reference and swallows its own errors, so a missing key and a
  // failed comparison both end as false.
  PyObject* const found = PyDict_GetItemString(ObjectOf(dict), name);
  if (!found) return false;
  item = {NodeOf<IVariantData>(found), this};
  return true;
}

// The handle points at this holder's own `reader_`, not at that of a copy. An empty holder gives a
// null node, which `GetType` reports as `kNone`.
VariantData PythonData::GetRoot() { return {NodeOf<IVariantData>(object_.Get()), &reader_}; }

}  // namespace halvo::hvio3
