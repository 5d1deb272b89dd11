#pragma once

#include <string>
#include <string_view>

#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::testkit {

/// Python's HTTP server on a free loopback port. python/http_server.py lists what it answers.
class HttpServer {
 public:
  enum Security { kPlain, kSelfSigned };
  explicit HttpServer(Security security = kPlain);

  std::string Url(std::string_view path) const { return origin_ + std::string(path); }

  /// What it serves under /files/, and where it stores the forms that it gets.
  const TempDir& Files() const { return files_; }

  /// Waits until the next request has been read, and gives a line such as "POST /status/500".
  std::string NextRequest() { return server_.ReadLine().value_or(""); }

 private:
  TempDir files_;
  Child server_;
  std::string origin_;
};

}  // namespace halvo::testkit
