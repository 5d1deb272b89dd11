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

/// The seconds that the fastest of several runs takes. One run should last a millisecond or more.
double Time(const Work& work);

/// `Time` of both, run in turns so that they meet the same disturbances.
std::pair<double, double> Race(const Work& ours, const Work& peer);

/// By how many bytes the process's resident memory grows, at its highest, during one run.
double PeakMemory(const Work& work);

struct Goal {
  enum class Kind { kTimesAsFast, kAtMost };
  Kind kind;
  double ratio;
};

/// The peer's figure divided by ours is at least `ratio`.
constexpr Goal TimesAsFast(double ratio) { return {Goal::Kind::kTimesAsFast, ratio}; }

/// Our figure divided by the peer's, or by a stated limit, is at most `ratio`.
constexpr Goal AtMost(double ratio) { return {Goal::Kind::kAtMost, ratio}; }

/// kCount is a plain number, such as of mappings.
enum class Unit { kSeconds, kBytes, kCount };

void Report(std::string_view name, double ours, double peer, Goal goal, Unit unit = Unit::kSeconds);

bool Register(const char* name, void (*benchmark)());

}  // namespace halvo::benchkit

#define HALVO_BENCHMARK(name)                                                           \
  static void name();                                                                   \
  static const bool name##_is_registered = ::halvo::benchkit::Register(#name, &(name)); \
  static void name()
