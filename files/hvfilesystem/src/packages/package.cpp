#include "hvfilesystem/package.h"

#include <algorithm>

namespace halvo::filesystem {

const std::shared_ptr<HVPackage> HVPackage::Null;

HVPackage::~HVPackage() = default;

bool HVPackage::Initialize(const std::shared_ptr<io::Input>& input) {
  if (!input || !DoInitialize(input)) return false;
  real_file_ = input;
  return true;
}

void HVPackage::SetKey(const HpkKey& key) { std::ranges::copy(key, key_); }

void HVPackage::ForceHasher(bool, NameHashType) {}

HvPackageType HVPackage::GetPackageType() const { return HvPackageType_Other; }

std::uint64_t HVPackage::ReadRaw(char* destination, std::int64_t offset, std::uint64_t size) const {
  return real_file_ && offset >= 0 ? real_file_->ReadAt(offset, destination, size) : 0;
}

}  // namespace halvo::filesystem
