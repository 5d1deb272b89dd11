/*
 * Checks the bytes that the profiler counts for each tag, by feeding it invented addresses and
 * comparing the resulting rows as text. Each test has a profiler of its own, but the counters of
 * MemoryManager are shared by the process, so the fixture notes their value first and looks only
 * at the change. The last test does the same with many threads at once.
 */
#include <gmock/gmock.h>

#include <barrier>
#include <thread>

#include "hvmalloc/memory_manager.h"
#include "hvmalloc/memory_profiler.h"
#include "namehash/namehash.h"
#include "testkit/files.h"

namespace halvo::hvmalloc {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// Makes distinct addresses 16 bytes apart, so 3 becomes 48. They serve as keys and lead to no
// memory.
const void* Address(std::uintptr_t number) { return reinterpret_cast<const void*>(number * 16); }

class TagsTest : public testing::Test {
 protected:
  TagsTest() {
    profiler.StaticInitialize();
    profiler.SetRecordMode(RecordMode_Tags);
  }
  ~TagsTest() override { profiler.SetRecordMode(RecordMode_Off); }

  void Allocate(std::uintptr_t block, std::uint32_t size) {
    profiler.OnRecordAlloc(Address(block), size, MemTag_UnTagged, MemAllocType_C);
  }
  void Free(std::uintptr_t block) { profiler.OnRecordFree(Address(block), MemAllocType_C); }

  /// "group/name size", and the detail if there is one.
  std::vector<std::string> Rows() {
    std::vector<MemoryProfiler::RootAllocationInfo> tags;
    profiler.GetTagGroupInfo(tags);
    std::vector<std::string> rows;
    for (const auto& tag : tags) {
      rows.push_back(std::string(tag.group_name) + '/' + tag.name + ' ' + std::to_string(tag.size) +
                     (tag.has_detail ? ' ' + tag.detail : ""));
    }
    return rows;
  }

  // The subtraction is unsigned, and the signed result turns a fall below the starting value into
  // a negative number.
  std::int64_t Allocated() const { return MemoryManager::Instance().GetAllocSize() - allocated_before_; }

  MemoryProfiler profiler;

 private:
  std::uint64_t allocated_before_ = MemoryManager::Instance().GetAllocSize();
};

TEST_F(TagsTest, BytesGoToTheActiveTagAndItsGroup) {
  Allocate(1, 1);
  // The bits from 16 upwards do not take part in choosing the tag, so this pushes plain Cloth. The
  // flag becomes the "##T" of the key.
  profiler.PushTag((1 << 16) + MemTag_Cloth, true);
  EXPECT_EQ(profiler.GetActiveHashTag(), static_cast<std::uint32_t>(NameHashLegacy("Cloth##T")));
  Allocate(2, 2);
  for (const char* detail : {"grass.png", "stone.png"}) {
    profiler.PushTag(MemTag_Texture, detail, false);
    if (detail[0] == 's') {
      // Each push with a detail is a tag of its own, numbered in the order of pushing.
      EXPECT_EQ(profiler.GetActiveHashTag(), static_cast<std::uint32_t>(NameHashLegacy("Texture##F##1Detail")));
    }
    // MemTag_UnTagged means the active tag here, so both texts join the detail just pushed:
    // "grass.png##A##B".
    profiler.AppendDetail(MemTag_UnTagged, "A");
    profiler.AppendDetail(MemTag_UnTagged, "B");
    Allocate(detail[0], 3);
    profiler.PopTag();
  }
  // Both textures are popped, so Cloth is active again and gets 2 + 20 = 22 bytes.
  Allocate(3, 20);
  profiler.PushTag("Foo", true);
  Allocate(4, 4);
  profiler.PushTag(50, true);
  Allocate(5, 5);
  profiler.PushTag("", true);
  Allocate(6, 6);
  // Only four tags are still pushed. The surplus pops do nothing, and the next block goes to
  // UnTagged, for 1 + 10 = 11 bytes.
  for (int i = 0; i < 9; ++i) profiler.PopTag();
  Allocate(7, 10);

  EXPECT_THAT(Rows(), UnorderedElementsAre("UnTagged/UnTagged 11", "Dynamic/Cloth 22",
                                           "Render/Texture 3 grass.png##A##B", "Render/Texture 3 stone.png##A##B",
                                           "Foo/Foo 4", "MemTag_EmptyName/MemTag_EmptyName 5", "##T/##T 6"));
}

TEST_F(TagsTest, ANameFindsItsGroupOnlyWhenItIsATagsNameToTheLetter) {
  const struct {
    int tag;
    const char* name;
  } kPushes[] = {{MemTag_AniamtionGraph, nullptr},
                 {MemTag_ShaderCompositorManger, nullptr},
                 {MemTag_AniamtionGraph + 1, nullptr},
                 {0, "texture"},
                 {0, "AnimationGraph"},
                 {0, "Material"}};
  std::uintptr_t block = 0;
  for (const auto& [tag, name] : kPushes) {
    name ? profiler.PushTag(std::string(name), false) : profiler.PushTag(tag, false);
    ++block;
    // The size equals the number of the push, so each row shows which push it came from.
    Allocate(block, block);
    profiler.PopTag();
  }
  EXPECT_THAT(Rows(), UnorderedElementsAre("Animation/AniamtionGraph 1", "Render/ShaderCompositorManger 2",
                                           "MemTag_EmptyName/MemTag_EmptyName 3", "texture/texture 4",
                                           "AnimationGraph/AnimationGraph 5", "Render/Material 6"));
}

TEST_F(TagsTest, SumsFollowFreesAndOutgrow32Bits) {
  Allocate(1, 100);
  Allocate(1, 50);
  EXPECT_THAT(Rows(), ElementsAre("UnTagged/UnTagged 150"));
  // The record of this address holds the later 50 bytes. The first free takes those off, the
  // second finds no record, and 100 remain.
  Free(1);
  Free(1);
  EXPECT_THAT(Rows(), ElementsAre("UnTagged/UnTagged 100"));

  Allocate(2, 3'000'000'000);
  Allocate(3, 3'000'000'000);
  // However often the profiler updates, no byte may be counted twice: 100 + 2 * 3000000000 =
  // 6000000100.
  for (int i = 0; i < 600; ++i) profiler.Update();
  EXPECT_THAT(Rows(), ElementsAre("UnTagged/UnTagged 6000000100"));
  EXPECT_EQ(Allocated(), 6'000'000'100);

  profiler.StaticInitialize();
  EXPECT_THAT(Rows(), IsEmpty());
}

TEST_F(TagsTest, ReportedMemoryCountsOnceForEachKey) {
  profiler.Report(MemTag_UnTagged, Address(1), 500);
  // This key already has its 500 bytes, so the 200 are ignored. So are the -50 below, for a key
  // never reported.
  profiler.Report(MemTag_UnTagged, Address(1), 200);
  profiler.Report(MemTag_UnTagged, Address(2), -50);
  // Reported bytes alone make no row; they are added once the tag has live allocations, as the
  // next check shows.
  EXPECT_THAT(Rows(), IsEmpty());
  Allocate(9, 1000);
  EXPECT_THAT(Rows(), ElementsAre("UnTagged/UnTagged 1500"));

  profiler.PushTag("Other", true);
  // Charged to UnTagged, which the key was first reported under, and not to Other. The entry ends
  // at 500 - 550 = -50. The counters take the whole amount: -50 reads as UINT64_MAX - 49 unsigned,
  // and 1000 - 50 = 950.
  profiler.Report(MemTag_UnTagged, Address(1), -550);
  EXPECT_THAT(Rows(), ElementsAre("UnTagged/UnTagged 1000"));
  EXPECT_EQ(profiler.GetReportedSize(), UINT64_MAX - 49);
  EXPECT_EQ(Allocated(), 950);
}

TEST_F(TagsTest, NothingIsRecordedWhileOffOrLocked) {
  profiler.LockRecursive();
  // The lock keeps allocations from being recorded, but the tag is still pushed, as the row at the
  // end shows.
  profiler.PushTag("Locked", true);
  profiler.SnapShot("");
  EXPECT_TRUE(profiler.IsRecursiveLock());
  Allocate(1, 1);
  profiler.UnLockRecursive();

  profiler.SetRecordMode(RecordMode_Off);
  // Ignored while recording is off, so Locked stays active for the 400 bytes.
  profiler.PopTag();
  Allocate(2, 2);
  profiler.SetRecordMode(3);
  Allocate(3, 400);
  EXPECT_THAT(Rows(), ElementsAre("Locked/Locked 400"));
  EXPECT_THAT(profiler.Diff(9, ""), IsEmpty());
}

TEST_F(TagsTest, ThreadsThatFreeEachOthersBlocksAndEndLeaveExactSums) {
  constexpr int kThreads = 8, kRounds = 3, kBlocks = 400, kSize = 32;
  const testkit::TempDir dir;
  profiler.SetRecordMode(RecordMode_Stacks);
  profiler.SnapShot("");
  {
    const std::jthread observer([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        profiler.Update();
        profiler.ReportLeaks(dir / "leaks");
      }
    });
    // Each round's threads may get the system's ids of the previous round's.
    for (int round = 0; round < kRounds; ++round) {
      // No two blocks of the test share a number. The remainder lets the last thread's neighbour
      // be thread 0.
      const auto block = [&](int thread, int index) {
        return ((round * kThreads) + thread % kThreads) * kBlocks + index;
      };
      std::barrier all_allocated(kThreads);
      // Declared after the barrier, so the threads are joined before the barrier that they use is
      // destroyed.
      std::vector<std::jthread> threads;
      for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
          profiler.PushTag(thread % 2 ? "Odd" : "Even", true);
          for (int i = 0; i < kBlocks; ++i) Allocate(block(thread, i), kSize);
          // Each thread frees its neighbour's blocks, so all of them must have been recorded by
          // then.
          all_allocated.arrive_and_wait();
          // An even thread starts at 1 and leaves its odd neighbour one block; an odd thread
          // starts at 2 and leaves two.
          for (int i = 1 + thread % 2; i < kBlocks; ++i) Free(block(thread + 1, i));
        });
      }
    }
  }
  // Each odd thread keeps one block and each even one two.
  EXPECT_THAT(Rows(), UnorderedElementsAre("Odd/Odd 384", "Even/Even 768"));
  // In each of 3 rounds, 4 odd threads keep 1 block and 4 even ones 2: 3 * (4 + 8) = 36 blocks of
  // 32 bytes, or 1152.
  EXPECT_EQ(Allocated(), 1152);
  EXPECT_EQ(profiler.Diff(1, "").at(0).second, std::pair(1152, 36));
}

}  // namespace
}  // namespace halvo::hvmalloc
