#include "packages/checked_stream.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "namehash/namehash.h"

namespace halvo::filesystem {
namespace {

/// The most that a check reads at once of what a seek passed over.
constexpr std::uint64_t kGapPiece = 64 * 1024;

class Murmur3Check final : public ContentCheck {
 public:
  explicit Murmur3Check(std::uint32_t expected) : expected_(expected) {}
  void Add(const char* data, std::uint64_t size) override { hash_.Add(data, size); }
  bool Matches() const override { return static_cast<std::uint32_t>(hash_.Finish()) == expected_; }

 private:
  NameHashMurmur3Stream hash_;
  std::uint32_t expected_;
};

class Crc32Check final : public ContentCheck {
 public:
  explicit Crc32Check(std::uint32_t expected) : expected_(expected) {}

  void Add(const char* data, std::uint64_t size) override {
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size);
  }

  bool Matches() const override { return crc_ == expected_; }

 private:
  uLong crc_ = crc32_z(0, nullptr, 0);
  std::uint32_t expected_;
};

}  // namespace

std::unique_ptr<ContentCheck> NewMurmur3Check(std::uint32_t expected) {
  return std::make_unique<Murmur3Check>(expected);
}

std::unique_ptr<ContentCheck> NewCrc32Check(std::uint32_t expected) { return std::make_unique<Crc32Check>(expected); }

std::uint64_t HVCheckedStreamFile::Read(char* destination, std::uint64_t count) {
  const std::uint64_t position = Tell();
  if (damaged_ || !CheckUpTo(position)) return 0;
  const std::uint64_t got = HVStreamFile::Read(destination, count);
  if (position + got > checked_) {
    const std::uint64_t seen = checked_ - position;
    Feed(destination + seen, got - seen);
  }
  return damaged_ ? 0 : got;
}

bool HVCheckedStreamFile::GetFileDescriptor(int* descriptor, std::uint64_t* offset) const {
  return CheckUpTo(Size()) && HVStreamFile::GetFileDescriptor(descriptor, offset);
}

/// Feeds the bytes that a seek passed over, up to `position`.
bool HVCheckedStreamFile::CheckUpTo(std::uint64_t position) const {
  if (checked_ >= position) return !damaged_;
  std::vector<char> piece(std::min(kGapPiece, position - checked_));
  while (checked_ < position) {
    const std::uint64_t size = std::min<std::uint64_t>(piece.size(), position - checked_);
    if (!RealFile() || !RealFile()->ReadExactlyAt(window_offset_ + checked_, piece.data(), size)) return false;
    Feed(piece.data(), size);
  }
  return !damaged_;
}

void HVCheckedStreamFile::Feed(const char* data, std::uint64_t size) const {
  check_->Add(data, size);
  checked_ += size;
  if (checked_ == Size()) damaged_ = !check_->Matches();
}

}  // namespace halvo::filesystem
