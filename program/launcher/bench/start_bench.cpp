#include "benchkit/bench.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo {
namespace {

/// A game directory that holds nothing but an `init` with this body.
class Game {
 public:
  explicit Game(const std::string& body) { directory_.Write("script/init.py", "def init(_): " + body); }
  std::string Run() const { return testkit::OutputOf({{testkit::BuiltFile("launcher")}, directory_.Path()}); }

 private:
  testkit::TempDir directory_;
};

std::string RunPython(const std::string& statement) {
  return testkit::OutputOf(testkit::Python({"-I", "-c", statement}));
}

HALVO_BENCHMARK(StartTime) {
  const Game game("pass");
  const auto [ours, peer] = benchkit::Race([&] { game.Run(); }, [] { RunPython("pass"); });
  benchkit::Report("start to the end of an empty init / python3.11 -I -c pass", ours, peer, benchkit::AtMost(1.2));
}

HALVO_BENCHMARK(StartMemory) {
  // Each reports on itself, since what a parent is told about a child includes the time before exec.
  const std::string report = "open(1, 'w').write(open('/proc/self/status').read().split('VmHWM:')[1])";
  const auto bytes = [](const std::string& kibibytes) { return 1024 * std::stod(kibibytes); };
  benchkit::Report("peak memory of that start / python3.11 -I -c pass", bytes(Game(report).Run()),
                   bytes(RunPython(report)), benchkit::AtMost(1.5), benchkit::Unit::kBytes);
}

}  // namespace
}  // namespace halvo
