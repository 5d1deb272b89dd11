/*
 * Times pieces of work and prints a comparison row for each goal, and holds the program's `main`.
 * Benchmarks enter a shared list through `Register` while static objects are initialised; `main`
 * then runs those whose names contain its argument. A benchmark gets its figures from `Time` or
 * `Race`, which collect runs in a stopwatch, and hands them to `Report`.
 */
#include "benchkit/bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace halvo::benchkit {
namespace {

constexpr int kLeastRuns = 5;
constexpr double kLeastSeconds = 0.5;

struct Benchmark {
  std::string_view name;
  void (*run)();
};

// A static inside a function is made on first use, so registration works whatever order the source
// files' static objects are initialised in.
std::vector<Benchmark>& Benchmarks() {
  static std::vector<Benchmark> benchmarks;
  return benchmarks;
}

std::string library_name;

class Stopwatch {
 public:
  void Run(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    runs_.push_back(seconds);
    total_ += seconds;
  }

  // Both limits must be reached: work of 1 ms runs about 500 times, while work of 2 s still runs
  // five times.
  bool HasEnough() const { return runs_.size() >= kLeastRuns && total_ >= kLeastSeconds; }

  // Sorts the runs in place. With five the median is the third, with six the mean of the third and
  // fourth. There must be at least one run.
  Figure Figures() {
    std::sort(runs_.begin(), runs_.end());
    const std::size_t middle = runs_.size() / 2;
    const double median = runs_.size() % 2 == 1 ? runs_[middle] : (runs_[middle - 1] + runs_[middle]) / 2;
    return {runs_.front(), median, static_cast<int>(runs_.size())};
  }

 private:
  std::vector<double> runs_;
  double total_ = 0;
};

struct Scale {
  double size;
  const char* name;
};
constexpr Scale kTimeScales[] = {{1e-9, "ns"}, {1e-6, "us"}, {1e-3, "ms"}, {1, "s"}};
constexpr Scale kByteScales[] = {{1, "B"}, {1 << 10, "KiB"}, {1 << 20, "MiB"}, {1 << 30, "GiB"}};
constexpr Scale kCountScales[] = {{1, ""}};

std::string Describe(double figure, Unit unit) {
  const std::span<const Scale> scales = unit == Unit::kSeconds ? std::span<const Scale>(kTimeScales)
                                        : unit == Unit::kBytes ? std::span<const Scale>(kByteScales)
                                                               : std::span<const Scale>(kCountScales);
  // The scales ascend, so the last one that the figure reaches wins: 0.0025 s becomes "2.50 ms"
  // and 1536 bytes "1.50 KiB". A figure below the first scale keeps that one.
  Scale fitting = scales.front();
  for (const Scale& scale : scales) {
    if (figure >= scale.size) fitting = scale;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%s%s", figure / fitting.size, *fitting.name ? " " : "", fitting.name);
  return text;
}

}  // namespace

Figure Time(const Work& work) {
  Stopwatch watch;
  while (!watch.HasEnough()) watch.Run(work);
  return watch.Figures();
}

std::pair<Figure, Figure> Race(const Work& ours, const Work& peer) {
  Stopwatch our_watch, peer_watch;
  // Stops as soon as either side has enough, always after a whole round, so both have equally many
  // runs. With 0.01 s against 0.2 s, five rounds suffice: the slower side has reached 1 s, the
  // faster only 0.05 s.
  while (!our_watch.HasEnough() && !peer_watch.HasEnough()) {
    our_watch.Run(ours);
    peer_watch.Run(peer);
  }
  return {our_watch.Figures(), peer_watch.Figures()};
}

void Report(std::string_view name, const Figure& ours, const Figure& peer, Goal goal, Unit unit) {
  const bool at_most = goal.kind == Goal::Kind::kAtMost;
  const bool informs = goal.informs;
  const auto ratio_of = [at_most](double our_figure, double peer_figure) {
    return at_most ? our_figure / peer_figure : peer_figure / our_figure;
  };
  // With 2 s for ours and 3 s for the peer, `TimesAsFast(1.5)` gets 3 / 2 = 1.5 and is met;
  // `AtMost` would divide the other way and get 0.67.
  const double ratio = ratio_of(ours.best, peer.best);
  const bool met = at_most ? ratio <= goal.ratio : ratio >= goal.ratio;
  // A figure measured once has the same number as best and median, so its median would tell
  // nothing and a dash is printed.
  const bool has_medians = ours.runs > 1 && peer.runs > 1;
  char median_ratio[16] = "-";
  if (has_medians) std::snprintf(median_ratio, sizeof median_ratio, "%.3g", ratio_of(ours.median, peer.median));
  char goal_text[16] = "";
  if (!informs) std::snprintf(goal_text, sizeof goal_text, "%s %6g", at_most ? "<=" : ">=", goal.ratio);
  // The strings that Describe returns live until the whole call ends, so their pointers stay valid
  // while printf reads them.
  std::printf("%-13s %-54s %11s %11s %8.3g %11s %11s %8s %9s  %s\n", library_name.c_str(), std::string(name).c_str(),
              Describe(ours.best, unit).c_str(), Describe(peer.best, unit).c_str(), ratio,
              has_medians ? Describe(ours.median, unit).c_str() : "-",
              has_medians ? Describe(peer.median, unit).c_str() : "-", median_ratio, goal_text,
              informs ? "information"
              : met   ? "met"
                      : "SHORT");
  std::fflush(stdout);
}

// The list keeps a view of the name, not a copy, so the name must outlive it, as the macro's
// string literal does. The result only gives the macro a static to initialise.
bool Register(const char* name, void (*benchmark)()) {
  Benchmarks().push_back({name, benchmark});
  return true;
}

}  // namespace halvo::benchkit

int main(int argc, char** argv) {
  using namespace halvo::benchkit;
  const std::string program = std::filesystem::path(argv[0]).filename();
  // A program called hvio_bench gives "hvio"; without that ending rfind gives npos and the whole
  // name stays.
  library_name = program.substr(0, program.rfind("_bench"));
  const std::string_view wanted = argc > 1 ? argv[1] : "";
  for (const Benchmark& benchmark : Benchmarks()) {
    if (benchmark.name.find(wanted) != std::string_view::npos) benchmark.run();
  }
}
