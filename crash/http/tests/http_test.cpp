/*
 * Checks transfers and the worker against a test server: certificates, redirections, and what the
 * worker's destructor does with a silent transfer or a blocked task. The worker tests put the
 * worker in an inner block, so that its end is the step under test and the checks follow it.
 */
#include "http/http.h"

#include <gmock/gmock.h>

#include <future>

#include "http/worker.h"
#include "testkit/http_server.h"

namespace halvo::http {
namespace {

using testing::HasSubstr;
using testkit::HttpServer;

TEST(Http, RefusesAnUntrustedCertificate) {
  const HttpServer server(HttpServer::kSelfSigned);
  const Result result = Get(server.Url("/status/200"), {});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.error, HasSubstr("certificate"));
}

TEST(Http, FollowsRedirectionsButNotToOtherProtocols) {
  const HttpServer server;
  const std::string local = "file://" + server.Files().Write("secret", "text");
  std::string body;
  const Receiver receiver = {[&](std::string_view piece) { return body += piece, true; }};

  EXPECT_EQ(Get(local, receiver).status, 0);
  // The server itself is allowed here, so it is the redirection's target that must be refused.
  EXPECT_EQ(Get(server.Url("/redirect/" + local), receiver).status, 0);
  EXPECT_EQ(body, "");
  EXPECT_EQ(Get(server.Url("/redirect//files/secret"), receiver).status, kStatusOk);
  EXPECT_EQ(body, "text");
}

TEST(Worker, EndsATransferThatGetsNoAnswerAndDropsTheRest) {
  HttpServer server;
  std::vector<int> statuses;
  {
    Worker worker;
    for (const char* path : {"/status/204", "/silent", "/status/200"}) {
      worker.Add([&, path](std::stop_token stop) {
        statuses.push_back(Post(server.Url(path), {{{"a", "b"}}, {}}, stop).status);
      });
    }
    EXPECT_EQ(server.NextRequest(), "POST /status/204");
    // Once this request has arrived, the second transfer is under way, and the block's end must
    // interrupt it.
    EXPECT_EQ(server.NextRequest(), "POST /silent");
  }
  // The stopped transfer gives 0, and the third adds nothing.
  EXPECT_THAT(statuses, testing::ElementsAre(204, 0));
}

TEST(Worker, LeavesBehindATaskThatWaitsForTheEndingThread) {
  std::promise<void> started, released;
  {
    Worker worker;
    worker.Add([&, release = released.get_future().share()](std::stop_token) {
      started.set_value();
      release.wait();
    });
    // Makes sure that the task is running, not waiting in the queue, when the worker ends.
    started.get_future().wait();
  }
  // Comes only after the worker is gone: a destructor that joined without a limit would hang the
  // test.
  released.set_value();
}

}  // namespace
}  // namespace halvo::http
