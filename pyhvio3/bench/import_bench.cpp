// Importing through the script importer against the interpreter's own path finder and zipimport, all in one
// interpreter, with the same 1,000 small compiled modules.
#include <stdexcept>

#include "benchkit/bench.h"
#include "binding/handles.h"
#include "pythonkit/interpreter.h"
#include "testkit/files.h"

namespace halvo::hvio3 {
namespace {

constexpr int kModuleCount = 1000;

/// Makes the modules in three forms, and the three ways to find them, each in a list of its own.
constexpr char kSetup[] = R"(
import hvio3, importlib, importlib.util, marshal, os, sys, zipfile

names = [f'bench_module_{i:04}' for i in range(COUNT)]
def compiled(i):
    code = compile(f'value = {i}\ndef twice():\n    return 2 * value\n', f'{names[i]}.py', 'exec')
    return importlib.util.MAGIC_NUMBER + b'\0' * 12 + marshal.dumps(code)

loose = os.path.join(DIR, 'loose')
os.makedirs(loose)
archive = zipfile.ZipFile(os.path.join(DIR, 'modules.zip'), 'w', zipfile.ZIP_DEFLATED)
for folder in ('Documents/patch', 'launcher', 'update', 'script'):
    os.makedirs(os.path.join(DIR, folder), exist_ok=True)
writers = {name: hvio3.HpkWriter() for name in ('Documents/patch', 'launcher', 'update')}
for name, writer in writers.items():
    assert writer.open(os.path.join(DIR, name + '.hpk'), COUNT)
for i, name in enumerate(names):
    data = compiled(i)
    open(os.path.join(loose, name + '.pyc'), 'wb').write(data)
    archive.writestr(name + '.pyc', data)
    assert writers['launcher'].add_file(name + '.pyc', data, 4, 0)
archive.close()
for writer in writers.values():
    assert writer.flush()

# The launcher's four loaders, in its order.
hvio3.setup_filesystem([{'type': 'bench', 'loader': 'hpk', 'opener': 'os', 'root': os.path.join(DIR, root), 'depth': 0}
                        for root in ('Documents/patch', 'launcher', 'update')] +
                       [{'type': 'bench', 'loader': 'discrete', 'opener': 'os', 'root': os.path.join(DIR, 'script'),
                         'depth': 0}])
finder = hvio3.HvioImporter('bench:/')
ways = {'hpk': ([finder], []), 'loose': ([], [loose]), 'zip': ([], [os.path.join(DIR, 'modules.zip')])}
path_finders = [finder for finder in sys.meta_path if getattr(finder, '__name__', '') == 'PathFinder']
standard_path = list(sys.path)

def import_all(way):
    extra_finders, extra_path = ways[way]
    sys.meta_path[:] = [f for f in sys.meta_path if not isinstance(f, hvio3.HvioImporter)]
    sys.meta_path[sys.meta_path.index(path_finders[0]):0] = extra_finders
    sys.path[:] = extra_path + standard_path
    for name in names:
        sys.modules.pop(name, None)
    total = sum(importlib.import_module(name).twice() for name in names)
    assert total == COUNT * (COUNT - 1), way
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

HALVO_BENCHMARK(ImportCompiledModules) {
  const testkit::TempDir dir;
  pythonkit::StartInterpreter();
  Run("DIR, COUNT = '" + dir.Path() + "', " + std::to_string(kModuleCount) + kSetup);
  for (const char* way : {"hpk", "loose", "zip"}) Run(std::string("import_all('") + way + "')");

  const auto import_all = [](const char* way) { return [way] { Run(std::string("import_all('") + way + "')"); }; };
  const auto [ours, loose] = benchkit::Race(import_all("hpk"), import_all("loose"));
  benchkit::Report("import 1,000 compiled modules from zstd hpk / path finder, loose", ours, loose,
                   benchkit::TimesAsFast(1.3));
  const auto [ours_again, zip] = benchkit::Race(import_all("hpk"), import_all("zip"));
  benchkit::Report("the same / zipimport, deflated zip", ours_again, zip, benchkit::TimesAsFast(2));
}

}  // namespace
}  // namespace halvo::hvio3
