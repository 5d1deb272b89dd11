// HTTP and HTTPS transfers, through libcurl. Certificates are verified, and no other protocol is spoken.
//
// A call blocks until the transfer has ended, has stalled for a minute, or is asked to stop, and calls back only on the
// calling thread. Thread-safe; nothing throws or logs, and a failure shows in the `Result`.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "http/export.h"

namespace halvo::http {

inline constexpr int kStatusOk = 200;

struct Result {
  int status = 0;     ///< 0 unless a whole answer arrived.
  std::string error;  ///< Why none did.
};

struct Receiver {
  /// Gets the body piece by piece; false ends the transfer.
  std::function<bool(std::string_view piece)> on_data;
  /// Called between pieces and outside libcurl, so it may block. `total` is 0 while unknown.
  std::function<void(std::uint64_t received, std::uint64_t total)> on_progress = {};
  /// The most bytes of body that are taken, 0 for no limit. An answer that announces more is refused before its body,
  /// and one that sends more is ended there; either fails with the reason.
  std::uint64_t limit = 0;
};

/// Follows redirections, but never from HTTPS to HTTP.
HTTP_API Result Get(const std::string& url, const Receiver& receiver, std::stop_token stop = {});

struct Form {
  struct Field {
    std::string name, value;
    std::string file_name = {};  ///< For a file: the name that it is sent under, if not that of its path.
  };
  std::vector<Field> texts;
  std::vector<Field> files;  ///< Each value is a host path.
};

/// Posts multipart/form-data and discards the answer's body.
HTTP_API Result Post(const std::string& url, const Form& form, std::stop_token stop = {});

}  // namespace halvo::http
