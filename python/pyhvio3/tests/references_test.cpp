/*
 * Looks for leaked memory and references by calling one expression 100,000 times and comparing the
 * state before and after. `growth`, defined in the Python fixture, does the measuring; the table
 * below supplies the expressions, and each of its rows becomes a test of its own. Rows with wrong
 * arguments matter as much as the others, since error paths have their own references to release.
 */
#include "python_test.h"

namespace halvo::hvio3 {
namespace {

/// Calls that are repeated, with the statements that make what they use.
struct Calls {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  // Runs once, after the fixture; may be empty.
  std::string setup;
  // Each is pasted behind `lambda:` and must therefore be an expression, not a statement. That is
  // why an attribute is assigned through `setattr`.
  std::vector<std::string> calls;
};

// `quietly` swallows exceptions so that failing calls can be repeated too. The warm-up of a tenth,
// here 10,000 calls, and the collections before both measurements keep caches and garbage cycles
// out of the result. The final newline matters: it closes the last function, so that a row's setup
// can follow at the left margin.
constexpr char kFixture[] = R"(
import gc, hvio3, tracemalloc
path = write('file.txt', 'x')
package = os.path.join(DIR, 'p.hpk')
writer = hvio3.HpkWriter()
writer.open(package, 2)
writer.add_file('a', b'contents' * 10, 4, 3)
writer.flush()
reader = hvio3.HpkReader()
reader.open(package)
index = reader.get_index('a')
hvio3.setup_filesystem([{'type': 'pkg', 'loader': 'discrete', 'opener': 'os', 'root': DIR, 'depth': 0}])
finder = hvio3.HvioImporter('pkg:/')
write('m.py', 'x = 1')
spec = finder.find_spec('m')
watcher = hvio3.FileSystemWatcher()

def quietly(call):
    try:
        call()
    except Exception:
        pass

def growth(call, count):
    """How many bytes and blocks, and references to common objects, are left after calling `count` times, and where
    the most bytes were taken. A leak of 16 bytes a call leaves more than a megabyte, and one block a call."""
    for _ in range(count // 10):  # Caches and free lists fill up.
        quietly(call)
    gc.collect()
    common = (None, True, False, path, reader, writer, index, finder, spec)
    before = [sys.getrefcount(item) for item in common]
    # Under a sanitizer, its leak checker watches the memory, and tracemalloc would leave blocks of its own behind.
    if not SANITIZED: tracemalloc.start()
    start = tracemalloc.take_snapshot() if not SANITIZED else None
    for _ in range(count):
        quietly(call)
    gc.collect()
    statistics = tracemalloc.take_snapshot().compare_to(start, 'lineno') if not SANITIZED else []
    if not SANITIZED: tracemalloc.stop()
    grown = sum(statistic.size_diff for statistic in statistics), sum(statistic.count_diff for statistic in statistics)
    return grown, [sys.getrefcount(item) - count_before for item, count_before in zip(common, before)], statistics[:2]
)";

class References : public PythonTest, public testing::WithParamInterface<Calls> {};

// Leaking 16 bytes a call would leave 1,600,000 bytes, above the limit of 1,048,576; one block or
// one reference a call would leave about 100,000, far above 1000. The absolute value also catches
// a reference released too often, whose count falls instead of rising.
TEST_P(References, StayWhereTheyWereOver100000Calls) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Set from here because the statements cannot see the compiler's macros. `growth` reads it when
  // called; under a sanitizer just the reference counts are compared, and the sums of bytes and
  // blocks are zero.
  ASSERT_TRUE(Runs("SANITIZED = True"));
#else
  ASSERT_TRUE(Runs("SANITIZED = False"));
#endif
  // Fatal, since without these objects `quietly` would hide a NameError in each call and the
  // measurement would pass while testing nothing.
  ASSERT_TRUE(Runs(kFixture + GetParam().setup));
  for (const std::string& call : GetParam().calls) {
    // Not fatal, so that one leaking call does not keep the rest of the row from being measured.
    EXPECT_TRUE(Runs("grown, references, most = growth(lambda: " + call + R"(, 100000)
assert grown[0] < 1 << 20 and grown[1] < 1000 and all(abs(count) < 1000 for count in references), (grown, references, most)
)")) << call;
  }
}

// The calls of a row run in order on the same objects, so a change such as `reader.set_key('5')`
// still holds for the calls after it. The next row starts from a new fixture, with objects made
// afresh.
const Calls kCalls[] = {
    {"functions",
     "",
     {"hvio3.exists(path)", "hvio3.is_dir(DIR)", "hvio3.get_real_path(path)", "hvio3.list_dir(DIR, True)",
      "hvio3.walk_dir(DIR)", "hvio3.get_filesystem_config('pkg')", "hvio3.get_work_dir()", "hvio3.get_app_dir()",
      "hvio3.get_doc_dir()", "hvio3.is_package_loaded('x')", "hvio3.get_package_path('x')",
      "hvio3.init_python_importer()", "hvio3.open(path)", "hvio3.open(path, 'r', buffering=1)",
      "hvio3.create_dir(DIR + '/made')", "hvio3.remove(DIR + '/absent')", "hvio3.remove_all(DIR + '/absent')",
      "hvio3.setup_filesystem(None)"}},
    {"wrong_functions",
     "",
     {"hvio3.exists(None)", "hvio3.remove_all()", "hvio3.list_dir(5)", "hvio3.setup_filesystem({})", "hvio3.open()",
      "hvio3.open(path, 5)", "hvio3.open(DIR + '/absent', 'rb')", "hvio3.get_filesystem_config(b'x')",
      "hvio3.init_python_importer(3)", "hvio3.load_package(None)"}},
    {"reader",
     "",
     {"reader.get_index_list()", "reader.has_file('a')", "reader.get_index('a').offset", "reader.load_file('a')",
      "reader.load_file_by_id(index.id)", "reader.load_file_by_index(index)", "reader.load_raw(0, 64)",
      "reader.set_key('5')", "reader.set_hash_type(2)", "hvio3.HpkReader().open(package)"}},
    {"wrong_reader",
     "",
     {"reader.load_file('absent')", "reader.get_index_by_id(1)", "reader.load_file(5)", "reader.load_raw(-1, 1)",
      "reader.load_file_by_index(7)", "hvio3.HpkReader.has_file(None, 'a')", "hvio3.HpkReader().has_file('a')",
      "reader.set_hash_type(9)", "hvio3.HpkIndex()", "hvio3.HpkIndex.id.fget(5)"}},
    {"writer",
     "other = hvio3.HpkWriter(); other.open(os.path.join(DIR, 'other.hpk'), 0)",
     {"other.add_file_by_id(1, b'x' * 100, 4, 3)", "other.get_index_info('a')", "other.get_index_info_by_id(1)",
      "other.set_version(1)", "other.set_hash_type(2)", "other.set_key('0xff')", "other.add_file('a', 'x')",
      "other.add_file('b', b'x', 0, 200)", "hvio3.HpkWriter().open(DIR + '/file.txt/x', 1)"}},
    {"importer",
     "",
     {"finder.find_spec('m')", "finder.find_spec('absent.module')", "finder.find_spec(5)", "spec.loader.get_code()",
      "spec.loader.get_source()", "spec.loader.create_module(spec)", "spec.loader.exec_module(type(sys)('m'))",
      "spec.loader.exec_module(None)", "finder.compile_flags", "setattr(finder, 'optimize', 'x')",
      "finder.__init__('pkg:/')"}},
    {"watcher",
     "",
     {"watcher.watch_directory(DIR)", "watcher.read_changes()", "watcher.unwatch_directory(DIR)",
      "watcher.watch_directory(None)", "hvio3.FileSystemWatcher.read_changes(5)", "hvio3.FileSystemWatcher()"}},
};

INSTANTIATE_TEST_SUITE_P(, References, testing::ValuesIn(kCalls), [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace halvo::hvio3
