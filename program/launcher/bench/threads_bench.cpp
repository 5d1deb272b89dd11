// What the launcher's threads cost beside the interpreter's own: every thread it starts also gets a stack for the crash
// handler, which a few later threads reuse and the rest give back. Each figure is measured inside the process, so
// that the start of the process is left out.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "benchkit/bench.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo {
namespace {

constexpr int kRounds = 5;

benchkit::Figure AddTo(const benchkit::Figure& figure, double allowance) {
  return {figure.best + allowance, figure.median + allowance, figure.runs};
}

/// The same script for both: it writes one figure to standard output, where the launcher's `print` would log it.
std::string Script(const std::string& body) {
  return "import os, threading, time\ndef measure():\n" + body +
         "def init(_=None):\n    os.write(1, repr(measure()).encode())\n";
}

/// Runs the script in the launcher and in python3.11 by turns, and gives the least figure and the median of each.
std::pair<benchkit::Figure, benchkit::Figure> Race(const std::string& body) {
  testkit::TempDir game;
  game.Write("script/init.py", Script(body));
  game.Write("alone.py", Script(body) + "init()\n");
  std::vector<double> ours, peer;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(std::stod(testkit::OutputOf({{testkit::BuiltFile("launcher")}, game.Path()})));
    peer.push_back(std::stod(testkit::OutputOf(testkit::Python({"-I", game / "alone.py"}))));
  }
  const auto figure = [](std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    return benchkit::Figure(values.front(), values[values.size() / 2], static_cast<int>(values.size()));
  };
  return {figure(ours), figure(peer)};
}

/// Starts 10,000 threads that each wait on an event, and lets them end; `figure` is an expression of what the
/// script measured: `started` (seconds until all had started), `grown` (bytes of resident memory more after they have
/// ended than before) and `mappings` (mappings more after they have ended than before).
std::string LiveThreads(const std::string& figure) {
  return R"(    threads = 10_000
    def measures():
        mappings = len(open('/proc/self/maps').readlines())
        resident = [int(line.split()[1]) for line in open('/proc/self/status') if line.startswith('VmRSS:')][0]
        return mappings, resident * 1024
    release, started_one = threading.Event(), threading.Semaphore(0)
    def wait():
        started_one.release()
        release.wait()
    mappings_before, resident_before = measures()
    start = time.perf_counter()
    pool = [threading.Thread(target=wait) for _ in range(threads)]
    for thread in pool: thread.start()
    for thread in pool: started_one.acquire()
    started = time.perf_counter() - start
    release.set()
    for thread in pool: thread.join()
    mappings_after, resident_after = measures()
    grown, mappings = resident_after - resident_before, mappings_after - mappings_before
    return )" +
         figure + "\n";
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
  benchkit::Report("mappings a live thread holds / python3.11's + 2", ours, AddTo(peer, kHandlerStackMappings),
                   benchkit::AtMost(1), benchkit::Unit::kCount);
}

HALVO_BENCHMARK(LiveThreadsStart) {
  const auto [ours, peer] = Race(LiveThreads("started"));
  benchkit::Report("10,000 live threads start / python3.11", ours, peer, benchkit::AtMost(1.5));
}

HALVO_BENCHMARK(LiveThreadsGiveBackMemory) {
  constexpr double kAllowance = 8 << 20;
  const auto [ours, peer] = Race(LiveThreads("grown"));
  benchkit::Report("resident memory grown after 10,000 threads end / python3.11's + 8 MiB", ours,
                   AddTo(peer, kAllowance), benchkit::AtMost(1), benchkit::Unit::kBytes);
}

HALVO_BENCHMARK(LiveThreadsGiveBackMappings) {
  constexpr double kAllowance = 64;
  const auto [ours, peer] = Race(LiveThreads("mappings"));
  benchkit::Report("mappings left after 10,000 threads end / python3.11's + 64", ours, AddTo(peer, kAllowance),
                   benchkit::AtMost(1), benchkit::Unit::kCount);
}

}  // namespace
}  // namespace halvo
