/*
 * Runs downloads against a test HTTP server and checks what reaches the disk and the listener.
 * Download() turns the callback interface into a blocking call: it queues a promise, starts the
 * request and waits until onFinished fulfils it.
 */
#include "veyra/veyra.h"

#include <gmock/gmock.h>

#include <future>
#include <list>
#include <random>

#include "testkit/http_server.h"

namespace KitwellVeyra {
namespace {

using namespace halvo::testkit;
using testing::StartsWith;

class VeyraTest : public testing::Test, private IKitwellDownloadListener {
 protected:
  VeyraTest() : contents(3 << 20, '\0') {
    // The default seed gives the same bytes in each run.
    std::generate(contents.begin(), contents.end(), std::minstd_rand());
    server.Files().Write("patch", contents);
    IKitwellDownloadInterface::getDLInst()->setDownloadListener(this);
  }

  /// Gives "<destination>|<outcome>".
  std::string Download(const std::string& request) {
    // Queued before the request starts, so that onFinished finds it however soon it comes.
    // onFinished takes the last promise, so only one download may run at a time.
    auto finished = finished_.emplace_back().get_future();
    IKitwellDownloadInterface::getDLInst()->extendFunc(request.c_str());
    return finished.get();
  }

  HttpServer server;
  TempDir dir;
  std::string contents;
  std::string last_progress;

 private:
  void onProgress(const char* progress) override { last_progress = progress; }
  void onFinished(const char* destination, const char* outcome) override {
    finished_.back().set_value(std::string(destination) + '|' + outcome);
  }

  std::list<std::promise<std::string>> finished_;
};

TEST_F(VeyraTest, AFileArrivesByteForByte) {
  const std::string destination = dir / "new folder/游戏.hpk";
  EXPECT_EQ(Download(server.Url("/files/patch ") + destination), destination + "|ok");
  EXPECT_TRUE(ReadFile(destination) == contents);
  // Both numbers are the size of `contents`: 3 << 20 = 3145728.
  EXPECT_EQ(last_progress, "3145728 3145728 " + destination);
}

TEST_F(VeyraTest, AFailureIsReportedAndLeavesTheFolderAsItWas) {
  const std::string old = dir.Write("old", "kept");
  // An existing destination has to keep its text, and a new one must not appear. The fourth case
  // asks for a folder below a plain file.
  const std::pair<std::string, std::string> kCases[] = {
      {server.Url("/cut/patch"), old},  {server.Url("/cut/patch"), dir / "new"},
      {server.Url("/status/404"), old}, {server.Url("/files/patch"), old + "/below a file"},
      {"file://" + old, dir / "new"},   {server.Url("/files/patch"), ""},
  };
  for (const auto& [url, destination] : kCases) {
    EXPECT_THAT(Download(url + ' ' + destination), StartsWith(destination + "|error: ")) << url;
    EXPECT_EQ(dir.Read("old"), "kept");
    // Only "old" may be left, so a leftover partial file fails this too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
}

}  // namespace
}  // namespace KitwellVeyra
