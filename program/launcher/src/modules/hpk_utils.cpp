#include <cstring>
#include <memory>
#include <string_view>

#include "hpk/cipher.h"
#include "hpk/codec.h"
#include "modules/modules.h"

namespace halvo::python {
namespace {

/// Zero-filled memory of a size that a script chose. Null, with MemoryError set, when there is not that much.
auto Allocate(std::size_t size) {
  std::unique_ptr<char, decltype(&PyMem_Free)> buffer(static_cast<char*>(PyMem_Calloc(1, size)), PyMem_Free);
  if (!buffer) PyErr_NoMemory();
  return buffer;
}

/// The argument "data", and how much of it the script wants used.
struct Input {
  const char* data;
  Py_ssize_t available;
  unsigned size;

  /// Sets ValueError otherwise.
  bool IsWhole() const {
    if (size <= available) return true;
    PyErr_SetString(PyExc_ValueError, "size is larger than the data");
    return false;
  }
};

PyObject* AsBytes(std::string_view output) { return PyBytes_FromStringAndSize(output.data(), std::ssize(output)); }

/// Up to the first zero byte.
PyObject* AsText(std::string_view output) {
  output = output.substr(0, output.find('\0'));
  return PyUnicode_DecodeUTF8(output.data(), std::ssize(output), nullptr);
}

PyObject* WithName(PyObject*, PyObject*) { Py_RETURN_FALSE; }

/// The output has to fit into the input's size, so data that does not shrink gives None.
PyObject* Compress(PyObject*, PyObject* arguments) {
  Input in;
  int type;
  if (!PyArg_ParseTuple(arguments, "s#iI", &in.data, &in.available, &type, &in.size) || !in.IsWhole()) return nullptr;
  std::size_t size = in.size;
  const auto output = Allocate(size);
  if (!output) return nullptr;
  if (!HalvoCompress(static_cast<HalvoCompressType>(type), in.data, in.size, output.get(), &size)) Py_RETURN_NONE;
  return AsBytes({output.get(), size});
}

PyObject* Decompress(PyObject*, PyObject* arguments) {
  Input in;
  int type;
  unsigned size;
  if (!PyArg_ParseTuple(arguments, "s#iII", &in.data, &in.available, &type, &in.size, &size)) return nullptr;
  if (!in.IsWhole()) return nullptr;
  const auto output = Allocate(size);
  if (!output) return nullptr;
  if (!HalvoDecompress(static_cast<HalvoDecompressType>(type), in.data, in.size, output.get(), size)) Py_RETURN_NONE;
  return AsText({output.get(), size});
}

template <decltype(&Encrypt) kCipher, PyObject* (*kMakeResult)(std::string_view)>
PyObject* ApplyCipher(PyObject*, PyObject* arguments) {
  Input in;
  const char* key_text;
  int type;
  if (!PyArg_ParseTuple(arguments, "s#siI", &in.data, &in.available, &key_text, &type, &in.size)) return nullptr;
  if (!in.IsWhole()) return nullptr;
  HpkKey key;
  if (std::strlen(key_text) < sizeof key) return Raise(PyExc_ValueError, "the key needs 16 bytes");
  std::memcpy(key, key_text, sizeof key);

  // A type that would wrap around to a known one, "no cipher" perhaps, is unknown.
  const auto cipher = static_cast<HalvoEncryptType>(type);
  if (cipher != static_cast<std::uint16_t>(type)) Py_RETURN_NONE;
  const auto buffer = Allocate(in.size);
  if (!buffer) return nullptr;
  std::memcpy(buffer.get(), in.data, in.size);
  if (!kCipher(cipher, buffer.get(), in.size, key)) Py_RETURN_NONE;
  return kMakeResult({buffer.get(), in.size});
}

constexpr char kBlankDoc[] = "\n";

PyMethodDef functions[] = {
    {"with_name", WithName, METH_NOARGS, kBlankDoc},
    {"compress", Compress, METH_VARARGS, kBlankDoc},
    {"decompress", Decompress, METH_VARARGS, kBlankDoc},
    {"encrypt", ApplyCipher<Encrypt, AsBytes>, METH_VARARGS, kBlankDoc},
    {"decrypt", ApplyCipher<Decrypt, AsText>, METH_VARARGS, kBlankDoc},
    {},
};

}  // namespace

void InitHpkUtilsModule() { AddBuiltInModule("hvhpkutils", functions, kBlankDoc); }

}  // namespace halvo::python
