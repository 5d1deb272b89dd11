// Stream files whose contents the archive vouches for with a hash or a checksum.
#pragma once

#include <memory>

#include "hvfilesystem/file.h"

namespace halvo::filesystem {

/// What all of an entry's bytes, fed in order, have to come to.
class ContentCheck {
 public:
  virtual ~ContentCheck() = default;
  virtual void Add(const char* data, std::uint64_t size) = 0;
  virtual bool Matches() const = 0;
};

/// HASH_MURMUR3, as hpk records carry it.
std::unique_ptr<ContentCheck> NewMurmur3Check(std::uint32_t expected);
/// zlib's CRC-32, as zip headers carry it.
std::unique_ptr<ContentCheck> NewCrc32Check(std::uint32_t expected);

/// A stream file that feeds its check with the bytes as they are read. The read that completes the contents gives 0
/// when they do not match, and so does every read after it. Bytes that a seek passes over are read for the check when
/// a later read lies beyond them, so every road to the end is checked. The archive's descriptor is handed out only
/// over contents that have passed the check: asking for it checks the rest first.
class HVCheckedStreamFile final : public HVStreamFile {
 public:
  explicit HVCheckedStreamFile(std::unique_ptr<ContentCheck> check) : check_(std::move(check)) {}

  /// Call it once, after `SetRealFile`: the window's offset.
  void SetWindowOffset(std::uint64_t offset) { window_offset_ = offset; }

  std::uint64_t Read(char* destination, std::uint64_t count) override;
  /// False also when the contents, read whole, do not match.
  bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) const override;

 private:
  bool CheckUpTo(std::uint64_t position) const;
  void Feed(const char* data, std::uint64_t size) const;

  // What has been read so far, which a look at the descriptor may still complete.
  mutable std::unique_ptr<ContentCheck> check_;
  std::uint64_t window_offset_ = 0;
  mutable std::uint64_t checked_ = 0;  ///< How many bytes from the start have gone into the check.
  mutable bool damaged_ = false;
};

}  // namespace halvo::filesystem
