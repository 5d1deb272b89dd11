// Records allocations under tags and with their call stacks, then reports what is still alive.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "hvmalloc/memory_profiler.h"

using halvo::hvmalloc::MemoryProfiler;

namespace {

/// The profiler intercepts nothing: the program's allocator reports to it.
void* Allocate(std::size_t size) {
  void* const memory = std::malloc(size);
  RegisterAllocation(memory, static_cast<std::uint32_t>(size));
  return memory;
}

void Free(void* memory) {
  UnRegisterAllocation(memory);
  std::free(memory);
}

}  // namespace

int main() {
  MemoryProfiler& profiler = MemoryProfiler::Instance();
  profiler.StaticInitialize();
  profiler.SetRecordMode(halvo::hvmalloc::RecordMode_Stacks);

  profiler.PushTag("level", false);
  void* const kept = Allocate(4000);
  Free(Allocate(100));
  profiler.PopTag();

  std::vector<MemoryProfiler::RootAllocationInfo> tags;
  profiler.GetTagGroupInfo(tags);
  for (const auto& tag : tags) std::cout << "tag " << tag.name << ": " << tag.size << " bytes\n";

  // leaks_by_count.txt and leaks_by_size.txt, with the call stack of each allocation that lives.
  profiler.ReportLeaks("leaks.txt");
  std::ifstream report("leaks_by_size.txt");
  for (std::string line; std::getline(report, line);) std::cout << line << '\n';
  Free(kept);
}
