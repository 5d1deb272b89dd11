#pragma once

#include <memory>

#include "hvio/opener.h"
#include "hvio/zip_format.h"

namespace halvo::io {

/// A stored entry, read on demand through an input of its own on the archive. The read that completes the entry
/// compares its CRC, and gives 0 when that fails, as does every read after it; bytes that a seek passed over are read
/// for the CRC then. `ReadAt` reads parts, and is not checked. The archive's descriptor is handed out only over an
/// entry that has passed the check: asking for it checks the rest first.
class InputZip final : public Input {
 public:
  InputZip(std::string path, Opener* owner, std::unique_ptr<Input> archive, const ZipEntry& entry);

  std::uint64_t Tell() override { return archive_ ? position_ : 0; }
  int Seek(std::int32_t offset, int origin) override;
  std::uint64_t Size() override { return size_; }
  bool Eof() override { return !archive_ || position_ >= size_; }
  void Close() override { archive_.reset(); }
  bool Closed() override { return !archive_; }
  const std::string& Path() override { return path_; }
  Opener* Owner() override { return owner_; }
  bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) override;
  std::uint64_t Read(char* buffer, std::uint64_t size) override;
  Input* Reopen() override { return archive_ ? owner_->OpenInput(path_) : nullptr; }
  std::uint64_t ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) override;

 private:
  bool CheckUpTo(std::uint64_t position);
  void Feed(const char* data, std::uint64_t size);

  std::string path_;
  Opener* owner_;
  std::unique_ptr<Input> archive_;
  std::uint64_t data_offset_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  std::uint32_t expected_crc_;
  unsigned long crc_;
  std::uint64_t checked_ = 0;  ///< How many bytes from the start have gone into `crc_`.
  bool damaged_ = false;
};

}  // namespace halvo::io
