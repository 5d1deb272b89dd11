#pragma once

#include <curl/curl.h>

namespace halvo::http {

// clang-format off
#define HALVO_CURL_FUNCTIONS(X)                                                                            \
  X(global_init) X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_strerror) X(easy_cleanup)              \
  X(multi_init) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_poll) X(multi_wakeup) \
  X(multi_info_read) X(multi_cleanup)                                                                      \
  X(mime_init) X(mime_addpart) X(mime_name) X(mime_data) X(mime_filedata) X(mime_filename) X(mime_free)
// clang-format on

/// libcurl's functions, each without its prefix.
struct Curl {
#define HALVO_DECLARE(name) decltype(&::curl_##name) name;
  HALVO_CURL_FUNCTIONS(HALVO_DECLARE)
#undef HALVO_DECLARE
};

/// libcurl brings some thirty libraries with it, which a start without transfers should not pay for. Null when it is
/// not installed.
const Curl* LoadCurl();

}  // namespace halvo::http
