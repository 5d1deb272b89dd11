// Hostile and damaged packages, as the launcher meets them at start.
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "game_directory.h"
#include "testkit/hpk.h"
#include "testkit/process_state.h"

namespace halvo {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using Archives = GameTest;

/// The highest resident memory of any child that has ended, in MiB.
long PeakOfChildren() {
  // Linux gives ru_maxrss in KiB, hence the division. For children it is the largest single one,
  // not a sum, and counts only those that have been waited for.
  rusage usage = {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss / 1024;
}

TEST_F(Archives, AScriptModuleThatClaimsAGigabyteIsRefusedAtOnce) {
  constexpr std::uint64_t kGibibyte = 1 << 30;
  testkit::WriteHpkEntry(Path("update.hpk"), "init\\__init__.py", testkit::ZstdZeroRuns(kGibibyte), COMPRESS_TYPE_ZSTD,
                         kGibibyte);
  // Shows that the gibibyte is in the claimed and unpacked size, not in the file.
  ASSERT_LT(std::filesystem::file_size(Path("update.hpk")), 40'000);

  // The peak of the children counts every child that this process has had: in a process of its own, only the launcher.
  testkit::InAFreshProcess([&] {
    const auto start = std::chrono::steady_clock::now();
    const Lines log = Run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_THAT(log, Contains(HasSubstr("Entry init\\__init__.py of ")));
    EXPECT_THAT(log, Contains(HasSubstr("OSError: Failed to read file: script:/init/__init__.py")));
    // Unpacking the entry whole into memory would take 1024 MiB, far past this limit.
    EXPECT_LT(PeakOfChildren(), 400) << "MiB at the peak of the launcher";
    EXPECT_LT(elapsed.count(), 3.0);
  });
}

TEST_F(Archives, AnArchiveReplacedWhileMountedIsReadAsItWasMounted) {
  testkit::WriteHpk(Path("launcher.hpk"), {{"alpha.py", "import beta"}, {"beta.py", "print('old')"}});
  testkit::WriteHpk(Path("new.hpk"), {{"alpha.py", "import beta"}, {"beta.py", "print('new')"}});
  // With equal sizes, a read that went to the new file by the old offsets would print "new"
  // instead of failing, so the mix-up would show.
  ASSERT_EQ(std::filesystem::file_size(Path("launcher.hpk")), std::filesystem::file_size(Path("new.hpk")));
  EXPECT_THAT(RunScript("import os\ndef init(_):\n    os.replace('new.hpk', 'launcher.hpk')\n    import alpha"),
              ElementsAre("old"));
}

TEST_F(Archives, AModuleWhoseNameSharesAnotherOnesHashIsNotTheOther) {
  // The test means something only while these two names collide. Just the first is packed, so a
  // lookup by hash alone would run the packed module for both.
  ASSERT_EQ(NameHashMurmur3("m19001.py"), NameHashMurmur3("m153529.py"));
  testkit::WriteHpk(Path("launcher.hpk"), {{"m19001.py", "print('packed')"}});
  Write("script/m153529.py", "print('loose')");
  EXPECT_THAT(RunScript("import m19001, m153529\ndef init(_): pass"), ElementsAre("packed", "loose"));
}

TEST_F(Archives, AChangedByteInAPackedModuleIsNeverRun) {
  testkit::WriteHpk(Path("launcher.hpk"), {{"module.py", "print('as it was packed')"}});
  std::string archive = testkit::ReadFile(Path("launcher.hpk"));
  // Turns the "p" (0x70) into "q" (0x71). The module stays valid Python, so if it ran it would
  // print "as it was qacked". The search needs the text to stand uncompressed in the archive.
  archive[archive.find("packed")] ^= 1;
  Write("launcher.hpk", archive);
  const Lines printed = RunScript(R"(def init(_):
    try:
        import module
    except Exception as error:
        print(type(error).__name__, error))");
  // Exactly one line is allowed, so neither the old nor the changed text was printed.
  EXPECT_THAT(printed, ElementsAre(HasSubstr("Failed to read file")));
}

}  // namespace
}  // namespace halvo
