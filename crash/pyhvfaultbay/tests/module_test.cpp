/*
 * Runs Python scripts against the module, with most checks written as asserts in the scripts.
 * Passes turns an uncaught exception into false, so one EXPECT_TRUE covers a whole script. The
 * fixture changes to a temporary directory and starts the interpreter before a test sets the
 * module up.
 */
#include "pyhvfaultbay/module.h"

#include <Python.h>
#include <gtest/gtest.h>

#include "pythonkit/interpreter.h"
#include "testkit/files.h"
#include "testkit/process_state.h"

namespace {

class ModuleTest : public testing::Test {
 protected:
  ModuleTest() {
    std::filesystem::current_path(dir_.Path());
    halvo::pythonkit::StartInterpreter();
  }

  // InitPyHVFaultBay returns nothing, so its failure shows only as a pending Python error. That is
  // looked at first, because a script must not run with an error pending.
  static bool Passes(const char* script) { return !PyErr_Occurred() && PyRun_SimpleString(script) == 0; }

 private:
  halvo::testkit::TempDir dir_;
};

// The module is made once for the process, where the first set-up puts it, and keeps its settings: the first two tests
// each need a process in which nobody has made it yet.

TEST_F(ModuleTest, GoesIntoThePackageWhenThereIsOne) {
  halvo::testkit::InAFreshProcess([] {
    // An empty module object in sys.modules is enough for the import of "halvo" to succeed, so no
    // package files are needed.
    ASSERT_TRUE(Passes("import sys; halvo = sys.modules['halvo'] = type(sys)('halvo')"));
    InitPyHVFaultBay(true);
    EXPECT_TRUE(Passes("assert halvo.faultbay is sys.modules['halvo.faultbay'] and 'faultbay' not in sys.modules"));
  });
}

TEST_F(ModuleTest, StandsAloneWithoutThePackageAndKeepsSettings) {
  halvo::testkit::InAFreshProcess([] {
    // Asks for the package though there is none: the failed import must lead to "faultbay" and
    // leave no error behind.
    InitPyHVFaultBay(true);
    EXPECT_TRUE(Passes(R"(
import faultbay as f
assert (f.DUMP_UNKNOWN, f.DUMP_MINI, f.DUMP_FULL, f.ErrorType_Other, f.ErrorType_Script) == (0, 1, 2, 1, 0)
assert (f.get_game_version(), f.get_branch(), f.get_param('a'), f.get_dump_type()) == ('unknown', None, None, 1)
f.set_game_version('2é'), f.set_branch('main'), f.set_param('a', 'b'), f.set_dump_type(f.DUMP_FULL)
assert (f.get_game_version(), f.get_branch(), f.get_param('a'), f.get_dump_type()) == ('2é', 'main', 'b', 2)
for value in ('on', []):
    f.enable_debug_mode(value)
    assert f.is_debug_mode_enabled() is bool(value)
)"));
  });
}

TEST_F(ModuleTest, PostsWithEachFormOfErrorTypeAndRefusesWrongArguments) {
  InitPyHVFaultBay(false);
  // The one frame counted here is the "frames: 1" that the last report must show.
  UpdatePyHVFaultBay();
  EXPECT_TRUE(Passes(R"(
import faultbay as f, pathlib
dumps = pathlib.Path(f.get_dump_dir())
for call, arguments, expected in [
    (f.post_files, ([],), ValueError), (f.post_files, (['a', 1],), ValueError), (f.post_files, (1,), TypeError),
    (f.post_files, ('\ud800',), UnicodeError), (f.post_data, ('a', b'', '\ud800'), UnicodeError),
    (f.set_param, ('a',), TypeError), (f.get_key, (1,), TypeError),
]:
    try:
        call(*arguments)
    except expected:
        continue
    raise AssertionError((call, arguments))
assert not dumps.exists()

for given, sent in [(0, 'SCRIPT_ERROR'), (False, 'SCRIPT_ERROR'), (2**70, 'OTHER'), (0.0, 'OTHER'), ('MINE', 'MINE')]:
    f.post_data('id', b'\0\xff', given)
    assert f.get_param('error_type') == sent, given
data = max(dumps.iterdir()) / 'files/id.data'
assert data.read_bytes() == b'\0\xff'

f.post_files([str(data)] * 2)
report = max(dumps.iterdir())
assert len(list(report.glob('files/*id.data'))) == 2
assert 'frames: 1\nerror type: OTHER\n' in (report / 'report.txt').read_text()
)"));
}

}  // namespace
