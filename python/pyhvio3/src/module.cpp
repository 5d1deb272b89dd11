/*
 * Builds the Python extension module: thin wrappers turn Python arguments into calls on the file
 * system, the package manager and the importer, and box what comes back. PyInit_hvio3 registers
 * the package codecs, then CreateModule makes the module and adds first the functions, then the
 * types. The wrappers keep no state of their own; devices and packages live behind GetFileDevice
 * and PackageManager::Instance, so later calls see what earlier ones set up. Package paths, loader
 * roots and the app, document and work directories pass through ScriptPath before a script gets
 * them.
 */
#include "pyhvio3/module.h"

#include <memory>
#include <optional>
#include <vector>

#include "archives/reader.h"
#include "archives/writer.h"
#include "binding/calls.h"
#include "file_object.h"
#include "hvfilesystem/file_system.h"
#include "hvio3/data_convert.h"
#include "hvio3/file_system.h"
#include "hvio3/file_system_entries.h"
#include "hvio3/hvfs_file_device.h"
#include "hvio3/package_manager.h"
#include "module_name.h"
#include "pyhvio3/importer.h"
#include "pyhvio3/path_argument.h"
#include "pyhvio3/python_data.h"
#include "pyhvio3/watcher.h"
#include "script_paths.h"

namespace halvo::hvio3 {
namespace {

using binding::kFunction;
using binding::Ref;

using Flag = std::optional<bool>;
using Names = std::vector<std::string>;

// The finder belongs to sys.meta_path, so Borrow takes a reference of its own for the caller; a
// failure comes as null with the exception set. Without a prefix, null goes down and "script:/" is
// used. If a finder is already installed, that one is returned and the prefix given here has no
// effect.
Ref PyInitPythonImporter(std::optional<const char*> prefix) {
  return Ref::Borrow(InitPythonImporter(prefix.value_or(nullptr)));
}

// Packages

bool PyLoadPackage(const std::string& name) { return PackageManager::Instance()->LoadPackage(name); }

bool PyIsPackageLoaded(const std::string& name) { return PackageManager::Instance()->IsPackageLoaded(name); }

std::string PyGetPackagePath(const std::string& name) {
  const PackageConfig* const package = PackageManager::Instance()->GetPackageConfig(name);
  return package ? ScriptPath(package->path) : "";
}

// Devices

void PySetupFileSystem(PyObject* config) {
  // None leaves the file system as it is. Anything else that is not a list, even a tuple, raises
  // TypeError.
  if (config == Py_None) return;
  if (!PyList_Check(config)) {
    PyErr_BadArgument();
    return;
  }
  // Reading a number may run a script's __index__. The copy keeps the entries alive, whatever that does to the list.
  const Ref entries(PyList_GetSlice(config, 0, PyList_GET_SIZE(config)));
  if (!entries) return;
  // Declared after the copied list, and so destroyed before it: the bare pointer it is given stays
  // valid for its whole life.
  PythonData data(entries.Get());
  SetupFileSystem(ValueOr<ListData>(data.GetRoot()), nullptr);
}

// Describes one loader with the keys that the configuration uses, such as "loader": "discrete" and
// "depth": 0. "type" repeats the name the script asked with, and "opener" is left out when the
// loader has none. The steps are chained with &&, so the first failure stops the rest and gives an
// empty Ref, not a half-filled dict.
Ref DescribeLoader(const std::string& device_name, const filesystem::HVFileLoader& loader) {
  const Ref entry(PyDict_New());
  // The dict takes its own reference to the value, so the boxed one may be dropped on return. The
  // lambda uses the dict unchecked; the chain below tests it before the first call.
  const auto put = [&](const char* key, const auto& value) {
    const Ref boxed = binding::Box(value);
    return boxed && PyDict_SetItemString(entry.Get(), key, boxed.Get()) == 0;
  };
  const bool is_complete = entry && put("type", device_name) &&
                           put("loader", std::string(loader.IsHpkLoader() ? "hpk" : "discrete")) &&
                           (!loader.Opener() || put("opener", loader.Opener()->Tag())) &&
                           put("root", ScriptPath(loader.Root())) && put("depth", loader.Depth());
  return is_complete ? entry : Ref();
}

Ref PyGetFileSystemConfig(const std::string& device_name) {
  // The cast gives null for a missing device and for a device of another kind alike, and both
  // become None. A device whose file system has no loaders gives an empty list instead.
  const auto* const device = dynamic_cast<HvfsFileDevice*>(GetFileDevice(device_name, /*fallback=*/true));
  if (!device) return binding::None();

  // Gathered first, because making the list may start a collection, whose finalisers may remove the device.
  const filesystem::HVFileSystem& file_system = *device->GetFileSystem();
  // Shared ownership keeps each loader alive even if its device goes while the list is made; after
  // the loop neither the device nor its file system is touched. Empty slots are skipped, so there
  // may be fewer entries than LoaderCount says.
  std::vector<std::shared_ptr<filesystem::HVFileLoader>> loaders;
  for (std::uint64_t i = 0; i < file_system.LoaderCount(); ++i) {
    if (auto loader = file_system.GetLoader(i)) loaders.push_back(std::move(loader));
  }
  return binding::BoxList(loaders, [&](const auto& loader) { return DescribeLoader(device_name, *loader); });
}

// Files and directories

template <std::string (*get_directory)()>
std::string PyGetDirectory() {
  return ScriptPath(get_directory());
}

// Has the interpreter's own signature for a function with keywords and is registered without
// kFunction, because it hands the arguments on untouched. Parsing, defaults and errors thus stay
// in PyHvFileIO::__init__. A call without keywords may bring null there, which PyObject_Call
// accepts.
PyObject* PyOpen(PyObject*, PyObject* arguments, PyObject* keywords) {
  binding::Type* const type = PyHvFileIO::Class();
  return type ? PyObject_Call(type->AsObject(), arguments, keywords) : nullptr;
}

// An omitted flag arrives as an empty optional, so the defaults are set here and must agree with
// the signature in the docstring: list_dir(p, True) recurses and lists both files and directories.
Names PyListDir(PathArgument path, Flag recursive, Flag include_files, Flag include_dirs) {
  return ListDir(path.text, recursive.value_or(false), include_files.value_or(true), include_dirs.value_or(true));
}

// Files come first, whereas os.walk gives directories before files.
std::tuple<Names, Names> PyWalkDir(PathArgument path, Flag recursive) {
  Names files, directories;
  WalkDir(path.text, &files, &directories, recursive.value_or(false));
  // The two lists are only parts of the returned tuple, so without the moves they would be copied.
  return {std::move(files), std::move(directories)};
}

// The module

constexpr char kSetupFileSystemDoc[] = R"(setup_filesystem(config)
根据配置初始化文件系统，配置的格式与 halvo_package.json 相同，例如：

[
  {"type": "res", "loader": "discrete", "opener": "os", "root": "%WORK_DIR%\\res", "depth": 0},
  {"type": "script", "loader": "discrete", "opener": "os", "root": "%WORK_DIR%\\script", "depth": 0},
  {"type": "executable", "os": "win64", "root": "%WORK_DIR%\\bin"}
]

root 中可以使用的变量：
  %WORK_DIR%: 程序启动时的当前目录
  %APP_DIR%: 程序所在的目录
  %DOC_DIR%: 系统默认的文档目录

Args:
  config (list): 文件系统配置
)";

void AddSetupFunctions(binding::Module& module) {
  module.AddMethod("init_python_importer", kFunction<PyInitPythonImporter>,
                   "init_python_importer(prefix=\"script:/\")\n"
                   "初始化脚本导入，相当于 sys.meta_path.append(HvioImporter(prefix))。多次调用只会添加一个实例。\n\n"
                   "Args:\n  prefix (str): 脚本路径的前缀\n\nReturns:\n  HvioImporter\n");
  module.AddMethod("load_package", kFunction<PyLoadPackage>,
                   "load_package(package_name)\n加载指定的包。\n\n"
                   "Args:\n  package_name (str): 包名\n\nReturns:\n  bool: 是否成功\n");
  module.AddMethod(
      "is_package_loaded", kFunction<PyIsPackageLoaded>,
      "is_package_loaded(package_name)\n判断指定的包是否存在。包被直接加载或作为依赖加载之后才为 True。\n\n"
      "Args:\n  package_name (str): 包名\n\nReturns:\n  bool\n");
  module.AddMethod("get_package_path", kFunction<PyGetPackagePath>,
                   "get_package_path(package_name)\n获取包的路径。\n\n"
                   "Args:\n  package_name (str): 包名\n\nReturns:\n  str: 没有该包时为空字符串\n");
  module.AddMethod("setup_filesystem", kFunction<PySetupFileSystem>, kSetupFileSystemDoc);
  module.AddMethod("reset_filesystem", kFunction<ResetFileSystem>,
                   "reset_filesystem()\n重置文件系统，清除所有已有的配置。\n");
  module.AddMethod("get_filesystem_config", kFunction<PyGetFileSystemConfig>,
                   "get_filesystem_config(device_name)\n获取由 setup_filesystem 配置的文件系统的加载器。\n\n"
                   "Args:\n  device_name (str): 设备名\n\nReturns:\n  list: 设备未配置时为 None\n");
}

void AddFileFunctions(binding::Module& module) {
  module.AddMethod("get_app_dir", kFunction<PyGetDirectory<GetAppDir>>,
                   "get_app_dir()\n获取程序所在的目录。\n\nReturns:\n  str\n");
  module.AddMethod("get_doc_dir", kFunction<PyGetDirectory<GetDocDir>>,
                   "get_doc_dir()\n获取用户的文档目录。\n\nReturns:\n  str\n");
  module.AddMethod("get_work_dir", kFunction<PyGetDirectory<GetWorkDir>>,
                   "get_work_dir()\n获取工作目录。\n\nReturns:\n  str\n");
  module.AddMethod("get_real_path", (kFunction<OnPath<std::string, RealScriptPath>>),
                   "get_real_path(path)\n获取文件的真实路径。\n\nArgs:\n  path (str): 文件路径\n\nReturns:\n  str\n");
  module.AddMethod(
      "open", PyOpen,
      "open(filename, mode=\"rb\", buffering=0)\n打开文件，类似内置的 open，但使用引擎的文件系统。\n\n"
      "Args:\n  filename (str): 文件路径\n  mode (str): 只有 \"rb\" 和 \"wb\" 会打开文件，省略时为 \"rb\"\n"
      "  buffering (int): 不使用，仅为兼容而保留\n\nReturns:\n  HvFileIO\n");
  module.AddMethod("exists", kFunction<OnPath<bool, Exists>>,
                   "exists(filename)\n判断文件或目录是否存在。\n\nArgs:\n  filename (str): 路径\n\nReturns:\n  bool\n");
  module.AddMethod("remove", kFunction<OnPath<bool, Remove>>,
                   "remove(filename)\n删除文件。\n\nArgs:\n  filename (str): 文件路径\n\nReturns:\n  bool: 是否成功\n");
  module.AddMethod("remove_all", kFunction<OnPath<bool, RemoveAll>>,
                   "remove_all(filename)\n删除文件或目录。\n\n"
                   "Args:\n  filename (str): 路径\n\nReturns:\n  bool: 是否成功\n");
  module.AddMethod("create_dir", kFunction<OnPath<bool, CreateDir>>,
                   "create_dir(path)\n创建目录及所有缺少的上级目录。\n\n"
                   "Args:\n  path (str): 目录的绝对路径\n\nReturns:\n  bool: 是否成功\n");
  module.AddMethod("is_dir", kFunction<OnPath<bool, IsDir>>,
                   "is_dir(path)\n判断目标是否为目录。\n\nArgs:\n  path (str): 路径\n\nReturns:\n  bool\n");
  module.AddMethod("list_dir", kFunction<PyListDir>,
                   "list_dir(path, recursive=False, include_files=True, include_dirs=True)\n"
                   "列出目录的内容。参数只能按位置传入。\n\n"
                   "Args:\n  path (str): 目录路径\n  recursive (bool): 是否递归\n"
                   "  include_files (bool): 是否包含文件\n  include_dirs (bool): 是否包含目录\n\n"
                   "Returns:\n  list: str 的列表\n");
  module.AddMethod("walk_dir", kFunction<PyWalkDir>,
                   "walk_dir(path, recursive=False)\n列出目录的文件和子目录。参数只能按位置传入。\n\n"
                   "Args:\n  path (str): 目录路径\n  recursive (bool): 是否递归\n\n"
                   "Returns:\n  tuple(files, dirs): 两个 str 的列表\n");
}

Ref CreateModule() {
  binding::Module* const module = binding::Module::Create(kModuleName, nullptr, nullptr);
  // Takes over the new reference before anything can fail, so that each early return below also
  // frees the half-built module.
  Ref owner(module);
  if (!module) return {};

  AddSetupFunctions(*module);
  AddFileFunctions(*module);
  // These are the functions that make the types, not the types themselves; each is called only
  // when its turn comes in the loop. PyHvioLoader is not among them, so scripts meet a loader
  // through the specs that the finder creates.
  for (const auto type : {PyFileSystemWatcher::Class, PyHvioImporter::Class, PyHvFileIO::Class, PyHpkIndex::Class,
                          PyHpkReader::Class, PyHpkWriter::Class}) {
    // The results of the AddMethod calls above are not looked at, so an exception they left is
    // caught here, in the first round, before a type is made.
    if (PyErr_Occurred() || !module->AddType(type())) return {};
  }
  return owner;
}

}  // namespace
}  // namespace halvo::hvio3

// The interpreter finds this function by name, PyInit_ followed by the module's name, so renaming
// it would break the import.
PyObject* PyInit_hvio3() {
  // A virtual file system would do it, but a script that only packs or unpacks never makes one.
  halvo::filesystem::RegisterPackageCodecs();
  // Release hands the reference over to the interpreter. An empty Ref becomes null, which makes
  // the import fail with the exception that is set.
  return halvo::hvio3::CreateModule().Release();
}
