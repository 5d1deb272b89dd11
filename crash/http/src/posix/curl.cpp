/*
 * Loads libcurl on the first call to `LoadCurl` and looks up each listed function; a missing
 * library or function gives null, and that outcome is kept for the life of the process.
 */
#include "posix/curl.h"

#include <dlfcn.h>

#include <optional>

namespace halvo::http {
namespace {

std::optional<Curl> Load() {
  // Stays open, since the table points into it.
  void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return std::nullopt;
  Curl curl;
#define HALVO_RESOLVE(name)                                                         \
  curl.name = reinterpret_cast<decltype(curl.name)>(dlsym(library, "curl_" #name)); \
  if (!curl.name) return std::nullopt;
  HALVO_CURL_FUNCTIONS(HALVO_RESOLVE)
#undef HALVO_RESOLVE
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
  return curl;
}

}  // namespace

const Curl* LoadCurl() {
  static const std::optional<Curl> curl = Load();
  return curl ? &*curl : nullptr;
}

}  // namespace halvo::http
