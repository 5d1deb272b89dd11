#pragma once

#include <malloc.h>

#include <utility>

#include "benchkit/bench.h"

namespace halvo::hvio3::bench {

/// Left alone, the allocator keeps the pages of one run for the next as its thresholds allow, and those follow the
/// sizes that either side of a race last freed, so that one side may find warm memory where the other pays for fresh
/// pages. Here both pay for them before every run, as a program's first load would.
inline std::pair<benchkit::Figure, benchkit::Figure> RaceOnFreshMemory(const benchkit::Work& ours,
                                                                       const benchkit::Work& peer) {
  const auto after_trim = [](const benchkit::Work& work) {
    return [&work] {
      malloc_trim(0);
      work();
    };
  };
  return benchkit::Race(after_trim(ours), after_trim(peer));
}

}  // namespace halvo::hvio3::bench
