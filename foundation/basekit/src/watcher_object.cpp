#include "basekit/watcher_object.h"

#include <atomic>

namespace halvo {
namespace {

constinit std::atomic<std::size_t> live_count = 0;

}  // namespace

WatcherObject::WatcherObject() { live_count.fetch_add(1, std::memory_order_relaxed); }

WatcherObject::~WatcherObject() { live_count.fetch_sub(1, std::memory_order_relaxed); }

std::size_t WatcherObject::LiveCount() { return live_count.load(std::memory_order_relaxed); }

}  // namespace halvo
