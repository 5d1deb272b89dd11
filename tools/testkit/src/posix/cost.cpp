/*
 * Measures the time of some work and how far it raises resident memory, from the kernel's figures
 * for this process. The peak is reset before the starting level is read, or an earlier, higher
 * peak would count as the work's.
 */
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>

#include "testkit/cost.h"

namespace halvo::testkit {
namespace {

// The field includes its colon, as words are split at white space: "VmRSS: 2048 kB" gives 2097152.
std::uint64_t ResidentBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;) {
    if (std::uint64_t kibibytes; word == field && status >> kibibytes) return kibibytes * 1024;
  }
  throw std::runtime_error(std::string("no ") + field + " in /proc/self/status");
}

}  // namespace

Cost Measure(const std::function<void()>& work) {
  malloc_trim(0);  // Otherwise the work could reuse resident pages, and seem to need none.
  // Writing 5 lowers the recorded peak to the present resident size.
  if (!(std::ofstream("/proc/self/clear_refs") << "5" << std::flush)) {
    throw std::runtime_error("the peak of resident memory cannot be reset");
  }
  const std::uint64_t before = ResidentBytes("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const std::uint64_t peak = ResidentBytes("VmHWM:");
  return {elapsed.count(), peak > before ? peak - before : 0};
}

}  // namespace halvo::testkit
