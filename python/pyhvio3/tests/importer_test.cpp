/*
 * Tests the import hook: HvioImporter finds modules on a device and its loader reads, compiles and
 * runs them. The fixture puts a device over the test's directory, so a test writes loose files and
 * imports them at once. Most go through imported(), which puts the finder into sys.meta_path for a
 * single import; others call find_spec and the loader by hand to change files between finding and
 * running. The last test sets up a second device of several loaders to check which one supplies a
 * file.
 */
#include "python_test.h"

namespace halvo::hvio3 {
namespace {

/// A device "pkg" over the test's directory, and a finder for it that is not yet in `sys.meta_path`.
class Importer : public PythonTest {
 protected:
  // compiled() puts 16 bytes before the code, the interpreter's magic number and twelve zeros, and
  // cuts the final "c" off the name, so that 'made.pyc' carries the file name of made.py. In
  // imported(), the fromlist makes __import__ return the module named last: 'top.inner' gives
  // inner and not top. The finder leaves sys.meta_path even when the import raises, since tests
  // expect failing imports too.
  Importer() {
    EXPECT_TRUE(Runs(R"(
import hvio3, importlib.util, marshal, traceback
hvio3.setup_filesystem([{'type': 'pkg', 'loader': 'discrete', 'opener': 'os', 'root': DIR, 'depth': 0}])
finder = hvio3.HvioImporter('pkg:/')
HEADER = importlib.util.MAGIC_NUMBER + bytes(12)

def compiled(relative, source):
    code = compile(source, os.path.join(DIR, relative[:-1]), 'exec', dont_inherit=True)
    return write(relative, HEADER + marshal.dumps(code))

def imported(name):
    sys.meta_path.insert(0, finder)
    try:
        return __import__(name, fromlist=['*'])
    finally:
        sys.meta_path.remove(finder)
)"));
  }
};

// A compiled package beats a source module of the same name, and source beats compiled only within
// the same kind. A package has an empty list of search locations and a plain module has None. The
// loader looks for source when asked: the one made for t.pyc returns None until t.py is written,
// then its text.
TEST_F(Importer, PackagesComeBeforeModulesAndSourceBeforeCompiled) {
  EXPECT_TRUE(Runs(R"(
compiled('a/b/__init__.pyc', 'x = 1')
write('a/b.py', 'x = 2')
spec = finder.find_spec('a.b')
assert (spec.origin, spec.submodule_search_locations) == ('pkg:/a/b/__init__.pyc', [])

compiled('t.pyc', 'x = 3')
spec = finder.find_spec('t', ['ignored'], None)
assert (spec.origin, spec.submodule_search_locations, spec.loader.get_source()) == ('pkg:/t.pyc', None, None)
write('t.py', 'x = 4\n')
assert spec.loader.get_source('any name') == 'x = 4\n' and finder.find_spec(fullname='t').origin == 'pkg:/t.py'
assert spec.loader.create_module() is None and finder.find_spec('nothing.here') is None
assert not hasattr(hvio3, 'HvioLoader') and type(spec.loader).__name__ == 'HvioLoader'
)"));
}

TEST_F(Importer, ModulesRunWithTheirRealPathAndTheirRightLines) {
  EXPECT_TRUE(Runs(R"(
write('top/__init__.py', '')
write('top/inner.py', 'def fail():\n    value = 1\n    return value / 0\n')
module = imported('top.inner')
assert module.__file__ == os.path.join(DIR, 'top/inner.py') and module.__spec__.origin == 'pkg:/top/inner.py'
assert imported('top').__path__ == [] and module.__builtins__ is __builtins__.__dict__
error = raised(ZeroDivisionError, module.fail)
frame = traceback.extract_tb(error.__traceback__)[-1]
assert (frame.filename, frame.lineno, frame.line) == (module.__file__, 3, 'return value / 0')

compiled('made.pyc', '\n\ndef fail():\n    raise KeyError(5)\n')
frame = traceback.extract_tb(raised(KeyError, imported('made').fail).__traceback__)[-1]
assert (frame.lineno, frame.name) == (4, 'fail')
)"));
}

// Each kind of damage has its own exception: ten bytes are less than the 16 of a header, a
// marshalled 7 is valid data but no code object, and the byte E9 is not valid UTF-8 there. The
// spec for latin.py is taken before the file is removed, so that the failure comes from reading
// and not from finding.
TEST_F(Importer, BrokenFilesRaiseWhatTheyAre) {
  EXPECT_TRUE(Runs(R"(
write('short.pyc', b'0123456789')
raises(EOFError, imported, 'short')
write('number.pyc', HEADER + marshal.dumps(7))
assert raises(ImportError, imported, 'number') == 'code error'
write('syntax.py', 'def (')
raises(SyntaxError, imported, 'syntax')
write('latin.py', b'x = "\xe9"')
spec = finder.find_spec('latin')
raises(SyntaxError, spec.loader.get_code)
raises(SyntaxError, spec.loader.get_source)  # As the interpreter's own loaders say.
os.remove(os.path.join(DIR, 'latin.py'))
assert raises(OSError, spec.loader.exec_module, type(sys)('latin')) == 'Failed to read file: pkg:/latin.py'
raises(SystemError, spec.loader.exec_module, 5)
)"));
}

// The assert in checked.py shows which level was used: it fires at first, and level 2 strips it,
// so the same file then imports. The flags keep their low 32 bits, which turns 2**32 + 5 into 5,
// whereas a level of 2**31 raises. Refused assignments leave both values at (5, 2).
TEST_F(Importer, CompilesWithItsFlagsAndLevel) {
  EXPECT_TRUE(Runs(R"(
write('checked.py', 'assert False, "kept"\n')
assert raises(AssertionError, imported, 'checked') == 'kept'
finder.optimize = 2
assert finder.optimize == 2 and imported('checked').__name__ == 'checked'
del sys.modules['checked']
finder.compile_flags = 2**32 + 5
assert finder.compile_flags == 5
raises(TypeError, setattr, finder, 'compile_flags', 'x')
raises(OverflowError, setattr, finder, 'optimize', 2**31)
assert (finder.compile_flags, finder.optimize) == (5, 2)
assert disposed(hvio3.HvioImporter.find_spec, None, 'x') == 'Invalid self!'
assert disposed(type(finder).optimize.fget, 7) == 'Invalid self object!'
)"));
}

// Later calls return the first importer whatever prefix they give, so the prefix cannot be changed
// this way. sys.meta_path is still checked when an importer exists: a tuple in its place raises.
// The finally block puts the list back, as imports after the test need it.
TEST_F(Importer, IsInstalledOnceWithItsFirstPrefix) {
  EXPECT_TRUE(Runs(R"(
first = hvio3.init_python_importer()
assert hvio3.init_python_importer('other:/') is first and hvio3.init_python_importer(None) is first
assert sum(isinstance(item, hvio3.HvioImporter) for item in sys.meta_path) == 1 and sys.meta_path[-1] is first
kept, sys.meta_path = sys.meta_path, tuple(sys.meta_path)
try:
    assert raises(SystemError, hvio3.init_python_importer) == 'sys.meta_path is not valid.'
finally:
    sys.meta_path = kept
raises(TypeError, hvio3.init_python_importer, 5)
)"));
}

// The subclass defines no __init__, so the inherited one must set it up and still demand a prefix.
// Loaders come only from find_spec; calling their type raises.
TEST_F(Importer, ASubclassIsAWholeFinder) {
  EXPECT_TRUE(Runs(R"(
class Finder(hvio3.HvioImporter):
    pass
write('sub.py', '')
assert Finder('pkg:/').find_spec('sub').origin == 'pkg:/sub.py'
raises(TypeError, Finder)
assert raises(RuntimeError, type(finder.find_spec('sub').loader)) == 'This class cannot be instantiated from Python'
)"));
}

// One reference or descriptor lost per call would add about 1000 to the count, so a margin of 10
// tells a leak from chance changes. Listing /proc/self/fd opens a descriptor itself, but does so
// in every count and cancels out. The count must drop below `before` at the end because that was
// taken with the file open.
TEST_F(Importer, InitialisingAgainReleasesWhatWasHeld) {
  EXPECT_TRUE(Runs(R"(
import importlib.machinery
spec_class = importlib.machinery.ModuleSpec
before = sys.getrefcount(spec_class)
for _ in range(1000):
    finder.__init__('pkg:/')
assert sys.getrefcount(spec_class) - before < 10

path = write('held.txt', 'x')
def descriptors():
    return len(os.listdir('/proc/self/fd'))
file = hvio3.HvFileIO(path)
before = descriptors()
for _ in range(1000):
    file.__init__(path, 'rb')
assert descriptors() - before < 10
del file
assert descriptors() < before
)"));
}

// A running game may write, replace or remove a loose module at any time; the next import sees it as it is then, as
// the interpreter's own finder does after `importlib.invalidate_caches`, which is not needed here.
TEST_F(Importer, TheNextImportSeesALooseModuleAddedReplacedOrRemoved) {
  // Without the pop, __import__ would return the module from sys.modules and never ask the finder.
  // 'x = 1' and 'x = 3' have the same length and may be written within one clock tick, so a cache
  // that compared size and time could miss the change. Once its __init__.pyc is gone, the folder
  // left behind must not hide late.py.
  EXPECT_TRUE(Runs(R"(
def fresh(name):
    sys.modules.pop(name, None)
    return imported(name)

raises(ImportError, fresh, 'late')
write('late.py', 'x = 1')
assert fresh('late').x == 1
compiled('late/__init__.pyc', 'x = 2')
assert fresh('late').x == 2, 'a package comes before the module'
os.remove(os.path.join(DIR, 'late/__init__.pyc'))
assert fresh('late').x == 1
write('late.py', 'x = 3')
assert fresh('late').x == 3
os.remove(os.path.join(DIR, 'late.py'))
raises(ImportError, fresh, 'late')
compiled('late.pyc', 'x = 4')
assert fresh('late').x == 4
)"));
}

// get_data takes a real path, a path object or a device path, as pkgutil joins the resource's name
// to the folder of __file__. Despite its name, outside.bin lies under the device's root and can be
// read. The path with '..' leads back to that same file but is refused, as are another device and
// a real path outside the root, all with the error for a missing file.
TEST_F(Importer, TheLoaderReadsOnlyFilesOfItsDevice) {
  EXPECT_TRUE(Runs(R"(
import pathlib, pkgutil
write('art/__init__.py', '')
write('art/sub/logo.png', b'\x89PNG\r\n\x1a\n\0\xff')
write('outside.bin', b'not for the device')
package = imported('art')
loader = package.__loader__
assert loader.is_package('art') and loader.get_filename('art') == package.__file__
write('plain.py', '')
assert not finder.find_spec('plain').loader.is_package('plain')

png = b'\x89PNG\r\n\x1a\n\0\xff'
beside = os.path.join(os.path.dirname(package.__file__), 'sub', 'logo.png')
assert loader.get_data(beside) == png and loader.get_data(pathlib.Path(beside)) == png
assert loader.get_data('pkg:/art/sub/logo.png') == png and loader.get_data(os.path.join(DIR, 'outside.bin'))
sys.meta_path.insert(0, finder)
try:
    assert pkgutil.get_data('art', 'sub/logo.png') == png
finally:
    sys.meta_path.remove(finder)

for path in ('/etc/hostname', os.path.join(DIR, '..', os.path.basename(DIR), 'outside.bin'), 'pkg:/../x', 'other:/x',
             os.path.join(DIR, 'art', 'none.png')):
    raises(FileNotFoundError, loader.get_data, path)
raises(ValueError, loader.get_data, beside + '\0')
raises(TypeError, loader.get_data, 5)
)"));
}

// What it does not find is for the finders after it, which the interpreter asks, as its own finders leave it.
TEST_F(Importer, AModuleThatIsNotFoundIsNoErrorButANameWithNulIs) {
  // A folder without an __init__ file is no package here, so importing outer.folder.mod already
  // fails at outer.folder, which the error names. The finder returns None for it even with a path
  // and a target given. BuiltinImporter serves merely as a recognisable loader: the spec from Late
  // is compared and never run.
  EXPECT_TRUE(Runs(R"(
import importlib.machinery
write('outer/__init__.py', '')
write('outer/folder/mod.py', '')
imported('outer')
for name in ('outer.folder', 'outer.missing', 'folder', 'os.nothing'):
    assert finder.find_spec(name) is None and finder.find_spec(name, ['ignored'], type(sys)('t')) is None, name

class Late:
    def find_spec(self, name, path, target=None):
        if name == 'outer.late':
            return importlib.machinery.ModuleSpec(name, importlib.machinery.BuiltinImporter)
late = Late()
sys.meta_path[:0], sys.meta_path[len(sys.meta_path):] = [finder], [late]
try:
    assert importlib.util.find_spec('outer.late').loader is importlib.machinery.BuiltinImporter
    assert importlib.util.find_spec('outer.missing') is None and importlib.util.find_spec('missing_top') is None
finally:
    sys.meta_path.remove(finder)
    sys.meta_path.remove(late)
error = raised(ModuleNotFoundError, imported, 'outer.folder.mod')
assert (str(error), error.name) == ("No module named 'outer.folder'", 'outer.folder'), error
assert raises(ValueError, finder.find_spec, 'outer\0') == 'embedded null character'
raises(TypeError, finder.find_spec, b'outer')
raises(TypeError, finder.find_spec)
)"));
}

// Each of the four files is sought in every loader before the next file: a module's source in the last loader comes
// before its compiled form in the first. The file is read, and `__file__` named, as the loaders hold it when the module
// runs, so one that left the first loader after `find_spec` comes from the next that has it.
TEST_F(Importer, EachFileComesFromTheFirstLoaderThatHasIt) {
  // The loaders are asked in the order first, damaged, game, last. For late_source, the .py in
  // last beats the .pyc in game, while pkg/__init__.pyc in game beats pkg.py in last. Flipping one
  // stored byte makes damaged.hpk fail on damaged.py, so the text comes from game although
  // __file__ names damaged.hpk. 'moved' must stay the last case, because the traceback check after
  // the loop uses the module left over from it. moved_away.py exists in no other loader, so its
  // removal ends in a read error.
  EXPECT_TRUE(Runs(R"(
def pyc(source):
    return HEADER + marshal.dumps(compile(source, 'packed', 'exec', dont_inherit=True))

pack = os.path.join(DIR, 'game.hpk')  # The loader of the root "game".
packed = {'in_pack.pyc': pyc('x = "pack"'), 'late_source.pyc': pyc('x = "pack"'), 'pkg\\__init__.pyc': pyc('x = "pack"'),
          'moved.py': 'x = "pack"\ndef fail():\n    raise KeyError\n'}
packed['damaged.py'] = 'x = "pack"'
writer = hvio3.HpkWriter()
assert writer.open(pack, len(packed))
for name, data in packed.items():
    assert writer.add_file(name, data.encode() if isinstance(data, str) else data, 4, 0), name
assert writer.flush()
writer.close()
# An archive ahead of it lists damaged.py too, but its stored bytes no longer match their hash, so that it cannot open
# the file.
damaged = os.path.join(DIR, 'damaged.hpk')
writer = hvio3.HpkWriter()
assert writer.open(damaged, 1) and writer.add_file('damaged.py', b'x = "bad"\n' * 64, 4, 0) and writer.flush()
writer.close()
reader = hvio3.HpkReader()
assert reader.open(damaged)
[entry] = reader.get_index_list()
reader.close()
stored = bytearray(open(damaged, 'rb').read())
stored[entry.offset + entry.compress_size // 2] ^= 0xFF
open(damaged, 'wb').write(stored)
write('first/moved.py', 'x = "first"')
write('first/moved_away.py', 'x = "first"')
for name in ('in_last', 'late_source', 'pkg'):
    write(f'last/{name}.py', 'x = "last"')
hvio3.setup_filesystem([{'type': 'mix', 'loader': loader, 'opener': 'os', 'root': os.path.join(DIR, root), 'depth': 0}
                        for loader, root in (('discrete', 'first'), ('hpk', 'damaged'), ('hpk', 'game'),
                                             ('discrete', 'last'))])
mixed = hvio3.HvioImporter('mix:/')
in_pack = lambda name: pack + '::' + name

cases = [  # name, origin, x, __file__
    ('in_pack', 'mix:/in_pack.pyc', 'pack', in_pack('in_pack.pyc')),
    ('in_last', 'mix:/in_last.py', 'last', os.path.join(DIR, 'last', 'in_last.py')),
    ('late_source', 'mix:/late_source.py', 'last', os.path.join(DIR, 'last', 'late_source.py')),
    ('pkg', 'mix:/pkg/__init__.pyc', 'pack', in_pack(os.path.join('pkg', '__init__.pyc'))),
    # The real path is the first loader's that has the file, as the device reports it, also where that one fails.
    ('damaged', 'mix:/damaged.py', 'pack', damaged + '::damaged.py'),
    ('moved', 'mix:/moved.py', 'pack', in_pack('moved.py')),
]
for name, origin, x, file in cases:
    spec = mixed.find_spec(name)
    assert spec.origin == origin, (name, spec.origin)
    if name == 'moved':
        os.remove(os.path.join(DIR, 'first', 'moved.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    assert (module.x, module.__file__) == (x, file), (name, module.x, module.__file__)
    assert spec.loader.get_filename(name) == file, name
frame = traceback.extract_tb(raised(KeyError, module.fail).__traceback__)[-1]
assert (frame.filename, frame.lineno) == (in_pack('moved.py'), 3), frame

spec = mixed.find_spec('moved_away')
os.remove(os.path.join(DIR, 'first', 'moved_away.py'))
assert raises(OSError, spec.loader.exec_module, type(sys)('moved_away')) == 'Failed to read file: mix:/moved_away.py'
)"));
}

}  // namespace
}  // namespace halvo::hvio3
