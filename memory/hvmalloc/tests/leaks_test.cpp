/*
 * Follows recorded stacks from the allocation to the finished report. Blocks are registered from
 * functions with known names, and the groups, sizes and files that come out are compared with what
 * those calls must give. One test runs a separate program and reads the files it leaves. The
 * fixture's tests share the process-wide profiler, so each starts it afresh in stack mode and
 * switches it off at the end.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "hvmalloc/memory_manager.h"
#include "hvmalloc/memory_profiler.h"
#include "testkit/files.h"
#include "testkit/isolation.h"
#include "testkit/process.h"

namespace halvo::hvmalloc {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Pair;
using testing::StartsWith;

// Only the addresses matter. The sizes registered with them are free to choose, so a test can
// report gigabytes without allocating them.
char blocks[100];

// The assembler statements keep these functions on the stack.
[[gnu::noinline]] void LoadMesh(int block, std::uint32_t size) {
  RegisterAllocation(&blocks[block], size);
  // With nothing after the call, the compiler could turn it into a jump, and this function would
  // be missing from the stack.
  asm volatile("# mesh");
}

[[gnu::noinline]] void LoadSound(int block, std::uint32_t size) {
  RegisterAllocation(&blocks[block], size);
  asm volatile("# sound");
}

// A group's text begins with the function that registered the block, so a prefix identifies it and
// the frames of the test runner stay out of the comparison.
auto Entry(const std::string& function, int size, int count) {
  return Pair(StartsWith("halvo::hvmalloc::(anonymous namespace)::" + function + '('), Pair(size, count));
}

class LeaksTest : public testing::Test {
 protected:
  LeaksTest() {
    MemoryManager::StaticInitialize();
    profiler.SetRecordMode(RecordMode_Stacks);
  }
  ~LeaksTest() override { profiler.SetRecordMode(RecordMode_Off); }

  MemoryProfiler& profiler = MemoryProfiler::Instance();
  testkit::TempDir dir;
};

TEST(LeakyProgram, NamesItsLeaksInBothReportsAndInTheDifference) {
  const testkit::TempDir dir;
  EXPECT_EQ(testkit::OutputOf({{testkit::BuiltFile("leaky_program")}, dir.Path()}), "caught\n");

  const auto title = [](const std::string& text) { return "-{22}" + text + "-{22}\n"; };
  // 3 * 100 + 6000 = 6300 bytes, and 6300 / 1024 = 6.152344. The program also leaks a block of 16
  // bytes, which is too small to be recorded, so the count is 4.
  const std::string totals = "Total Leak Size: 6\\.152344\\(KB\\) \nTotal Leak Count: 4\n" + title("Memory Leak List");
  const std::string small = "Size: 300\\(Byte\\) \nCount: 3 \nCallStack:\nLeakSmall\\(\\)\nmain\n[^-]* \n";
  const std::string large = "Size: 5\\.859375\\(KB\\) \nCount: 1 \nCallStack:\nLeakLarge\\(\\)\nmain\n[^-]* \n";
  EXPECT_THAT(dir.Read("memory_leak_by_count.log"),
              MatchesRegex(title("Memory Leak Summury") + totals + title("Memory Leak 0 Sort By Count") + small +
                           title("Memory Leak 1 Sort By Count") + large));
  EXPECT_THAT(dir.Read("memory_leak_by_size.log"),
              MatchesRegex(title("Memory Leak Summury") + totals + title("Memory Leak 0 Sort By Size") + large +
                           title("Memory Leak 1 Sort By Size") + small));
  // The difference goes into a single file that holds both orders, where a leak report makes one
  // file for each.
  EXPECT_THAT(dir.Read("memory_diff.log"), MatchesRegex(title("Memory Diff\\(ADD\\) Summury") + totals +
                                                        title("Memory Diff\\(ADD\\) 0 Sort By Count") + small +
                                                        title("Memory Diff\\(ADD\\) 1 Sort By Count") + large +
                                                        title("Memory Diff\\(ADD\\) 0 Sort By Size") + large +
                                                        title("Memory Diff\\(ADD\\) 1 Sort By Size") + small));
}

TEST_F(LeaksTest, ADifferenceHoldsWhatCameAfterTheSnapshotAndStillLives) {
  LoadSound(0, 9000);
  profiler.SnapShot("");
  // 17 bytes is the smallest size that gets a stack.
  for (int block = 1; block <= 5; ++block) LoadMesh(block, 17);
  LoadSound(6, 1536);
  UnRegisterAllocation(&blocks[1]);
  // Leaving stack mode must not stop frees from dropping stacks. Blocks 1 and 2 are both gone,
  // which leaves 3 * 17 = 51 bytes.
  profiler.SetRecordMode(RecordMode_Tags);
  UnRegisterAllocation(&blocks[2]);

  // The limit of 1 holds for each order by itself: LoadMesh leads by count and LoadSound by size,
  // so two entries come back.
  EXPECT_THAT(profiler.Diff(1, dir / "diff"), ElementsAre(Entry("LoadMesh", 51, 3), Entry("LoadSound", 1536, 1)));
  // The file is not cut at the limit. Index 1 is the second place, which LoadSound takes by count
  // with 1536 / 1024 = 1.5 KB, and LoadMesh by size.
  EXPECT_THAT(dir.Read("diff"),
              MatchesRegex("-{22}Memory Diff\\(ADD\\) Summury-{22}\n.*Count: 4\n-{22}Memory Leak List.*"
                           "Diff\\(ADD\\) 1 Sort By Count-{22}\nSize: 1.500000\\(KB\\) \n.*"
                           "Diff\\(ADD\\) 1 Sort By Size-{22}\nSize: 51\\(Byte\\) \n.*"));

  profiler.SetRecordMode(RecordMode_Stacks);
  LoadSound(7, 9000);
  // Two groups, listed once by count and once by size, make four entries. They are returned even
  // though the folder for the file does not exist.
  EXPECT_THAT(profiler.Diff(9, dir / "missing/diff"), testing::SizeIs(4)) << "the period has ended";
  EXPECT_THAT(profiler.Diff(0, ""), IsEmpty());
}

TEST_F(LeaksTest, TheSuffixGoesIntoTheFileNameAndSizesDoNotWrap) {
  profiler.SnapShot("");
  // 3 * 2^30 is more than a signed 32-bit number can hold.
  for (int block = 0; block < 3; ++block) LoadMesh(block, 1u << 30);
  dir.Write("run.1/other", "");
  // The backslash separates folders too, and the dot in "run.1" is not taken for the start of an
  // extension.
  profiler.ReportLeaks(dir / "run.1\\leaks");
  profiler.SnapShot(dir / "a.b.txt");
  EXPECT_THAT(dir.Read("run.1/leaks_by_size"), HasSubstr("Total Leak Size: 3.000000(GB) \n"));
  EXPECT_THAT(dir.Read("a.b_by_count.txt"), HasSubstr("Total Leak Count: 3\n"));

  // The snapshot above began a new period, so this block is the whole difference. Its size does
  // not fit the int of the result, which stops at INT_MAX.
  LoadSound(9, 3'000'000'000);
  EXPECT_EQ(profiler.Diff(1, "").at(0).second.first, INT_MAX);
}

TEST_F(LeaksTest, ReportsAreNewFilesOfTheUsersAloneWhateverWasPlantedAtTheirNames) {
  namespace fs = std::filesystem;
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  const std::string victims = dir.Write("victims", "the victim's own\n");
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  // Without this bit on the parent folder the other user could not reach the shared one.
  fs::permissions(dir.Path(), fs::perms::others_exec, fs::perm_options::add);
  // In a folder that anybody may write into, another user has put a link to a file of ours, and a file of its own.
  const std::string by_count = shared + "/leaks_by_count.log", by_size = shared + "/leaks_by_size.log";
  ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                            [&] {
                              fs::create_symlink(victims, by_count);
                              testkit::WriteFile(by_size, "");
                              // Everybody may write to this file, so a report could simply be
                              // written into it. The owner and the mode checked below tell a new
                              // file from a reused one.
                              return chmod(by_size.c_str(), 0666);
                            }),
            0);

  LoadMesh(0, 100);
  profiler.ReportLeaks(shared + "/leaks.log");
  EXPECT_EQ(testkit::ReadFile(victims), "the victim's own\n");
  for (const std::string& report : {by_count, by_size}) {
    struct stat status;
    // Unlike stat, this does not follow a link, so a link left in place would fail the check for a
    // regular file.
    ASSERT_EQ(lstat(report.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 0777) == 0600) << report;
    EXPECT_THAT(testkit::ReadFile(report), HasSubstr("Total Leak Count: 1\n"));
  }
}

TEST_F(LeaksTest, SizesReadInTheLargestUnitBelowThem) {
  // The unit changes exactly at a power of 1024, before rounding: 1073741823 is still below 2^30,
  // so it stays in MB although it prints as 1024.000000.
  const struct {
    std::uint32_t size;
    std::string text;
  } kCases[] = {
      {1023, "1023(Byte)"},         {1024, "1.000000(KB)"},
      {1048575, "1023.999023(KB)"}, {1073741823, "1024.000000(MB)"},  // In single precision it is 2^30.
      {2147483647, "2.000000(GB)"},
  };
  for (const auto& [size, text] : kCases) {
    // Starting afresh keeps the record mode; otherwise no stack would be recorded for the next
    // case.
    MemoryManager::StaticInitialize();
    LoadMesh(0, size);
    profiler.ReportLeaks(dir / "sizes");
    EXPECT_THAT(dir.Read("sizes_by_count"), HasSubstr("Total Leak Size: " + text + " \nTotal Leak Count: 1\n"));
  }
}

TEST_F(LeaksTest, OnlyStacksAreReported) {
  profiler.SetRecordMode(RecordMode_Tags);
  LoadMesh(0, 100);
  profiler.ReportLeaks(dir / "tags.log");
  EXPECT_FALSE(std::filesystem::exists(dir / "tags_by_count.log"));

  profiler.SetRecordMode(RecordMode_Stacks);
  // Stack mode writes a report even when it has nothing to list. Block 0 was registered in tag
  // mode and this one is too small, so neither has a stack.
  LoadMesh(1, 16);
  profiler.ReportLeaks(dir / "none.log");
  EXPECT_EQ(dir.Read("none_by_size.log"),
            "----------------------Memory Leak Summury----------------------\n"
            "Total Leak Size: 0(Byte) \nTotal Leak Count: 0\n"
            "----------------------Memory Leak List----------------------\n");
}

[[gnu::noinline]] void Descend(int depth, std::string& text, std::vector<std::uint64_t>& addresses) {
  if (depth > 0) Descend(depth - 1, text, addresses);
  if (depth > 0) return;
  text = MemoryProfiler::GetCurrStackTrace(0);
  addresses = MemoryProfiler::GetCurrStackTraceAddr(0);
  EXPECT_EQ(addresses.at(0), reinterpret_cast<std::uint64_t>(__builtin_return_address(0)));
  // Skipping as many frames as are recorded at most leaves none.
  EXPECT_THAT(MemoryProfiler::GetCurrStackTraceAddr(20), IsEmpty());
}

TEST(CallStacks, BeginWithTheCallerAndEndAfterTwentyFrames) {
  std::string text;
  std::vector<std::uint64_t> addresses;
  // The innermost call has 30 callers of the same name, more than the 20 that are kept, so every
  // line must show Descend.
  Descend(30, text, addresses);
  EXPECT_THAT(text, MatchesRegex("(\t[^\n]*::Descend\\([^\n]*\n){20}"));
  EXPECT_EQ(addresses.size(), 20u);
}

}  // namespace
}  // namespace halvo::hvmalloc
