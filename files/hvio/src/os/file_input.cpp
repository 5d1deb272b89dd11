#include <algorithm>
#include <utility>

#include "os/file_stream.h"

namespace halvo::io {
namespace {

/// What `Reopen` gives: a descriptor of its own on the same open file, read at its own position, which it keeps
/// within the size that the file had when it was first opened.
class InputReopened final : public FileInput {
 public:
  InputReopened(const std::string& path, Opener* owner, int descriptor, std::uint64_t size)
      : FileInput(path, owner, descriptor, size) {}
  ~InputReopened() override { InputReopened::Close(); }

  std::uint64_t Tell() override { return Closed() ? 0 : position_; }

  int Seek(std::int32_t offset, int origin) override {
    const auto target = SeekTarget(offset, origin, position_, Size());
    if (Closed() || !target) return -1;
    position_ = *target;
    return 0;
  }

  bool Eof() override { return Closed() || position_ >= Size(); }

  void Close() override {
    if (!Closed()) _close(std::exchange(descriptor_, -1));
  }

  std::uint64_t Read(char* buffer, std::uint64_t size) override {
    const std::uint64_t count = Closed() ? 0 : InputReopened::ReadAt(position_, buffer, size);
    position_ += count;
    return count;
  }

  std::uint64_t ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) override {
    return offset < Size() ? FileInput::ReadAt(offset, buffer, std::min(size, Size() - offset)) : 0;
  }

 private:
  std::uint64_t position_ = 0;
};

}  // namespace

Input* FileInput::Reopen() {
  if (Closed()) return nullptr;
  const int copy = _dup(descriptor_);
  return copy < 0 ? nullptr : new InputReopened(Path(), Owner(), copy, Size());
}

}  // namespace halvo::io
