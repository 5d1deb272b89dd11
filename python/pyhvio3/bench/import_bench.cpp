// Importing through the script importer against the interpreter's own path finder and zipimport, and against a finder
// that does the least, all in one interpreter: with 1,000 small compiled modules, and with the standard library.
#include <functional>
#include <stdexcept>

#include "benchkit/bench.h"
#include "binding/handles.h"
#include "pythonkit/interpreter.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::hvio3 {
namespace {

constexpr int kModuleCount = 1000;

/// Makes the modules in three forms, and the three ways to find them, each in a list of its own.
constexpr char kSetup[] = R"(
import hvio3, importlib, importlib.machinery, importlib.util, marshal, os, sys, sysconfig, warnings, zipfile, zipimport

# The modules and the limit are those whose instructions import_profile.py counts.
sys.path.insert(0, BENCH)
from import_profile import MemoryFinder, compiled as compiled_module
sys.path.remove(BENCH)

names = [f'bench_module_{i:04}' for i in range(COUNT)]
def compiled(i):
    return compiled_module(i, names[i])

loose = os.path.join(DIR, 'loose')
os.makedirs(loose)
archive = zipfile.ZipFile(os.path.join(DIR, 'modules.zip'), 'w', zipfile.ZIP_DEFLATED)
for folder in ('Documents/patch', 'launcher', 'update', 'script'):
    os.makedirs(os.path.join(DIR, folder), exist_ok=True)
writers = {name: hvio3.HpkWriter() for name in ('Documents/patch', 'launcher', 'update')}
for name, writer in writers.items():
    assert writer.open(os.path.join(DIR, name + '.hpk'), COUNT + len(CLEAN.split()))
for i, name in enumerate(names):
    data = compiled(i)
    open(os.path.join(loose, name + '.pyc'), 'wb').write(data)
    archive.writestr(name + '.pyc', data)
    assert writers['launcher'].add_file(name + '.pyc', data, 4, 0)
archive.close()

# The standard library's modules that import cleanly under a stock interpreter, less those that are in use already
# and those that the interpreter holds frozen.
stdlib = sysconfig.get_paths()['stdlib']
in_use = set(sys.modules)
def imports_cleanly(name):
    try:
        with warnings.catch_warnings():
            warnings.simplefilter('ignore')
            importlib.import_module(name)
        return True
    except Exception:  # Some need data files beside them, or fail after others in this embedded interpreter.
        return False

stdlib_names = [name for name in CLEAN.split()
                if name.split('.')[0] not in in_use and not importlib.machinery.FrozenImporter.find_spec(name)]
def forget_stdlib():
    for name in set(sys.modules) - in_use:
        del sys.modules[name]

stdlib_loose = os.path.join(DIR, 'stdlib')
stdlib_archive = zipfile.ZipFile(os.path.join(DIR, 'stdlib.zip'), 'w', zipfile.ZIP_DEFLATED)
for name in stdlib_names:
    stem = name.replace('.', '/')
    is_package = os.path.isdir(os.path.join(stdlib, stem))
    relative = stem + ('/__init__' if is_package else '')
    source = os.path.join(stdlib, relative + '.py')
    code = compile(open(source, 'rb').read(), source, 'exec', dont_inherit=True)
    data = importlib.util.MAGIC_NUMBER + b'\0' * 12 + marshal.dumps(code)
    os.makedirs(os.path.dirname(os.path.join(stdlib_loose, relative)), exist_ok=True)
    open(os.path.join(stdlib_loose, relative + '.pyc'), 'wb').write(data)
    stdlib_archive.writestr(relative + '.pyc', data)
    assert writers['launcher'].add_file(relative.replace('/', '\\') + '.pyc', data, 4, 0)
stdlib_archive.close()
for writer in writers.values():
    assert writer.flush()

# The launcher's four loaders, in its order.
hvio3.setup_filesystem([{'type': 'bench', 'loader': 'hpk', 'opener': 'os', 'root': os.path.join(DIR, root), 'depth': 0}
                        for root in ('Documents/patch', 'launcher', 'update')] +
                       [{'type': 'bench', 'loader': 'discrete', 'opener': 'os', 'root': os.path.join(DIR, 'script'),
                         'depth': 0}])
finder = hvio3.HvioImporter('bench:/')
limit = MemoryFinder({name: compiled(i) for i, name in enumerate(names)}, os.path.join(DIR, 'memory'))
ways = {'hpk': ([finder], []), 'loose': ([], [loose]), 'zip': ([], [os.path.join(DIR, 'modules.zip')]),
        'limit': ([limit], [])}
stdlib_ways = {'hpk': ([finder], []), 'loose': ([], [stdlib_loose]), 'zip': ([], [os.path.join(DIR, 'stdlib.zip')])}
stdlib_loaders = {'hpk': type(finder.find_spec('bench_module_0000').loader),
                  'loose': importlib.machinery.SourcelessFileLoader, 'zip': zipimport.zipimporter}
path_finders = [finder for finder in sys.meta_path if getattr(finder, '__name__', '') == 'PathFinder']
standard_path = list(sys.path)

def take_way(extra_finders, extra_path):
    sys.meta_path[:] = [f for f in sys.meta_path if not isinstance(f, (hvio3.HvioImporter, MemoryFinder))]
    sys.meta_path[sys.meta_path.index(path_finders[0]):0] = extra_finders
    sys.path[:] = extra_path + standard_path

def import_all(way):
    take_way(*ways[way])
    for name in names:
        sys.modules.pop(name, None)
    total = sum(importlib.import_module(name).twice() for name in names)
    assert total == COUNT * (COUNT - 1), way
    assert all(sys.modules[name].__file__.endswith(name + '.pyc') for name in names), way

def import_stdlib(way):
    take_way(*stdlib_ways[way])
    forget_stdlib()
    with warnings.catch_warnings():
        warnings.simplefilter('ignore')
        for name in stdlib_names:
            importlib.import_module(name)
    assert all(isinstance(sys.modules[name].__loader__, stdlib_loaders[way]) for name in stdlib_names), way

def settle():
    """Keeps the modules that import cleanly from their own form on every way, as the benchmark imports them."""
    global stdlib_names
    while True:
        cleanly = list(stdlib_names)
        for way in stdlib_ways:
            take_way(*stdlib_ways[way])
            forget_stdlib()
            cleanly = [name for name in cleanly if imports_cleanly(name) and
                       isinstance(sys.modules[name].__loader__, stdlib_loaders[way])]
        forget_stdlib()
        if cleanly == stdlib_names:
            return
        stdlib_names = cleanly

settle()
)";

void Require(bool condition) {
  if (!condition) throw std::runtime_error("the benchmark's work failed");
}

PyObject* Globals() { return PyModule_GetDict(PyImport_AddModule("__main__")); }

void Run(const std::string& statements) {
  const binding::Ref result(PyRun_String(statements.c_str(), Py_file_input, Globals(), Globals()));
  if (!result) PyErr_Print();
  Require(static_cast<bool>(result));
}

/// The modules in the three forms, once for the whole program.
const testkit::TempDir& Modules() {
  static const testkit::TempDir dir;
  static const bool is_made = [] {
    const std::string clean = testkit::OutputOf(testkit::Python({"-I", HALVO_BENCH_DIR "/clean_modules.py"}));
    pythonkit::StartInterpreter();
    Run("DIR, BENCH, COUNT, CLEAN = '" + dir.Path() + "', '" HALVO_BENCH_DIR "', " + std::to_string(kModuleCount) +
        ", '''" + clean + "'''" + kSetup);
    return true;
  }();
  Require(is_made);
  return dir;
}

std::function<void()> ImportAll(const char* function, const char* way) {
  return [=] { Run(std::string(function) + "('" + way + "')"); };
}

}  // namespace

HALVO_BENCHMARK(ImportCompiledModules) {
  Modules();
  for (const char* way : {"hpk", "loose", "zip", "limit"}) ImportAll("import_all", way)();

  const auto import_all = [](const char* way) { return ImportAll("import_all", way); };
  const auto [ours, loose] = benchkit::Race(import_all("hpk"), import_all("loose"));
  benchkit::Report("import 1,000 compiled modules from zstd hpk / path finder, loose", ours, loose,
                   benchkit::TimesAsFast(1.3));
  const auto [ours_again, zip] = benchkit::Race(import_all("hpk"), import_all("zip"));
  benchkit::Report("the same / zipimport, deflated zip", ours_again, zip, benchkit::TimesAsFast(2));
  const auto [ours_once_more, least] = benchkit::Race(import_all("hpk"), import_all("limit"));
  // Nothing of a module may be kept between imports, so that a script written into the folder is seen by the next one:
  // each import asks every loader four times, where the limit answers from a dictionary.
  benchkit::Report("import 1,000 compiled modules from zstd hpk / zstd from memory", ours_once_more, least,
                   benchkit::AtMost(1.45));
}

HALVO_BENCHMARK(ImportTheStandardLibrary) {
  Modules();
  for (const char* way : {"hpk", "loose", "zip"}) ImportAll("import_stdlib", way)();

  const auto [ours, zip] = benchkit::Race(ImportAll("import_stdlib", "hpk"), ImportAll("import_stdlib", "zip"));
  benchkit::Report("import the standard library from hpk / zipimport", ours, zip, benchkit::TimesAsFast(2));
  const auto [ours_again, loose] =
      benchkit::Race(ImportAll("import_stdlib", "hpk"), ImportAll("import_stdlib", "loose"));
  benchkit::Report("import the standard library from hpk / path finder, loose", ours_again, loose,
                   benchkit::TimesAsFast(1.3));
}

}  // namespace halvo::hvio3
