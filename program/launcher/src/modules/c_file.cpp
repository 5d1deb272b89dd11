#include "game/bound_interfaces.h"
#include "modules/buffer_cipher.h"
#include "modules/modules.h"

namespace halvo::python {
namespace {

using binding::Ref;

PyObject* FindFile(PyObject*, PyObject* arguments) {
  const char *name, *obsolete;
  if (!PyArg_ParseTuple(arguments, "ss", &name, &obsolete)) return nullptr;
  game::IFileSystem* const scripts = game::bound.script_file_system;
  return PyLong_FromLong(scripts && scripts->HasFile(name, obsolete));
}

PyObject* GetFile(PyObject*, PyObject* arguments) {
  const char *name, *obsolete;
  if (!PyArg_ParseTuple(arguments, "ss", &name, &obsolete)) return nullptr;
  game::IFileSystem* const scripts = game::bound.script_file_system;
  game::IFile* const file = scripts ? scripts->Open(name, obsolete, /*stream=*/false) : nullptr;
  if (!file) return Raise(PyExc_NameError, "get file failed");

  PyObject* const text = PyUnicode_DecodeUTF8(file->GetBuffer(), static_cast<Py_ssize_t>(file->GetSize()), nullptr);
  file->Release();
  return text;
}

bool RunAsModule(PyObject* module, PyObject* code, PyObject* path) {
  const Ref globals = Ref::Borrow(PyModule_GetDict(module));
  const auto set = [&](const char* key, PyObject* value) {
    return PyDict_SetItemString(globals.Get(), key, value) == 0;
  };

  if (!PyDict_GetItemString(globals.Get(), "__builtins__") && !set("__builtins__", PyEval_GetBuiltins())) return false;
  if (path != Py_None && !set("__path__", path)) return false;
  if (!set("__file__", reinterpret_cast<PyCodeObject*>(code)->co_filename)) PyErr_Clear();
  return static_cast<bool>(Ref(PyEval_EvalCode(code, globals.Get(), globals.Get())));
}

/// Leaves the pending exception as it is.
void RemoveModule(const char* name) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyObject* const modules = PyImport_GetModuleDict();
  if (PyDict_GetItemString(modules, name) && PyDict_DelItemString(modules, name) != 0) {
    _Py_FatalErrorFunc("remove_module", "import:  deleting existing key insys.modules failed");
  }
  PyErr_Restore(type, value, traceback);
}

PyObject* NewModule(PyObject*, PyObject* arguments) {
  const char* name;
  PyObject *code, *path = Py_None;
  if (!PyArg_ParseTuple(arguments, "sO!|O", &name, &PyCode_Type, &code, &path)) return nullptr;
  // The code of a closure would read cells that it does not have.
  if (PyCode_GetNumFree(reinterpret_cast<PyCodeObject*>(code)) > 0) {
    return Raise(PyExc_TypeError, "a module's code may not have free variables");
  }
  PyObject* const module = PyImport_AddModule(name);
  if (!module) return nullptr;
  if (!RunAsModule(module, code, path)) {
    RemoveModule(name);
    return nullptr;
  }

  // The code may have put another object in the module's place.
  if (PyObject* const entry = PyDict_GetItemString(PyImport_GetModuleDict(), name)) return Py_NewRef(entry);
  return PyErr_Format(PyExc_ImportError, "Loaded module %.200s not found in sys.modules", name);
}

PyObject* Encrypt(PyObject*, PyObject* arguments) {
  const char* data;
  Py_ssize_t size;
  if (!PyArg_ParseTuple(arguments, "s#", &data, &size)) return nullptr;
  if (std::cmp_greater(size, kMaxPlainSize)) return Raise(PyExc_OverflowError, "the buffer is too long for a frame");
  const std::string frame = EncryptBuffer({data, data + size});
  return PyBytes_FromStringAndSize(frame.data(), std::ssize(frame));
}

PyObject* Decrypt(PyObject*, PyObject* arguments) {
  const char* data;
  Py_ssize_t size;
  if (!PyArg_ParseTuple(arguments, "s#", &data, &size)) return nullptr;
  std::optional<std::string> plain = DecryptBuffer({data, data + size});
  if (!plain) return Raise(PyExc_NameError, "buffer length is error");
  PyObject* const text = PyUnicode_DecodeUTF8(plain->data(), std::ssize(*plain), nullptr);
  Wipe(plain->data(), plain->size());
  return text;
}

constexpr char kFindFileDoc[] = R"(find_file(fullname, path)
Tells whether the scripts' packages or folder hold a file.

Args:
    fullname (str): the file's name
    path (str): obsolete

Returns:
    int: 1 or 0)";

constexpr char kGetFileDoc[] = R"(get_file(fullname, path)
Reads a file from the scripts' packages or folder.

Args:
    fullname (str): the file's name
    path (str): obsolete

Returns:
    str: the contents, decoded as UTF-8)";

constexpr char kNewModuleDoc[] = R"(new_module(name, co, path)
Runs compiled code as a module.

Args:
    name (str): the module's name
    co (code): what to run
    path (object): the module's __path__; optional

Returns:
    object: the entry of sys.modules)";

constexpr char kEncryptDoc[] = R"(encrypt_buffer(buf, buf_len)
Encrypts a buffer.

Args:
    buf (str or bytes): the contents
    buf_len (int): not passed; the size travels with buf

Returns:
    bytes: the encrypted contents)";

constexpr char kDecryptDoc[] = R"(decrypt_buffer(buf, buf_len)
Decrypts what encrypt_buffer made.

Args:
    buf (bytes): the encrypted contents
    buf_len (int): not passed; the size travels with buf

Returns:
    str: the contents, decoded as UTF-8)";

PyMethodDef functions[] = {
    {"find_file", FindFile, METH_VARARGS, kFindFileDoc},    {"get_file", GetFile, METH_VARARGS, kGetFileDoc},
    {"new_module", NewModule, METH_VARARGS, kNewModuleDoc}, {"encrypt_buffer", Encrypt, METH_VARARGS, kEncryptDoc},
    {"decrypt_buffer", Decrypt, METH_VARARGS, kDecryptDoc}, {},
};

}  // namespace

void InitCFileModule() { AddBuiltInModule("C_file", functions); }

}  // namespace halvo::python
