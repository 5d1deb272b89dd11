#include <algorithm>
#include <map>
#include <mutex>

#include "hvio/log_channel.h"
#include "hvio/memory_input.h"
#include "hvlogbase/log.h"
#include "os/handle.h"
#include "os/openers.h"
#include "platform/files.h"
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
  Handle file;  ///< Kept open to learn the file's size, which may shrink under the mapping.

  void operator()(const char* view) {
    UnmapViewOfFile(view);
    mapping.reset();  // The deleter itself lives for as long as the cache remembers the view.
    file.reset();
  }
};

MappedFile MapFile(const std::string& path) {
  Handle file = OpenForReading(transcode::ToUtf16(path), 0);
  LARGE_INTEGER size = {};
  Handle mapping;
  if (file && GetFileSizeEx(file.get(), &size)) {
    mapping.reset(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  }
  if (!mapping) {
    log::LogError(LogChannel, "Failed to open mmap file %s", path.c_str());
    return {};
  }
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return {};
  return {{view, MMapDeleter{std::move(mapping), std::move(file)}}, static_cast<std::uint64_t>(size.QuadPart)};
}

/// Touching a page of the view that the file no longer reaches would end the process, so each read copies through the
/// platform's guarded copy, which stops at such a page: a file cut short gives short reads. Asking first how long the
/// file is now spares that copy for reads that start beyond the end.
class InputMapped final : public InputMemory {
 public:
  InputMapped(const std::string& path, Opener* owner, MappedFile mapped)
      : InputMemory(path, owner, mapped.view, mapped.size),
        file_(std::get_deleter<MMapDeleter>(mapped.view)->file.get()),
        view_(std::move(mapped.view)) {}

  std::uint64_t Read(char* buffer, std::uint64_t size) override {
    const std::uint64_t position = Tell();
    const std::uint64_t count = InputMapped::ReadAt(position, buffer, size);
    if (count > 0) SeekTo(*this, position + count);
    return count;
  }

  Input* Reopen() override { return Closed() ? nullptr : new InputMapped(Path(), Owner(), {view_, Size()}); }

  std::uint64_t ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) override {
    LARGE_INTEGER now = {};
    if (Closed() || !GetFileSizeEx(file_, &now) || offset >= static_cast<std::uint64_t>(now.QuadPart)) return 0;
    const std::uint64_t wanted = std::min({size, Size() - std::min(offset, Size()), now.QuadPart - offset});
    return platform::CopyFromView(buffer, view_.get() + offset, wanted);
  }

  void Close() override {
    InputMemory::Close();
    view_.reset();
  }

 private:
  HANDLE file_;  ///< The view's deleter owns it.
  std::shared_ptr<const char> view_;
};

/// Lets all inputs on one path share one view, without keeping it alive.
class MappedFileCache {
 public:
  MappedFile Get(const std::string& path) {
    const std::lock_guard lock(mutex_);
    if (files_.size() > kCacheSweepSize) std::erase_if(files_, [](auto& file) { return file.second.view.expired(); });
    if (const auto known = files_.find(path); known != files_.end()) {
      if (auto view = known->second.view.lock()) return {std::move(view), known->second.size};
      files_.erase(known);
    }
    MappedFile mapped = MapFile(path);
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
  return mapped.view ? new InputMapped(path, this, std::move(mapped)) : nullptr;
}

}  // namespace halvo::io
