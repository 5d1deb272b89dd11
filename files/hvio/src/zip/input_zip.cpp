/*
 * Reads a stored zip entry straight from its archive while computing the CRC of its bytes in
 * order. Read and GetFileDescriptor first have CheckUpTo close the gap between the bytes already
 * summed and the place they need; Feed adds bytes to the sum and judges it once the last one is
 * in. The archive's own position has to stay at data_offset_ + position_, since Read continues
 * from there.
 */
#include "zip/input_zip.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace halvo::io {

InputZip::InputZip(std::string path, Opener* owner, std::unique_ptr<Input> archive, const ZipEntry& entry)
    : path_(std::move(path)),
      owner_(owner),
      archive_(std::move(archive)),
      data_offset_(entry.offset),
      size_(entry.uncompressed_size),
      expected_crc_(entry.crc32),
      crc_(crc32_z(0, nullptr, 0)) {
  SeekTo(*archive_, data_offset_);  // If it fails, the archive has shrunk, and reads will meet its end.
}

int InputZip::Seek(std::int32_t offset, int origin) {
  const auto target = SeekTarget(offset, origin, position_, size_);
  // The archive moves first, so position_ changes only after the move has succeeded.
  if (!archive_ || !target || !SeekTo(*archive_, data_offset_ + *target)) return -1;
  position_ = *target;
  return 0;
}

bool InputZip::GetFileDescriptor(int* descriptor, std::uint64_t* offset) {
  if (!archive_ || !CheckUpTo(size_) || !archive_->GetFileDescriptor(descriptor, offset)) return false;
  *offset += data_offset_;
  return true;
}

std::uint64_t InputZip::Read(char* buffer, std::uint64_t size) {
  if (Eof() || damaged_ || !CheckUpTo(position_)) return 0;
  // The limit keeps a read from running on into whatever follows the entry in the archive.
  const std::uint64_t wanted = std::min(size, size_ - position_);
  const std::uint64_t count = archive_->Read(buffer, wanted);
  if (count > wanted) return 0;  // An error of the archive's input.
  // CheckUpTo has brought checked_ to position_ or beyond, so only the new tail is fed. With
  // position_ 60, checked_ 100 and 80 bytes read, the sum takes 40 bytes starting at buffer + 40.
  if (position_ + count > checked_) Feed(buffer + (checked_ - position_), position_ + count - checked_);
  position_ += count;
  return damaged_ ? 0 : count;
}

bool InputZip::CheckUpTo(std::uint64_t position) {
  constexpr std::uint64_t kPiece = 64 * 1024;
  if (size_ == 0) damaged_ = crc_ != expected_crc_;  // No read completes an empty entry.
  // Sized to the gap, up to one piece. The inner min turns a position already checked into an
  // empty buffer, where a plain unsigned subtraction would wrap around.
  std::vector<char> piece(std::min(kPiece, position - std::min(position, checked_)));
  while (checked_ < position) {
    const std::uint64_t size = std::min<std::uint64_t>(piece.size(), position - checked_);
    // A failed read leaves damaged_ alone, so a later call can try again from the same checked_.
    if (!archive_->ReadExactlyAt(data_offset_ + checked_, piece.data(), size)) return false;
    Feed(piece.data(), size);
  }
  return !damaged_;
}

void InputZip::Feed(const char* data, std::uint64_t size) {
  crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size);
  checked_ += size;
  if (checked_ == size_) damaged_ = crc_ != expected_crc_;
}

std::uint64_t InputZip::ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) {
  if (!archive_ || offset >= size_) return 0;
  return archive_->ReadAt(data_offset_ + offset, buffer, std::min(size, size_ - offset));
}

}  // namespace halvo::io
