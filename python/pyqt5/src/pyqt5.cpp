/*
 * Passes lookups to the getter stored last, loaded once per lookup so that a concurrent
 * replacement cannot come between check and call.
 */
#include "pyqt5/pyqt5.h"

#include <atomic>

namespace {

constinit std::atomic<void* (*)(const char*)> host_getter = nullptr;

}  // namespace

void initPyQt5(void* (*get_api)(const char*)) { host_getter = get_api; }

void* getPyQt5HostApi(const char* name) {
  const auto get_api = host_getter.load();
  return get_api ? get_api(name) : nullptr;
}
