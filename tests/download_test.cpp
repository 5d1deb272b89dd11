/*
 * Checks downloads end to end. A local HTTP server offers three million pseudo-random bytes, and a
 * script that the launcher runs asks for them with veyra.extendFunc. Two queues carry the texts of
 * the progress and finished callbacks to the script's init, where `get` blocks until one arrives.
 * The tests then compare what the script printed, or what is left under Documents, with what they
 * expect.
 */
#include <random>

#include "game_directory.h"
#include "testkit/http_server.h"

namespace halvo {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

class Download : public GameTest {
 protected:
  Download() {
    // A default-seeded generator gives the same bytes on every run, so a failure repeats. Each
    // number is cut to its low byte: the first, 48271, becomes 0x8F.
    std::ranges::generate(contents_, std::minstd_rand());
    server_.Files().Write("patch", contents_);
  }

  /// Runs a script that asks for the file and then carries out `ending`.
  Lines Fetch(std::string_view path, const std::string& ending, const std::string& on_progress = "steps.put") {
    // `ending` is pasted after four spaces, as the last statement of init. Only its first line
    // gets that indentation.
    return RunScript("url = '" + server_.Url(path) + R"('
import game3d, queue, veyra
steps, ends = queue.Queue(), queue.Queue()
def init(_):
    veyra.setDownloadCallback()" +
                     on_progress + R"(, lambda *texts: ends.put(texts))
    veyra.extendFunc(f'{url} {game3d.get_doc_dir()}/patch.hpk')
    )" + ending);
  }

  testkit::HttpServer server_;
  std::string contents_ = std::string(3'000'000, '\0');
  const std::string destination_ = Path("Documents/patch.hpk");
};

TEST_F(Download, ArrivesByteForByte) {
  // Waiting for the end first makes steps.queue[-1] the latest progress text, read without
  // removing it.
  EXPECT_THAT(Fetch("/files/patch", R"(print(*ends.get(), steps.queue[-1], sep='\n'))"),
              ElementsAre(destination_, "ok", "3000000 3000000 " + destination_));
  // A mismatch prints only a false value here, while EXPECT_EQ would print both strings.
  EXPECT_TRUE(testkit::ReadFile(destination_) == contents_);
}

TEST_F(Download, ABrokenOneSaysSoAndLeavesNoFile) {
  EXPECT_THAT(Fetch("/cut/patch", "print(ends.get()[1])"), ElementsAre(StartsWith("error: ")));
  // Looking at the whole folder also catches a partial file under another name.
  EXPECT_TRUE(std::filesystem::is_empty(Path("Documents")));
}

TEST_F(Download, AServerThatAnnouncesATerabyteIsRefusedBeforeItsBody) {
  // The path announces 2^40 bytes, and the limit in the message is 2^32.
  EXPECT_THAT(Fetch("/endless/1099511627776", "print(ends.get()[1])"),
              ElementsAre("error: the server announces more than the limit of 4294967296 bytes"));
  EXPECT_TRUE(std::filesystem::is_empty(Path("Documents")));
}

TEST_F(Download, ExitInTheMiddleIsCleanEvenWithAnEventInFlight) {
  // The second callback reports its text and then blocks on a queue that nothing fills, so init
  // returns while that callback is still running.
  for (const char* on_progress : {"steps.put", "lambda text: (steps.put(text), queue.Queue().get())"}) {
    EXPECT_THAT(Fetch("/stall/patch", "steps.get()", on_progress), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(destination_));
  }
}

TEST_F(Download, ACallbackThatRaisesIsLoggedWithItsTraceback) {
  struct Case {
    const char* callbacks;  ///< They define on_progress and on_finished, and wait().
    const char* heading;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      // A finished callback that takes one argument. The second download's progress comes after its end.
      {R"(on_progress, on_finished = steps.put, lambda destination: None
def wait():
    while 'second' not in steps.get(): pass)",
       "veyra: the finished callback raised an exception:",
       {"TypeError: <lambda>() takes 1 positional argument but 2 were given"}},
      {R"(def on_progress(text):
    raise ValueError('no room')
on_finished = lambda *texts: ends.put(texts)
def wait(): ends.get())",
       "veyra: the progress callback raised an exception:",
       {"Traceback (most recent call last):", "    raise ValueError('no room')", "ValueError: no room"}},
  };
  for (const Case& test : cases) {
    // The callbacks are pasted at column zero, as module-level code. wait() holds init back until
    // a callback has reported.
    const Lines printed = RunScript("url = '" + server_.Url("/files/patch") + R"('
import game3d, queue, veyra
steps, ends = queue.Queue(), queue.Queue()
)" + test.callbacks + R"(
def init(_):
    veyra.setDownloadCallback(on_progress, on_finished)
    veyra.extendFunc(f'{url} {game3d.get_doc_dir()}/first')
    veyra.extendFunc(f'{url} {game3d.get_doc_dir()}/second')
    wait()
)");
    EXPECT_THAT(printed, Contains(test.heading));
    for (const char* line : test.lines) EXPECT_THAT(printed, Contains(line)) << test.heading;
  }
}

}  // namespace
}  // namespace halvo
