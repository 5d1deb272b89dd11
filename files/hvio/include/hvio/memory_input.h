// Inputs over bytes in memory. Like every stream, one is for one thread at a time, except for `ReadAt`.
#pragma once

#include <memory>

#include "hvio/stream.h"

namespace halvo::io {

/// An input over shared bytes, which have to stay unchanged. It cannot seek past its end, and `Reopen` copies nothing.
class HVIO_API InputMemory : public Input {
 public:
  InputMemory(std::string path, Opener* owner, std::shared_ptr<const char> bytes, std::uint64_t size);

  std::uint64_t Tell() override;
  int Seek(std::int32_t offset, int origin) override;
  std::uint64_t Size() override;
  bool Eof() override;
  void Close() override;
  bool Closed() override;
  const std::string& Path() override;
  Opener* Owner() override;
  bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) override;
  std::uint64_t Read(char* buffer, std::uint64_t size) override;
  Input* Reopen() override;
  std::uint64_t ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) override;

 private:
  std::string path_;
  Opener* owner_;
  std::shared_ptr<const char> bytes_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

/// `size` bytes to fill and a zero behind them, released with the last owner: from the heap, or for 4 MiB and more, on
/// large pages of a mapping of their own. Throws `std::bad_alloc`.
HVIO_API std::shared_ptr<char> NewSharedBytes(std::uint64_t size);

}  // namespace halvo::io
