// What the launcher's threads cost beside the interpreter's own: every thread it starts also gets a stack for the crash
// handler. Each figure is measured inside the process, so that the start of the process is left out.

#include <algorithm>
#include <limits>
#include <string>

#include "benchkit/bench.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo {
namespace {

constexpr int kRounds = 5;

/// The same script for both: it writes one figure to standard output, where the launcher's `print` would log it.
std::string Script(const std::string& body) {
  return "import os, threading, time\ndef measure():\n" + body +
         "def init(_=None):\n    os.write(1, repr(measure()).encode())\n";
}

/// Runs the script in the launcher and in python3.11 by turns, and gives the least figure of each.
std::pair<double, double> Race(const std::string& body) {
  testkit::TempDir game;
  game.Write("script/init.py", Script(body));
  game.Write("alone.py", Script(body) + "init()\n");
  double ours = std::numeric_limits<double>::infinity(), peer = ours;
  for (int round = 0; round < kRounds; ++round) {
    ours = std::min(ours, std::stod(testkit::OutputOf({{testkit::BuiltFile("launcher")}, game.Path()})));
    peer = std::min(peer, std::stod(testkit::OutputOf(testkit::Python({"-I", game / "alone.py"}))));
  }
  return {ours, peer};
}

HALVO_BENCHMARK(ShortThreads) {
  const auto [ours, peer] = Race(R"(    start = time.perf_counter()
    for _ in range(10_000):
        thread = threading.Thread(target=int)
        thread.start()
        thread.join()
    return time.perf_counter() - start
)");
  benchkit::Report("10,000 short threads, one after another / python3.11", ours, peer, benchkit::AtMost(1.15));
}

HALVO_BENCHMARK(MappingsPerThread) {
  constexpr int kThreads = 200;
  constexpr double kHandlerStackMappings = 2;  // The stack and its guard.
  const auto [ours, peer] = Race("    threads = " + std::to_string(kThreads) + R"(
    mappings = lambda: len(open('/proc/self/maps').readlines())
    release, started = threading.Event(), threading.Semaphore(0)
    def wait():
        started.release()
        release.wait()
    before = mappings()
    pool = [threading.Thread(target=wait) for _ in range(threads)]
    for thread in pool: thread.start()
    for thread in pool: started.acquire()
    during = mappings()
    release.set()
    for thread in pool: thread.join()
    return (during - before) / threads
)");
  benchkit::Report("mappings a live thread holds / python3.11's + 2", ours, peer + kHandlerStackMappings,
                   benchkit::AtMost(1), benchkit::Unit::kCount);
}

}  // namespace
}  // namespace halvo
