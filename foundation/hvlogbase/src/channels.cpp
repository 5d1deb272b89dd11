/*
 * Keeps the channels in one fixed table that grows at its end, so registering allocates nothing
 * and a name stays where it was put. A channel's number is its index plus one, which leaves 0 for
 * the nameless channel. Registering and resetting take the mutex; everything else goes through
 * Find, which sees just the entries that `count` has published.
 */
#include <atomic>
#include <cstring>
#include <mutex>

#include "hvlogbase/log.h"

namespace halvo::log {
namespace {

constexpr int kMaxChannels = 256;
constexpr std::size_t kNameBufferSize = 4096;
constexpr std::size_t kNameAlignment = 4;

struct Channel {
  const char* name = nullptr;
  std::atomic<bool> enabled = false;
};

/// Only registration locks. Raising `count` publishes a finished entry to the readers.
struct ChannelTable {
  std::mutex mutex;
  std::atomic<unsigned> count = 0;
  Channel channels[kMaxChannels] = {};
  char names[kNameBufferSize] = {};
  std::size_t names_used = 0;
};

// Ready before any constructor runs, and still there after the last destructor.
constinit ChannelTable table;
static_assert(std::is_trivially_destructible_v<ChannelTable>);

Channel* Find(unsigned channel) {
  // The acquire pairs with the increment in RegisterChannel: whoever sees the new count also sees
  // the name and flag stored before it.
  if (channel == 0 || channel > table.count.load(std::memory_order_acquire)) return nullptr;
  return &table.channels[channel - 1];
}

}  // namespace

unsigned RegisterChannel(const char* name) {
  const std::lock_guard lock(table.mutex);
  if (table.count == kMaxChannels) {
    // Can be logged with the mutex held, because the log's own channel lookups take no lock.
    LogError(0, "Failed to register log channel %s, maximum channel count %d reached!", name, kMaxChannels);
    return 0;
  }
  // Rounds up to a multiple of 4: "launcher" and its terminator use 9 bytes, so the next name
  // starts at 12.
  table.names_used = (table.names_used + kNameAlignment - 1) / kNameAlignment * kNameAlignment;
  const std::size_t size = std::strlen(name) + 1;
  if (table.names_used + size >= kNameBufferSize) {
    LogError(0, "Failed to register log channel %s, channel name buffer oversize!", name);
    return 0;
  }

  Channel& channel = table.channels[table.count];
  channel.name = std::strcpy(table.names + table.names_used, name);
  channel.enabled = true;
  table.names_used += size;
  return ++table.count;
}

unsigned FindChannel(const char* name) {
  for (unsigned channel = 1; const Channel* entry = Find(channel); ++channel) {
    if (std::strcmp(entry->name, name) == 0) return channel;
  }
  return 0;
}

const char* GetChannelName(unsigned channel) {
  const Channel* entry = Find(channel);
  return entry ? entry->name : nullptr;
}

void EnableChannel(unsigned channel, bool enable) {
  if (Channel* entry = Find(channel)) entry->enabled = enable;
}

bool IsChannelEnabled(unsigned channel) {
  const Channel* entry = Find(channel);
  return entry ? entry->enabled.load(std::memory_order_relaxed) : channel == 0;
}

void ResetChannel() {
  const std::lock_guard lock(table.mutex);
  table.count = 0;
  table.names_used = 0;
}

}  // namespace halvo::log
