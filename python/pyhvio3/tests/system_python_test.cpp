/*
 * Takes the built module through a whole round trip in an interpreter that this project did not
 * start: a script packs two small files, reads one back through `HpkReader`, then mounts the
 * archive as a device and imports from it. Python asserts cover the steps, and the printed line
 * covers the result.
 */
#include <gmock/gmock.h>

#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::hvio3 {
namespace {

/// Packs a folder of scripts as a user does, with the system's interpreter, and imports from the archive.
constexpr char kPackAndImport[] = R"(
import hvio3, os, sys
scripts, archive = sys.argv[1:]
writer = hvio3.HpkWriter()
assert writer.open(archive + '.hpk', 16)
# No key: the launcher's file system decrypts with the package library's own.
for folder, _, files in os.walk(scripts):
    for name in files:
        path = os.path.join(folder, name)
        # Entries are found by their standard path, whose separators are backslashes.
        entry = os.path.relpath(path, scripts).replace('/', '\\')
        assert writer.add_file(entry, open(path, 'rb').read(), 4, 3), entry
assert writer.flush()
writer.close()

# Zstandard entries unpack also where no file system was made.
reader = hvio3.HpkReader()
assert reader.open(archive + '.hpk')
assert reader.get_index('ui\\main.py').decompress_type == 3
assert reader.load_file('ui\\main.py') == open(os.path.join(scripts, 'ui', 'main.py'), 'rb').read()
reader.close()

hvio3.setup_filesystem([{'type': 'game', 'loader': 'hpk', 'opener': 'os', 'root': archive, 'depth': 0}])
hvio3.get_filesystem_config('game')
sys.meta_path.insert(0, hvio3.HvioImporter('game:/'))
import ui.main
print(ui.main.greeting(), ui.main.__spec__.origin)
)";

TEST(SystemPython, PacksAndImportsWithTheBuiltModule) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the system's interpreter cannot load a sanitised library";
#endif
  const testkit::TempDir dir;
  // Makes `ui` a package, and puts an entry without contents through the archive.
  dir.Write("scripts/ui/__init__.py", "");
  dir.Write("scripts/ui/main.py", "def greeting():\n    return 'hello'\n");
  // Both paths go in as arguments; the script adds ".hpk" to the second for writing and reading,
  // but mounts it without.
  testkit::Command command = testkit::Python({"-c", kPackAndImport, dir / "scripts", dir / "game"});
  // Lets this interpreter find hvio3 in the build's output directory.
  command.environment["PYTHONPATH"] = testkit::BuiltFile("");
  // The origin names the device, which shows that the module was not imported from the scripts
  // folder.
  EXPECT_EQ(testkit::OutputOf(command), "hello game:/ui/main.py\n");
}

}  // namespace
}  // namespace halvo::hvio3
