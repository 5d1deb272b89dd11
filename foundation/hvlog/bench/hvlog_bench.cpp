/*
 * Times our log against spdlog, writing the same message to files in one temporary directory. The
 * first race is like for like, as both sides hand over each line before going on, and it carries a
 * target. A second target holds the cost of a filtered line against that of a written one. The
 * buffered and asynchronous peers follow for information.
 */
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "benchkit/bench.h"
#include "hvlog/hvlog.h"
#include "testkit/files.h"

namespace halvo::log {
namespace {

constexpr int kLines = 10'000;

HALVO_BENCHMARK(Lines) {
  // Declared first, so it is destroyed after the loggers below, which hold files in it.
  const testkit::TempDir dir;
  Initialize();
  // This must come before the target is enabled, since the file target refuses that while it has
  // no file.
  SetFileDirectory(dir.Path().c_str());
  EnableTarget(LogTarget_File, true);
  SetThreadType(ThreadType_Main);
  const unsigned channel = RegisterChannel("launcher");
  const auto log_lines = [&](int level) {
    for (int i = 0; i < kLines; ++i) Log(channel, level, "Loaded %s, %d bytes", "engine/common/timer.py", i);
  };

  const auto logger = spdlog::basic_logger_mt("launcher", dir / "peer.log");
  // The carriage return comes before spdlog's own line feed, so both logs end their lines alike.
  logger->set_pattern("[%T.%e] M [%n] %v\r");
  // Trace is the lowest level, so every line is flushed, as our log does.
  logger->flush_on(spdlog::level::trace);
  const auto log_peer_lines = [&] {
    for (int i = 0; i < kLines; ++i) logger->info("Loaded {}, {} bytes", "engine/common/timer.py", i);
  };

  const auto [written, peer] = benchkit::Race([&] { log_lines(0); }, log_peer_lines);
  const benchkit::Figure filtered = benchkit::Time([&] { log_lines(-10); });
  benchkit::Report("a line to the file / spdlog", written / kLines, peer / kLines, benchkit::TimesAsFast(1));
  // A filtered line may cost at most a hundredth of a written one.
  benchkit::Report("a filtered line / a written one", filtered / kLines, written / kLines, benchkit::AtMost(0.01));

  // Our log promises every line on disk before the call returns; these peers do not, so they are information. The
  // asynchronous one is timed as its caller waits, while its own thread writes.
  const auto buffered = spdlog::basic_logger_mt("buffered", dir / "buffered.log");
  buffered->set_pattern("[%T.%e] M [%n] %v\r");
  const auto [written_again, peer_buffered] =
      benchkit::Race([&] { log_lines(0); },
                     [&] {
                       for (int i = 0; i < kLines; ++i)
                         buffered->info("Loaded {}, {} bytes", "engine/common/timer.py", i);
                     });
  benchkit::Report("a line to the file / spdlog, buffered", written_again / kLines, peer_buffered / kLines,
                   benchkit::Information());

  constexpr std::size_t kQueuedLines = 1 << 16;
  // The pool must exist before the asynchronous logger is made, or spdlog creates one with its
  // default size. The 65,536 places exceed the 10,000 lines of one run; a full queue would make
  // the caller wait.
  spdlog::init_thread_pool(kQueuedLines, 1);
  const auto queued = spdlog::basic_logger_mt<spdlog::async_factory>("queued", dir / "queued.log");
  queued->set_pattern("[%T.%e] M [%n] %v\r");
  const auto [written_once_more, peer_queued] =
      benchkit::Race([&] { log_lines(0); },
                     [&] {
                       for (int i = 0; i < kLines; ++i)
                         queued->info("Loaded {}, {} bytes", "engine/common/timer.py", i);
                     });
  benchkit::Report("a line to the file / spdlog, asynchronous", written_once_more / kLines, peer_queued / kLines,
                   benchkit::Information());
  // Stops the writing thread before the directory goes away.
  spdlog::shutdown();
}

}  // namespace
}  // namespace halvo::log
