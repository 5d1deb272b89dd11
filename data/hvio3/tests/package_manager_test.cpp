/*
 * Loads packages and finds plug-ins from small manifests that the tests write into the work
 * folder. Manifest stores one and returns the path that the manager should report for it, so
 * expectations are built from the same call that creates the package. Two tests use a manager in
 * this process; the last runs a copied probe program, because the search also looks beside the
 * running program.
 */
#include "hvio3/package_manager.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "hvio3/file_stream.h"
#include "hvio3/file_system.h"
#include "testkit/files.h"
#include "testkit/process.h"
#include "testkit/process_state.h"

namespace halvo::hvio3 {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

class PackageManagerTest : public testing::Test {
 protected:
  // Loading a package adds devices such as "res" to the process-wide list, which must not reach
  // the next test.
  ~PackageManagerTest() override { ResetFileSystem(); }

  /// Gives the package's path.
  std::string Manifest(const std::string& package, std::string_view json, const std::string& folder = "packages") {
    directory_.Write(folder + '/' + package + "/halvo_package.json", json);
    return "Z:" + directory_ / folder + '/' + package + '/';
  }

  /// The work folder is the process's, taken at its first use.
  const testkit::TempDir& directory_ = testkit::FreshWorkDir();
  PackageManager manager_;
};

TEST_F(PackageManagerTest, LoadsDependenciesFirstWhateverIsWrongWithThem) {
  // "game" and "base" depend on each other, so loading must not go round forever. The empty,
  // missing, unreadable and wrongly typed dependencies are passed over, and "game" still loads.
  const std::string game = Manifest("game", R"({"deps": ["", "missing", "broken", "list", 7, "base"], "filesystem": [
      {"type": "res", "root": "res"}, {"type": "script", "root": "%PACKAGE_DIR%\\res"}]})");
  // This "res" entry gives no root, so the package's own folder serves, and "res:b" finds
  // "base/b".
  const std::string base = Manifest("base", R"({"deps": ["game"], "filesystem": [{"type": "res"}]})");
  Manifest("broken", "{");
  Manifest("list", "[]");
  for (const std::string file : {"game/res/a", "base/a", "base/b"}) directory_.Write("packages/" + file, file);

  EXPECT_EQ(manager_.GetPackagePath("game"), game);
  EXPECT_EQ(manager_.GetPackagePath("missing"), "");
  EXPECT_FALSE(manager_.IsPackageLoaded("game"));

  // The second call succeeds without adding the package again; the list below has one entry for
  // each.
  EXPECT_TRUE(manager_.LoadPackage("game") && manager_.LoadPackage("game"));
  ASSERT_THAT(manager_.GetPackageList(), ElementsAre(FieldsAre("base", base), FieldsAre("game", game)));
  EXPECT_EQ(manager_.GetPackageConfig("game"), &manager_.GetPackageList()[1]);
  // Both packages have an "a" under "res", and the one loaded later, "game", wins. "b" exists only
  // in "base", so the search falls through to it.
  for (const auto& [path, expected] :
       {std::pair{"res:a", "game/res/a"}, {"res:b", "base/b"}, {"script:a", "game/res/a"}}) {
    std::string text;
    EXPECT_TRUE(FileStream::ReadAllText(path, text)) << path;
    EXPECT_EQ(text, expected);
  }

  Manifest("broken", "{}");
  EXPECT_FALSE(manager_.LoadPackage("broken")) << "a failed package is not tried again";
  EXPECT_FALSE(manager_.IsPackageLoaded("list") || manager_.GetPackageConfig("list"));
}

TEST_F(PackageManagerTest, FindsPluginsPastBadManifests) {
  Manifest("a", "[]");
  Manifest("b", "{");
  // Host names are compared with case, so "Editor" is not found. Fields left out become empty or
  // false, and the empty dependency is dropped.
  Manifest("c",
           R"({"plugins": [7, {"host": "Editor"}, {"host": "editor", "name": "bare"}, {"host": "editor", "name": "n",
      "description": "d", "entry": "e", "entry_preload": "p", "deps": ["x", ""], "auto_load": true}]})");

  manager_.FindPlugins("editor");
  EXPECT_THAT(manager_.GetPluginList(),
              ElementsAre(FieldsAre("c", "bare", "editor", "", "", "", testing::IsEmpty(), false),
                          FieldsAre("c", "n", "editor", "d", "e", "p", ElementsAre("x"), true)));
  manager_.FindPlugins("editor");
  manager_.FindPlugins("");
  // The second search for "editor" adds its two finds to the first two, and the empty host adds
  // none: 2 + 2 + 0 = 4.
  EXPECT_EQ(manager_.GetPluginList().size(), 4);
  EXPECT_TRUE(manager_.GetPackageList().empty());
}

TEST_F(PackageManagerTest, SearchesTheWorkingDirectoryThenBesideTheProgramThenTheListedPaths) {
  directory_.Write("app/packages.json",
                   R"({"search_path": ["", "near", "Z:)" + directory_ / "far" + R"(", "near/../packages"]})");
  const std::string with_plugin = R"({"plugins": [{"host": "probe"}]})";
  // "a" comes from the working directory although other folders have one too, "b" from beside the
  // program, "c" from "near" and "d" from "far". "e" fails and prints "-". One plug-in is counted,
  // even though "near/../packages" leads to the first folder again.
  const std::string expected = Manifest("a", with_plugin) + '\n' + Manifest("b", "{}", "app/packages") + '\n' +
                               Manifest("c", "{}", "near") + '\n' + Manifest("d", "{}", "far") + "\n-\n1\n";
  Manifest("a", "{}", "app/packages");
  Manifest("b", "not JSON, so the search goes on");
  Manifest("b", "{}", "near");
  Manifest("c", "{}", "far");
  // A manifest that is valid JSON but no object stops the search, so the good "e" in "near" is not
  // reached. One that does not parse, like the first "b", is skipped.
  Manifest("e", R"("JSON, so the search ends")");
  Manifest("e", "{}", "near");

  std::filesystem::copy_file(testkit::BuiltFile("package_probe"), "app/probe");
  // The copy no longer stands in the build folder, so the loader is told where to look for shared
  // libraries.
  EXPECT_EQ(testkit::OutputOf({.arguments = {directory_ / "app/probe", "a", "b", "c", "d", "e"},
                               .environment = {{"LD_LIBRARY_PATH", testkit::BuiltFile("")}}}),
            expected);
}

}  // namespace
}  // namespace halvo::hvio3
