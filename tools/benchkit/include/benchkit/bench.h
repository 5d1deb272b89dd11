// Measures our code and a peer on the same work, and prints one row for each goal. It brings its own `main`.
//
//   HALVO_BENCHMARK(Parsing) {
//     const auto [ours, peer] = benchkit::Race([&] { Parse(text); }, [&] { PeerParse(text); });
//     benchkit::Report("parse 12 MB / peer's name", ours, peer, benchkit::TimesAsFast(1.5));
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string_view>
#include <utility>

namespace halvo::benchkit {

using Work = std::function<void()>;

/// The fastest and the median of several runs, or a figure measured once, which is both. The fastest is what the work
/// itself costs; the distance of the median from it shows how much of a ratio is the machine's noise.
struct Figure {
  Figure(double once) : best(once), median(once) {}
  Figure(double fastest, double middle, int run_count) : best(fastest), median(middle), runs(run_count) {}

  double best;
  double median;
  int runs = 1;
};

inline Figure operator/(const Figure& figure, double divisor) {
  return {figure.best / divisor, figure.median / divisor, figure.runs};
}
inline Figure operator*(double factor, const Figure& figure) {
  return {factor * figure.best, factor * figure.median, figure.runs};
}

/// The seconds of several runs. One run should last a millisecond or more.
Figure Time(const Work& work);

/// `Time` of both, run in turns so that they meet the same disturbances.
std::pair<Figure, Figure> Race(const Work& ours, const Work& peer);

/// By how many bytes the process's resident memory grows, at its highest, during one run.
double PeakMemory(const Work& work);

struct Goal {
  enum class Kind { kTimesAsFast, kAtMost };
  Kind kind;
  double ratio;
  bool informs = false;
};

/// The peer's figure divided by ours is at least `ratio`.
constexpr Goal TimesAsFast(double ratio) { return {Goal::Kind::kTimesAsFast, ratio}; }

/// Our figure divided by the peer's, or by a stated limit, is at most `ratio`.
constexpr Goal AtMost(double ratio) { return {Goal::Kind::kAtMost, ratio}; }

/// A row that shows where we stand beside a peer, with no goal to meet: it counts neither as met nor as short. Its
/// ratio is the peer's figure divided by ours, or with `kAtMost` ours divided by the peer's.
constexpr Goal Information(Goal::Kind kind = Goal::Kind::kTimesAsFast) { return {kind, 0, true}; }

/// kCount is a plain number, such as of mappings.
enum class Unit { kSeconds, kBytes, kCount };

/// Judges the goal by the fastest runs, and prints the medians beside them where both sides ran several times.
void Report(std::string_view name, const Figure& ours, const Figure& peer, Goal goal, Unit unit = Unit::kSeconds);

bool Register(const char* name, void (*benchmark)());

}  // namespace halvo::benchkit

#define HALVO_BENCHMARK(name)                                                           \
  static void name();                                                                   \
  static const bool name##_is_registered = ::halvo::benchkit::Register(#name, &(name)); \
  static void name()
