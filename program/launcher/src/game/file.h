#pragma once

#include <memory>

#include "basekit/watcher_object.h"
#include "hvfilesystem/file.h"
#include "launcher/file_system.h"

namespace halvo::game {

/// An engine file behind the game's interface.
class File final : public IFile, public WatcherObject {
 public:
  /// A new file that the caller releases; null for an empty handle. So a `File` always has something to forward to.
  static IFile* Wrap(std::shared_ptr<filesystem::HVFile> file) { return file ? new File(std::move(file)) : nullptr; }

  char* GetBuffer() override { return file_->Buffer(); }
  std::shared_ptr<char> GetSharedBuffer() override { return file_->SharedBuffer(); }
  std::uint64_t GetSize() override { return file_->Size(); }
  std::uint64_t Read(void* buffer, std::uint64_t size) override {
    return file_->Read(static_cast<char*>(buffer), size);
  }
  std::uint64_t Tell() override { return file_->Tell(); }
  bool IsStream() override { return file_->IsStream(); }
  bool Eof() override { return file_->Eof(); }
  void Seek(std::int32_t offset, int origin) override { file_->Seek(offset, origin); }
  void Release() override { delete this; }
  bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) override {
    return file_->GetFileDescriptor(descriptor, offset);
  }

 private:
  explicit File(std::shared_ptr<filesystem::HVFile> file) : file_(std::move(file)) {}

  const std::shared_ptr<filesystem::HVFile> file_;
};

}  // namespace halvo::game
