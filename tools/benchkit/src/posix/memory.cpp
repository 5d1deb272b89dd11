#include <malloc.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "benchkit/bench.h"

namespace halvo::benchkit {
namespace {

double HighestResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;) {
    if (double kibibytes; word == "VmHWM:" && status >> kibibytes) return kibibytes * 1024;
  }
  throw std::runtime_error("the peak of resident memory cannot be read");
}

void ForgetHighestResidentBytes() {
  if (!(std::ofstream("/proc/self/clear_refs") << "5" << std::flush)) {
    throw std::runtime_error("the peak of resident memory cannot be reset");
  }
}

}  // namespace

double PeakMemory(const Work& work) {
  malloc_trim(0);  // Otherwise the work would reuse pages that are resident already, and seem to need none.
  ForgetHighestResidentBytes();
  const double before = HighestResidentBytes();
  work();
  return HighestResidentBytes() - before;
}

}  // namespace halvo::benchkit
