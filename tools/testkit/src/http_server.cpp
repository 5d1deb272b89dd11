#include "testkit/http_server.h"

#include <cstdlib>
#include <stdexcept>

namespace halvo::testkit {

HttpServer::HttpServer(Security security)
    : server_(
          Python({HALVO_TESTKIT_DIR "/python/http_server.py", files_.Path(), security == kPlain ? "http" : "https"})) {
  const auto origin = server_.ReadLine();
  if (!origin) throw std::runtime_error("the HTTP server did not start:\n" + server_.Wait().errors);
  origin_ = *origin;
  setenv("no_proxy", "127.0.0.1", 1);
}

}  // namespace halvo::testkit
