/*
 * Serves one entry of an archive as an input of its own, by adding the entry's offset to positions
 * within it. `Seek` and `Read` keep the archive's input at `data_offset_ + position_`, while
 * `ReadAt` leaves `position_` alone.
 */
#include "zip/input_zip.h"

#include <algorithm>

namespace halvo::io {

InputZip::InputZip(std::string path, Opener* owner, std::unique_ptr<Input> archive, const ZipEntry& entry)
    : path_(std::move(path)),
      owner_(owner),
      archive_(std::move(archive)),
      data_offset_(entry.offset),
      size_(entry.uncompressed_size) {
  SeekTo(*archive_, data_offset_);  // If it fails, the archive has shrunk, and reads will meet its end.
}

int InputZip::Seek(std::int32_t offset, int origin) {
  const auto target = SeekTarget(offset, origin, position_, size_);
  // The archive moves first, so a failed seek leaves `position_` as it was.
  if (!archive_ || !target || !SeekTo(*archive_, data_offset_ + *target)) return -1;
  position_ = *target;
  return 0;
}

bool InputZip::GetFileDescriptor(int* descriptor, std::uint64_t* offset) {
  if (!archive_ || !archive_->GetFileDescriptor(descriptor, offset)) return false;
  *offset += data_offset_;
  return true;
}

std::uint64_t InputZip::Read(char* buffer, std::uint64_t size) {
  if (Eof()) return 0;
  // Keeps the read inside the entry: at 90 of 100 bytes, a request for 50 becomes 10.
  const std::uint64_t wanted = std::min(size, size_ - position_);
  const std::uint64_t count = archive_->Read(buffer, wanted);
  if (count > wanted) return 0;  // An error of the archive's input.
  position_ += count;
  return count;
}

std::uint64_t InputZip::ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) {
  // This test also keeps `size_ - offset` from wrapping below zero.
  if (!archive_ || offset >= size_) return 0;
  return archive_->ReadAt(data_offset_ + offset, buffer, std::min(size, size_ - offset));
}

}  // namespace halvo::io
