#pragma once

#include <algorithm>

#include "hvio/opener.h"
#include "platform/runtime.h"

namespace halvo::io {

/// What the descriptor streams and the stdio streams share. `Interface` is `Input` or `Output`.
template <class Interface>
class FileStream : public Interface {
 public:
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::uint64_t Size() override { return size_; }
  bool Closed() override { return descriptor_ < 0; }
  const std::string& Path() override { return path_; }
  Opener* Owner() override { return owner_; }

  bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) override {
    if (Closed()) return false;
    *descriptor = descriptor_;
    *offset = 0;
    return true;
  }

 protected:
  FileStream(std::string path, Opener* owner, int descriptor, std::uint64_t size)
      : descriptor_(descriptor), path_(std::move(path)), owner_(owner), size_(size) {}

  /// A count or a position from the run time, which gives -1 for an error.
  static std::uint64_t OrZero(std::int64_t result) { return std::max<std::int64_t>(result, 0); }

  int descriptor_;  ///< -1 once the subclass has closed it.

 private:
  std::string path_;
  Opener* owner_;
  std::uint64_t size_;
};

/// The part of an input that needs no more than the descriptor.
class FileInput : public FileStream<Input> {
 public:
  /// Reads the file that this input opened, through a copy of its descriptor: never the path again, where an update
  /// may have put another file by now.
  Input* Reopen() override;

  std::uint64_t ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) override {
    return OrZero(platform::ReadAt(descriptor_, offset, buffer, size));
  }

 protected:
  using FileStream::FileStream;
};

using FileOutput = FileStream<Output>;

}  // namespace halvo::io
