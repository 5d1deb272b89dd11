#include "hvfilesystem/loader.h"

#include <algorithm>

#include "bytes/bytes.h"

namespace halvo::filesystem {

const std::shared_ptr<HVFileLoaderHook> HVFileLoaderHook::Null;
const std::shared_ptr<HVFileLoader> HVFileLoader::Null;

HVFileLoaderHook::~HVFileLoaderHook() = default;
HVFileLoader::~HVFileLoader() = default;

bool HVFileLoader::Initialize(io::Opener* opener, const std::string& root, int depth, bool dynamic) {
  if (initialized_) return false;
  const std::string given_root = root;  // `root` may be `root_` itself.
  root_ = given_root;
  dynamic_ = dynamic;
  initialized_ = opener && DoInitialize(opener, root_, depth);
  if (!initialized_ && !dynamic) return false;

  opener_ = opener;
  depth_ = depth;
  if (!initialized_) root_ = given_root;
  return initialized_;
}

bool HVFileLoader::ReInitialize() {
  return !initialized_ && dynamic_ && opener_ && opener_->IsReady() && Initialize(opener_, root_, depth_, dynamic_);
}

std::shared_ptr<HVFile> HVFileLoader::Open(const HvPackageIndex*, bool) { return nullptr; }
std::shared_ptr<HVStream> HVFileLoader::OpenZip(const HvPackageIndex*) { return nullptr; }
bool HVFileLoader::Validate(const std::string&) { return false; }
bool HVFileLoader::Invalidate(const std::string&) { return false; }
bool HVFileLoader::ValidateDir(const std::string&, bool) { return false; }
bool HVFileLoader::Save(const std::string&, const char*, std::uint64_t) { return false; }
bool HVFileLoader::Remove(const std::string&) { return false; }
bool HVFileLoader::RemoveAll(const std::string&) { return false; }
bool HVFileLoader::IsHpkLoader() const { return false; }
bool HVFileLoader::IsPpkLoader() const { return false; }
void HVFileLoader::SetKey(const HpkKey& key) { std::ranges::copy(key, key_); }
void HVFileLoader::ForceHasher(bool, NameHashType) {}

bool HVFileLoader::IsEncrypted() const {
  return bytes::Load<std::uint64_t>(key_) != 0 && bytes::Load<std::uint64_t>(key_ + sizeof(std::uint64_t)) != 0;
}

std::shared_ptr<HVFile> HVFileLoader::HandOut(std::shared_ptr<HVFile> file, const std::string& path) const {
  if (!file) return nullptr;
  if (file->Path() != path) file->SetPath(path);
  return hook_ ? hook_->Process(file) : std::move(file);
}

HVFileLoaderCreator::~HVFileLoaderCreator() = default;

std::shared_ptr<HVFileLoader> HVFileLoaderCreator::Create(io::Opener* opener, const std::string& root, int depth,
                                                          bool dynamic) {
  auto loader = NewLoader();
  return loader->Initialize(opener, root, depth, dynamic) || dynamic ? loader : HVFileLoader::Null;
}

}  // namespace halvo::filesystem
