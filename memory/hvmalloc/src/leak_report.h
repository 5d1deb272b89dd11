// The text files of leaks and differences. A file that cannot be written is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvo::hvmalloc {

/// The live allocations of one call stack.
struct LeakGroup {
  std::string text;
  std::int64_t size;
  std::int64_t count;
};

/// The same groups in both orders, each with the largest first.
struct Ranking {
  explicit Ranking(std::vector<LeakGroup> groups);

  std::vector<LeakGroup> by_count;
  std::vector<LeakGroup> by_size;
};

void WriteLeakReports(const Ranking& leaks, const std::string& path);
void WriteDiffReport(const Ranking& added, const std::string& path);

}  // namespace halvo::hvmalloc
