#include "hvio/memory_input.h"

#include <algorithm>
#include <memory>

#include "platform/system.h"

namespace halvo::io {

InputMemory::InputMemory(std::string path, Opener* owner, std::shared_ptr<const char> bytes, std::uint64_t size)
    : path_(std::move(path)), owner_(owner), bytes_(std::move(bytes)), size_(size) {}

std::uint64_t InputMemory::Tell() { return Closed() ? 0 : position_; }

int InputMemory::Seek(std::int32_t offset, int origin) {
  const auto target = SeekTarget(offset, origin, position_, size_);
  if (Closed() || !target) return -1;
  position_ = *target;
  return 0;
}

std::uint64_t InputMemory::Size() { return size_; }
bool InputMemory::Eof() { return Closed() || position_ >= size_; }
void InputMemory::Close() { bytes_.reset(); }
bool InputMemory::Closed() { return !bytes_; }
const std::string& InputMemory::Path() { return path_; }
Opener* InputMemory::Owner() { return owner_; }
bool InputMemory::GetFileDescriptor(int*, std::uint64_t*) { return false; }

std::uint64_t InputMemory::Read(char* buffer, std::uint64_t size) {
  const std::uint64_t count = InputMemory::ReadAt(position_, buffer, size);
  position_ += count;
  return count;
}

Input* InputMemory::Reopen() { return Closed() ? nullptr : new InputMemory(path_, owner_, bytes_, size_); }

std::uint64_t InputMemory::ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) {
  if (Closed() || offset >= size_) return 0;
  const std::uint64_t count = std::min(size, size_ - offset);
  std::copy_n(bytes_.get() + offset, count, buffer);
  return count;
}

std::shared_ptr<char> NewSharedBytes(std::uint64_t size) {
  if (size + 1 == 0) throw std::bad_alloc();
  // Each first touch of a fresh small page costs a fault: a large entry, which is written through at once, lies on
  // large pages of a mapping of its own.
  constexpr std::uint64_t kLargeBytes = 4 << 20;
  if (size + 1 >= kLargeBytes) {
    auto block = std::make_shared<platform::LargePageBlock>(size + 1);
    if (auto* const start = reinterpret_cast<char*>(block->Data())) {
      start[size] = '\0';
      return std::shared_ptr<char>(std::move(block), start);
    }
  }
  // One heap block for the bytes and their count of owners.
  auto block = std::make_shared_for_overwrite<char[]>(size + 1);
  char* const start = block.get();
  start[size] = '\0';
  return std::shared_ptr<char>(std::move(block), start);
}

}  // namespace halvo::io
