/*
 * Opens files as read-only memory mappings and serves them as memory inputs. `OpenInput` asks one
 * cache, shared by all threads, which either locks the view that a live input still holds or maps
 * the file anew. The cache holds weak references only, so a mapping ends with the last input that
 * uses it.
 */
#include <map>
#include <mutex>

#include "hvio/log_channel.h"
#include "hvio/memory_input.h"
#include "hvlogbase/log.h"
#include "os/handle.h"
#include "os/openers.h"
#include "transcode/transcode.h"

namespace halvo::io {
namespace {

/// The size above which the cache forgets the files that nobody holds.
constexpr std::size_t kCacheSweepSize = 1000;

struct MappedFile {
  std::shared_ptr<const char> view;
  std::uint64_t size = 0;
};

struct MMapDeleter {
  Handle mapping;

  // Runs when the last owner of the view lets go.
  void operator()(const char* view) {
    UnmapViewOfFile(view);
    mapping.reset();  // The deleter itself lives for as long as the cache remembers the view.
  }
};

MappedFile MapFile(const std::string& path) {
  const Handle file = OpenForReading(transcode::ToUtf16(path), 0);
  LARGE_INTEGER size = {};
  Handle mapping;
  // An empty file fails here, since Windows makes no mapping of zero bytes, and counts as one that
  // does not open.
  if (file && GetFileSizeEx(file.get(), &size)) {
    mapping.reset(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  }
  if (!mapping) {
    log::LogError(LogChannel, "Failed to open mmap file %s", path.c_str());
    return {};
  }
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return {};
  // The view outlives the file handle, which is needed only to make the mapping.
  return {{view, MMapDeleter{std::move(mapping)}}, static_cast<std::uint64_t>(size.QuadPart)};
}

/// Lets all inputs on one path share one view, without keeping it alive.
class MappedFileCache {
 public:
  MappedFile Get(const std::string& path) {
    // Held during the mapping too, so that two threads opening one path do not both map it.
    const std::lock_guard lock(mutex_);
    if (files_.size() > kCacheSweepSize) std::erase_if(files_, [](auto& file) { return file.second.view.expired(); });
    if (const auto known = files_.find(path); known != files_.end()) {
      // `lock` tests and takes the view in one step, as its last holder may let go on another
      // thread at any moment.
      if (auto view = known->second.view.lock()) return {std::move(view), known->second.size};
      files_.erase(known);
    }
    MappedFile mapped = MapFile(path);
    // Failures are not remembered, so the next call tries the file again.
    if (mapped.view) files_[path] = {mapped.view, mapped.size};
    return mapped;
  }

 private:
  struct Remembered {
    std::weak_ptr<const char> view;
    std::uint64_t size = 0;
  };

  std::mutex mutex_;
  std::map<std::string, Remembered> files_;
};

MappedFileCache cache;

}  // namespace

Input* OpenerMMap::OpenInput(const std::string& path) {
  MappedFile mapped = cache.Get(path);
  return mapped.view ? new InputMemory(path, this, std::move(mapped.view), mapped.size) : nullptr;
}

}  // namespace halvo::io
