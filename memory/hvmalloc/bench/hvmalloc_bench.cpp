#include <tbb/scalable_allocator.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "benchkit/bench.h"
#include "hvmalloc/memory_manager.h"
#include "hvmalloc/memory_profiler.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::hvmalloc {
namespace {

using benchkit::AtMost;

constexpr int kPairs = 100'000;
constexpr char kThreadsVariable[] = "HALVO_PEER_THREADS";

/// Allocates and frees `kPairs` blocks of mixed sizes, with a few hundred of them alive at any time.
template <auto allocate, auto free>
void Churn() {
  constexpr int kAlive = 256;
  void* blocks[kAlive] = {};
  for (int i = 0; i < kPairs + kAlive; ++i) {
    void*& block = blocks[i % kAlive];
    if (block) free(block);
    block = i < kPairs ? allocate(24 + i % 29 * 16) : nullptr;
    benchmark::DoNotOptimize(block);
  }
}

void* RecordedMalloc(std::size_t size) {
  void* block = std::malloc(size);
  RegisterAllocation(block, size);
  return block;
}

void RecordedFree(void* block) {
  UnRegisterAllocation(block);
  std::free(block);
}

benchkit::Figure SecondsForAPair(int thread_count, void (*churn)()) {
  const benchkit::Figure seconds = benchkit::Time([&] {
    std::vector<std::jthread> threads;
    for (int i = 0; i < thread_count; ++i) threads.emplace_back(churn);
  });
  return seconds / kPairs;
}

/// This program again, timing the plain loop in its own process.
benchkit::Figure UnderHeaptrack(int thread_count) {
  const testkit::TempDir dir;
  const std::string output = testkit::OutputOf({{"heaptrack", testkit::BuiltFile("hvmalloc_bench"), "PlainLoop"},
                                                dir.Path(),
                                                {{kThreadsVariable, std::to_string(thread_count)}}});
  const auto field = [&output](const std::string& name) {
    return std::stod(output.substr(output.find(name + "=") + name.size() + 1));
  };
  return {field("seconds"), field("median"), static_cast<int>(field("runs"))};
}

HALVO_BENCHMARK(PlainLoopForThePeer) {
  if (const char* threads = std::getenv(kThreadsVariable)) {
    const benchkit::Figure seconds = SecondsForAPair(std::atoi(threads), Churn<malloc, free>);
    std::printf("runs=%d median=%.9g seconds=%.9g\n", seconds.runs, seconds.median, seconds.best);
  }
}

HALVO_BENCHMARK(Entries) {
  const auto compare = [](const char* name, void (*ours)(), void (*bare)()) {
    const auto [our_time, bare_time] = benchkit::Race(ours, bare);
    benchkit::Report(name, our_time / kPairs, bare_time / kPairs, AtMost(1.1));
  };
  compare("C entries / malloc", Churn<HALV_MALLOC_C, HALV_FREE_C>, Churn<malloc, free>);
  compare("scalable entries / scalable_malloc", Churn<MemoryManager::ScalableMalloc, MemoryManager::ScalableFree>,
          Churn<scalable_malloc, scalable_free>);
}

HALVO_BENCHMARK(Recording) {
  for (const int threads : {1, 4}) {
    const benchkit::Figure peer = UnderHeaptrack(threads);
    for (const auto& [mode, goal] : {std::pair(RecordMode_Tags, 0.6), std::pair(RecordMode_Stacks, 1.5)}) {
      MemoryManager::StaticInitialize();
      MemoryProfiler::Instance().SetRecordMode(mode);
      const std::string name = "mode " + std::to_string(mode) + (threads == 1 ? ", one thread" : ", four threads");
      benchkit::Report(name + " / heaptrack", SecondsForAPair(threads, Churn<RecordedMalloc, RecordedFree>), peer,
                       AtMost(goal));
    }
  }
  MemoryProfiler::Instance().SetRecordMode(RecordMode_Off);
}

HALVO_BENCHMARK(RecordSize) {
  // Just past a power of two, where the table has doubled and is at its emptiest.
  constexpr std::uintptr_t kLive = (1 << 20) + 1000;
  MemoryManager::StaticInitialize();
  MemoryProfiler::Instance().SetRecordMode(RecordMode_Tags);
  const double bytes = benchkit::PeakMemory([] {
    for (std::uintptr_t i = 1; i <= kLive; ++i) RegisterAllocation(reinterpret_cast<void*>(i * 48), 32);
  });
  benchkit::Report("mode 1, memory for a live allocation / 100 bytes", bytes / kLive, 100, AtMost(1),
                   benchkit::Unit::kBytes);
}

}  // namespace
}  // namespace halvo::hvmalloc
