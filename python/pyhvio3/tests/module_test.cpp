/*
 * Drives hvio3 from the outside: each test passes a block of Python to `Runs`, so the checks are
 * Python asserts and a failure comes back as a traceback. The base fixture has by then started the
 * interpreter and defined `DIR`, `write`, `raises` and `disposed`; the fixture here adds the
 * import. All blocks share the globals of `__main__`, while files go below a directory that
 * belongs to one test.
 */
#include "python_test.h"

namespace halvo::hvio3 {
namespace {

class Module : public PythonTest {
 protected:
  // EXPECT rather than ASSERT, since a constructor cannot hold googletest's fatal assertions. A
  // failed import therefore does not stop the test body, whose own statements then fail as well.
  Module() { EXPECT_TRUE(Runs("import hvio3")); }
};

// The functions need only be callable, but the six classes must name exactly 'hvio3' as their
// module. The docstring check pins the first line, which shows the signature and its defaults.
TEST_F(Module, HasItsFunctionsAndClasses) {
  EXPECT_TRUE(Runs(R"(
functions = ['init_python_importer', 'load_package', 'is_package_loaded', 'get_package_path', 'setup_filesystem',
             'reset_filesystem', 'get_filesystem_config', 'get_app_dir', 'get_doc_dir', 'get_work_dir', 'get_real_path',
             'open', 'exists', 'remove', 'remove_all', 'create_dir', 'is_dir', 'list_dir', 'walk_dir']
classes = ['FileSystemWatcher', 'HvioImporter', 'HvFileIO', 'HpkIndex', 'HpkReader', 'HpkWriter']
assert all(callable(getattr(hvio3, name)) for name in functions)
assert [getattr(hvio3, name).__module__ for name in classes] == ['hvio3'] * 6
assert hvio3.list_dir.__doc__.startswith('list_dir(path, recursive=False, include_files=True, include_dirs=True)\n')
assert hvio3.get_work_dir() == os.getcwd() and hvio3.get_doc_dir() == os.getcwd() + '/Documents'
)"));
}

// A missing argument, None and bytes must each give a TypeError. The file whose path was passed as
// bytes, to `remove_all` and `remove` among others, has to survive, so the type is checked before
// anything is deleted.
TEST_F(Module, TextArgumentsMustBeTexts) {
  EXPECT_TRUE(Runs(R"(
path = write('keep/me.txt', 'x')
for function in (hvio3.remove_all, hvio3.remove, hvio3.exists, hvio3.create_dir, hvio3.is_dir, hvio3.list_dir,
                 hvio3.walk_dir, hvio3.get_real_path, hvio3.load_package, hvio3.get_filesystem_config):
    raises(TypeError, function)
    raises(TypeError, function, None)
    raises(TypeError, function, path.encode())
assert os.path.exists(path)
raises(TypeError, lambda: hvio3.remove_all(path='/'))
)"));
}

// Cut at the NUL, both paths would name `root` itself, and `remove_all` would then take the whole
// directory. The last assert shows that nothing was deleted or created. `os.remove` sets the
// standard: a ValueError.
TEST_F(Module, PathsWithANulAreRefusedAsTheInterpretersOwnRefuseThem) {
  EXPECT_TRUE(Runs(R"(
root = os.path.dirname(write('keep/me.txt', 'x'))
for function in (hvio3.remove_all, hvio3.remove, hvio3.exists, hvio3.create_dir, hvio3.is_dir, hvio3.list_dir,
                 hvio3.walk_dir, hvio3.get_real_path, hvio3.open, hvio3.FileSystemWatcher().watch_directory,
                 hvio3.FileSystemWatcher().unwatch_directory, hvio3.HpkReader().open, hvio3.HpkWriter().open,
                 hvio3.init_python_importer):
    for path in (root + '/\0', root + '\0/me.txt'):
        raises(ValueError, function, path)
raises(ValueError, os.remove, root + '/\0')
assert os.listdir(root) == ['me.txt']
)"));
}

// Recursion is taken from the position: True as second argument adds 'sub/two.txt', while
// `recursive=True` gives the same two names as no argument. None there counts as false. Names are
// sorted because the tests rely on no order. A second `remove` of the same file gives false
// instead of raising.
TEST_F(Module, FilesAndDirectoriesOfTheSystem) {
  EXPECT_TRUE(Runs(R"(
write('a/one.txt', '1')
write('a/sub/two.txt', '2')
top = os.path.join(DIR, 'a')
def names(paths):
    return sorted(paths)
assert names(hvio3.list_dir(top)) == ['one.txt', 'sub']
assert names(hvio3.list_dir(top, True)) == ['one.txt', 'sub', 'sub/two.txt']
assert names(hvio3.list_dir(top, recursive=True)) == ['one.txt', 'sub']
assert names(hvio3.list_dir(top, None, False)) == ['sub']
assert names(hvio3.list_dir(top, True, True, False)) == ['one.txt', 'sub/two.txt']
files, folders = hvio3.walk_dir(top, True)
assert (names(files), names(folders)) == (['one.txt', 'sub/two.txt'], ['sub'])

assert hvio3.exists(top) and hvio3.is_dir(top) and not hvio3.is_dir(top + '/one.txt')
assert hvio3.create_dir(top + '/new/deeper') and hvio3.is_dir(top + '/new/deeper')
assert hvio3.remove(top + '/one.txt') and not hvio3.exists(top + '/one.txt') and not hvio3.remove(top + '/one.txt')
assert hvio3.remove_all(top) and not hvio3.exists(top)
assert hvio3.get_real_path(DIR + '/x') == DIR + '/x'
)"));
}

// A device does not read back quite as it was given: the opener 'os' is reported as 'cfile'. For
// this discrete device `exists` finds the file, yet walking and listing give nothing. An unknown
// device has None as its configuration, and so has 'pkg' after the reset.
TEST_F(Module, DevicesAreSetUpDescribedAndReset) {
  EXPECT_TRUE(Runs(R"(
write('pkg/data.txt', 'in the device')
assert hvio3.setup_filesystem() is None and hvio3.setup_filesystem(None) is None
raises(TypeError, hvio3.setup_filesystem, {'type': 'pkg'})
hvio3.setup_filesystem([{'type': 'pkg', 'loader': 'discrete', 'opener': 'os', 'root': DIR + '/pkg', 'depth': 0}])
assert hvio3.get_filesystem_config('pkg') == [
    {'type': 'pkg', 'loader': 'discrete', 'opener': 'cfile', 'root': DIR + '/pkg', 'depth': 0}]
assert hvio3.get_filesystem_config('nothing') is None
assert hvio3.exists('pkg:/data.txt') and hvio3.get_real_path('pkg:/data.txt') == DIR + '/pkg/data.txt'
assert hvio3.walk_dir('pkg:/') == ([], []) and hvio3.list_dir('pkg:/', True) == []
assert not hvio3.is_package_loaded('absent') and hvio3.get_package_path('absent') == ''
assert hvio3.load_package('absent') is False
hvio3.reset_filesystem()
assert hvio3.get_filesystem_config('pkg') is None
)"));
}

// Opening a missing file with 'w' succeeds but leaves nothing on disk, whereas 'wb' creates the
// file. The failing 'wb' asks for a path below a regular file, which cannot serve as a directory.
TEST_F(Module, OpensFilesOnlyInBinaryModes) {
  EXPECT_TRUE(Runs(R"(
path = write('file.txt', 'x')
assert type(hvio3.open(path)).__name__ == 'HvFileIO'
assert hvio3.open(path, 'r') and hvio3.open(DIR + '/missing', 'w') and hvio3.open(path, buffering=7)
assert not os.path.exists(DIR + '/missing')
assert raises(OSError, hvio3.open, DIR + '/missing', 'rb') == 'Failed to open file: ' + DIR + '/missing'
assert raises(OSError, hvio3.HvFileIO, path + '/under', 'wb') == 'Failed to create file: ' + path + '/under'
hvio3.open(DIR + '/made', mode='wb')
assert os.path.exists(DIR + '/made')
raises(TypeError, hvio3.open)
raises(TypeError, hvio3.open, path, 5)
)"));
}

// Changes arrive with a delay, so the loop polls up to 100 times, 0.02 seconds apart, until the
// file written last shows up. 'sub' exists before the watch begins, and its file must still be
// reported, relative to `DIR`. A rename gives two neighbouring entries, 3 with the old name and 4
// with the new one.
TEST_F(Module, TheWatcherTellsOfChangesInItsTree) {
  EXPECT_TRUE(Runs(R"(
import time
watcher = hvio3.FileSystemWatcher()
os.makedirs(DIR + '/sub')
assert watcher.read_changes() == []
assert watcher.watch_directory(DIR) and not watcher.watch_directory(DIR)
raises(TypeError, watcher.watch_directory)
write('made.txt', 'x')
os.rename(DIR + '/made.txt', DIR + '/moved.txt')
write('sub/deep.txt', 'y')
changes = []
for _ in range(100):
    changes += watcher.read_changes()
    if (0, DIR, 'sub/deep.txt', '') in changes: break
    time.sleep(0.02)
assert (0, DIR, 'made.txt', '') in changes and (0, DIR, 'sub/deep.txt', '') in changes, changes
renaming = changes.index((3, DIR, 'made.txt', ''))
assert changes[renaming + 1] == (4, DIR, 'moved.txt', '')
assert watcher.unwatch_directory(DIR) and not watcher.unwatch_directory(DIR)
assert watcher.unwatch_all_directories() is None
assert disposed(hvio3.FileSystemWatcher.read_changes, object()) == 'Invalid self!'
)"));
}

// `surrogateescape` turns the byte 0xFF into a lone surrogate, which `open` turns back into that
// byte, so the name on disk is not valid UTF-8. Listing and watcher must both show it with U+FFFD,
// and the plain file written afterwards must still be reported.
TEST_F(Module, TheWatcherKeepsABatchWithANameThatIsNotUtf8) {
  EXPECT_TRUE(Runs(R"(
import time
watcher = hvio3.FileSystemWatcher()
assert watcher.watch_directory(DIR)
write(b'\xff.txt'.decode('utf-8', 'surrogateescape'), 'x')
write('plain.txt', 'y')
changes = []
for _ in range(100):
    changes += watcher.read_changes()
    if (0, DIR, 'plain.txt', '') in changes: break
    time.sleep(0.02)
listed = [name for name in hvio3.list_dir(DIR) if name.endswith('.txt') and name != 'plain.txt']
assert listed == ['\ufffd.txt'] and (0, DIR, listed[0], '') in changes, (listed, changes)
)"));
}

}  // namespace
}  // namespace halvo::hvio3
