#include "pyhvio3/importer.h"

// Needs Python's own header, above.
#include <marshal.h>

#include <algorithm>
#include <cstdint>

#include "binding/calls.h"
#include "hvio3/file_stream.h"
#include "hvio3/file_system.h"
#include "hvio3/hvfs_file_device.h"
#include "hvio3/path.h"
#include "module_name.h"
#include "script_paths.h"

namespace halvo::hvio3 {

using binding::kMethod;
using binding::Ref;

namespace {

constexpr std::string_view kSourceExtension = ".py";

/// The magic number, the flags, and the source's time and size or its hash.
constexpr std::size_t kCompiledHeaderSize = 16;

/// Where the header gives the interpreter that wrote the file.
constexpr std::size_t kMagicSize = 4;

/// Another version's code objects have another layout, which this interpreter would read as its own until it
/// crashes. A file without code after its header fails all the same, as the end of data.
bool IsOurs(std::string_view compiled) {
  if (compiled.size() <= kCompiledHeaderSize) return true;
  const auto ours = static_cast<std::uint32_t>(PyImport_GetMagicNumber());  // Its bytes in little-endian order.
  for (std::size_t i = 0; i < kMagicSize; ++i) {
    if (static_cast<std::uint8_t>(compiled[i]) != (ours >> (8 * i) & 0xFF)) return false;
  }
  return true;
}

Ref Unmarshal(std::string_view compiled) {
  compiled.remove_prefix(std::min(kCompiledHeaderSize, compiled.size()));
  return Ref(PyMarshal_ReadObjectFromString(compiled.data(), std::ssize(compiled)));
}

/// ImportError, as the interpreter's own loaders raise it for a compiled file of another version.
Ref RefuseForeign(const std::string& module, const std::string& file, std::string_view compiled) {
  const Ref magic(PyBytes_FromStringAndSize(compiled.data(), kMagicSize));
  const Ref name = binding::Box(module);
  const Ref path = binding::Box(file);
  if (!magic || !name || !path) return {};
  const Ref message(
      PyUnicode_FromFormat("bad magic number in %R: %R: the file was compiled by another version of Python than %d.%d",
                           name.Get(), magic.Get(), PY_MAJOR_VERSION, PY_MINOR_VERSION));
  if (message) PyErr_SetImportError(message.Get(), name.Get(), path.Get());
  return {};
}

/// The interpreter's own reading of source bytes: by their coding line, else as UTF-8.
Ref DecodeSource(const std::string& source) {
  const Ref bytes(PyBytes_FromStringAndSize(source.data(), std::ssize(source)));
  PyObject* const bootstrap = PyImport_AddModule("_frozen_importlib_external");
  return Ref(bytes && bootstrap ? PyObject_CallMethod(bootstrap, "decode_source", "O", bytes.Get()) : nullptr);
}

}  // namespace

binding::Type* PyHvioLoader::Class() {
  static constinit binding::LazyType type([] { return MakeType("HvioLoader"); });
  return type.Get();
}

void PyHvioLoader::InitializeClass(binding::Type* type) {
  type->SetDefaultModule(kModuleName);
  type->AddMethod("get_code", kMethod<&PyHvioLoader::GetCode>, "get_code(self)\nGet code object\n\n");
  type->AddMethod("get_source", kMethod<&PyHvioLoader::GetSource>, "get_source(self)\nGet source code \n\n");
  type->AddMethod("create_module", kMethod<&PyHvioLoader::CreateModule>,
                  "create_module(self, spec)\nCreates an module\n\n");
  type->AddMethod("exec_module", kMethod<&PyHvioLoader::ExecModule>,
                  "exec_module(self, module)\nInitialize an module\n\n");
  type->AddMethod("get_filename", kMethod<&PyHvioLoader::GetFilename>,
                  "get_filename(self, fullname)\nThe module's __file__\n\n");
  type->AddMethod("is_package", kMethod<&PyHvioLoader::IsPackage>,
                  "is_package(self, fullname)\nWhether the module is a package\n\n");
  type->AddMethod("get_data", kMethod<&PyHvioLoader::GetData>,
                  "get_data(self, path)\nThe bytes of a file beside the module, read through its device\n\n");
}

Ref PyHvioLoader::CreateModule(PyObject*) { return binding::None(); }

void PyHvioLoader::ExecModule(PyObject* module) {
  PyObject* const globals = PyModule_GetDict(module);
  if (!globals) return;
  std::optional<std::string> file_name;
  const Ref code = ReadCode(file_name);
  if (!code) return;

  if (PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) != 0) return;
  const Ref file = binding::Box(FileName(file_name));
  if (!file || PyDict_SetItemString(globals, "__file__", file.Get()) != 0) return;
  Py_XDECREF(PyEval_EvalCode(code.Get(), globals, globals));
}

Ref PyHvioLoader::GetCode() {
  std::optional<std::string> file_name;
  return ReadCode(file_name);
}

// The file that `find_spec` found in the device's file system is opened there at once, with the real path that the
// device would report for it. Without that, or when another kind of device has taken the name since, the device path
// goes to the device.
bool PyHvioLoader::Read(std::string& contents, std::optional<std::string>& file_name) const {
  auto* const device = virtual_path_
                           ? dynamic_cast<HvfsFileDevice*>(GetFileDevice(SplitDevice(path_).first, /*fallback=*/true))
                           : nullptr;
  if (!device) return FileStream::ReadAllText(path_, contents);

  const auto [file, real_path] = device->GetFileSystem()->OpenWithRealPath(*virtual_path_, /*stream=*/true);
  if (!file) return false;
  std::string read(file->Size(), '\0');
  if (file->Read(read.data(), read.size()) != read.size()) return false;
  contents = std::move(read);
  file_name = ScriptPath(real_path);
  return true;
}

Ref PyHvioLoader::ReadCode(std::optional<std::string>& file_name) {
  std::string contents;
  if (!Read(contents, file_name)) {
    return Ref(PyErr_Format(PyExc_OSError, "Failed to read file: %s", path_.c_str()));
  }
  const bool is_source = MatchFileExtension(path_, kSourceExtension, /*ignore_case=*/true);
  if (!is_source && !IsOurs(contents)) return RefuseForeign(name_, path_, contents);
  Ref code = is_source ? Compile(contents, FileName(file_name)) : Unmarshal(contents);
  if (code && !PyCode_Check(code.Get())) return Ref(PyErr_Format(PyExc_ImportError, "code error"));
  return code;
}

const std::string& PyHvioLoader::FileName(std::optional<std::string>& file_name) const {
  if (!file_name) file_name = GetFilename();
  return *file_name;
}

Ref PyHvioLoader::Compile(const std::string& source, const std::string& file_name) {
  // The compiler takes a C string, so it would run whatever comes before a NUL as the whole module.
  if (source.find('\0') != std::string::npos) {
    return Ref(PyErr_Format(PyExc_SyntaxError, "source code string cannot contain null bytes"));
  }
  return Ref(Py_CompileStringExFlags(source.c_str(), file_name.c_str(), Py_file_input, &flags_, optimize_));
}

Ref PyHvioLoader::GetSource() {
  std::string source;
  if (!FileStream::ReadAllText(ReplaceFileExtension(path_, kSourceExtension), source)) return binding::None();
  return DecodeSource(source);
}

std::string PyHvioLoader::GetFilename() const { return RealScriptPath(path_); }

std::optional<std::string> PyHvioLoader::DevicePathOf(std::string_view path) const {
  const auto [device, within] = SplitDevice(path_);
  if (SplitDevice(path).first == device && !device.empty()) return std::string(path);

  // The real path ends in the module's path within the device, in the host's form; what comes before is the real
  // place of the device's root.
  const std::string_view relative = within.substr(std::min(within.find_first_not_of("/\\"), within.size()));
  const std::string module_in_host_form = ScriptPath(std::string("\\").append(relative)).substr(1);
  const std::string real = GetFilename();
  if (relative.empty() || !real.ends_with(module_in_host_form)) return std::nullopt;
  const std::string device_root = path_.substr(0, path_.size() - relative.size());
  const std::string_view root = std::string_view(real).substr(0, real.size() - module_in_host_form.size());
  if (!root.empty() && path.starts_with(root)) return device_root + std::string(path.substr(root.size()));

  // For a module at the root of a package, "<game>/launcher.hpk::init.py", os.path gives the game's folder as the
  // directory of `__file__`: a path joined onto it names a file of the package, not a real file beside it.
  const std::size_t folder_end = real.rfind('/');
  if (relative.find_first_of("/\\") != std::string_view::npos || folder_end == std::string::npos) return std::nullopt;
  const std::string_view folder = std::string_view(real).substr(0, folder_end + 1);
  if (!path.starts_with(folder)) return std::nullopt;
  return device_root + std::string(path.substr(folder.size()));
}

Ref PyHvioLoader::GetData(PyObject* path) {
  const Ref text(PyOS_FSPath(path));
  if (!text) return {};
  const std::string_view name = binding::Unbox<std::string_view>(text.Get());
  if (PyErr_Occurred()) return {};
  if (name.find('\0') != std::string_view::npos) return Ref(PyErr_Format(PyExc_ValueError, "embedded null byte"));

  const std::optional<std::string> device_path = DevicePathOf(name);
  std::string contents;
  if (!device_path || !FileStream::ReadAllText(*device_path, contents)) {
    return Ref(
        PyErr_Format(PyExc_FileNotFoundError, "No such file in the module's packages or folder: '%U'", text.Get()));
  }
  return Ref(PyBytes_FromStringAndSize(contents.data(), std::ssize(contents)));
}

}  // namespace halvo::hvio3
