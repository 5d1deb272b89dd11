#include "hvfilesystem/file_system.h"

#include <algorithm>
#include <filesystem>
#include <shared_mutex>

#include "blacklist.h"
#include "find_opener.h"
#include "hpk_zstd/zstd_codec.h"
#include "hvfilesystem/registries.h"
#include "loaders/ccz_hook.h"
#include "logging.h"
#include "platform/paths.h"

namespace halvo::filesystem {
namespace {

/// The interpreter's own library is among the configured roots, but it reads that by itself.
bool IsPythonLibrary(const std::string& root) {
  constexpr std::string_view kName = "python.zip";
  return root.size() > kName.size() && root.ends_with(kName);
}

/// Empty for a path that has no standard form.
std::string StandardForm(const HVFileLoader& loader, const std::string& path) {
  std::string standard;
  loader.Opener()->Standardize(path, standard);
  return standard;
}

bool HasRoot(const HVFileLoader& loader, const std::string& root) {
  const std::string asked = StandardForm(loader, root);
  const std::string own = StandardForm(loader, loader.Root());
  std::error_code ignored;
  return asked == own || std::filesystem::equivalent(platform::HostPath(asked), platform::HostPath(own), ignored);
}

}  // namespace

void RegisterPackageCodecs() { RegisterZSTD(); }

HVFileSystem::HVFileSystem() : blacklist_(std::make_unique<HVBlacklist>()) {}

HVFileSystem::~HVFileSystem() = default;

// Setting up

bool HVFileSystem::Initialize(const HVFileSystemConfig& config) {
  {
    const std::lock_guard lock(lock_);
    blacklist_kind_ = config.blacklistKind;
    log_failed_opens_ = config.logOpenFailure;
    blacklist_->Load(blacklist_kind_);
    if (initialized_) {
      log::LogError(io::LogChannel, "HVFileSystem has already been initialized!");
      return false;
    }
    RegisterPackageCodecs();
    ReplaceLoaders(config.loaders);
    initialized_ = !loaders_.empty();
  }
  if (!config.conflictFile.empty()) UseConflictFile(config.conflictFile);
  return initialized_;
}

void HVFileSystem::ReplaceLoaders(const std::vector<HVFileLoaderConfig>& configs) {
  loaders_.clear();
  for (const HVFileLoaderConfig& config : configs) {
    if (IsPythonLibrary(config.root)) continue;
    if (auto loader = CreateLoader(config)) loaders_.push_back(std::move(loader));
  }
}

std::shared_ptr<HVFileLoader> HVFileSystem::CreateLoader(const HVFileLoaderConfig& config) const {
  io::Opener* opener = FindOpener(config.opener);
  if (!opener) return nullptr;
  HVFileLoaderCreator* creator = HVFileLoaderCreatorManager::Instance()->GetCreator(config.loader);
  if (!creator) {
    log::LogWarning(io::LogChannel, "FileLoaderCreator %s not found!", config.loader.c_str());
    return nullptr;
  }
  auto loader = creator->Create(opener, config.root, config.depth, config.dynamic);
  if (!loader) {
    log::LogWarning(io::LogChannel, "Failed to create FileLoader, opener %s, loader %s, root %s, depth %d",
                    config.opener.c_str(), config.loader.c_str(), config.root.c_str(), config.depth);
    return nullptr;
  }
  log::Log(io::LogChannel, 0, "Succeeded to create FileLoader, opener %s, loader %s, root %s, depth %d, dynamic: %s",
           config.opener.c_str(), config.loader.c_str(), config.root.c_str(), config.depth,
           config.dynamic ? "True" : "False");
  if (!loader->IsInitialized()) log::CLog(io::LogChannel, 0, "Dynamic loader will be initialized later.");
  loader->ForceHasher(hasher_forced_, hasher_type_);
  return loader;
}

// The conflict file. It is opened like any other, so the lock is never held around these three.

void HVFileSystem::UseConflictFile(const std::string& path) {
  constexpr HpkKey kZeroKey = {};
  const auto hook = std::make_shared<HVCczHook>(kZeroKey);
  {
    const std::lock_guard lock(lock_);
    for (const auto& loader : loaders_) {
      if (loader->IsDiscreteLoader()) loader->SetHook(hook);
    }
  }
  if (!LoadConflictResolver(path)) return;
  const std::lock_guard lock(lock_);
  conflict_path_ = path;
}

void HVFileSystem::ReloadConflictResolver() {
  std::shared_lock lock(lock_);
  const std::string path = conflict_path_;
  lock.unlock();
  if (!path.empty()) LoadConflictResolver(path);
}

/// A file that does not open changes nothing and gives false; one that is not accepted leaves no resolver.
bool HVFileSystem::LoadConflictResolver(const std::string& path) {
  const auto file = Open(path, false);
  if (!file) return false;
  auto resolver = std::make_unique<HpkConflictResolver>();
  if (!file->Buffer() || !resolver->Load(file->Buffer(), file->Size())) resolver.reset();
  const std::lock_guard lock(lock_);
  conflict_resolver_ = std::move(resolver);
  return true;
}

// Questions

template <class Ask>
bool HVFileSystem::AnyLoader(Ask ask) const {
  if (!initialized_) return false;
  const std::shared_lock lock(lock_);
  return std::ranges::any_of(loaders_, [&](const auto& loader) { return ask(*loader); });
}

template <class Ask>
int HVFileSystem::CountLoaders(Ask ask) const {
  if (!initialized_) return 0;
  const std::shared_lock lock(lock_);
  return static_cast<int>(std::ranges::count_if(loaders_, [&](const auto& loader) { return ask(*loader); }));
}

template <class Ask>
auto HVFileSystem::FirstOpened(const std::string& path, Ask ask) {
  std::invoke_result_t<Ask, HVFileLoader&> opened;
  AnyLoader([&](HVFileLoader& loader) {
    if (!conflict_resolver_ || !loader.IsHpkLoader()) opened = ask(loader);
    return opened != nullptr;
  });
  if (!opened && log_failed_opens_) log::LogError(io::LogChannel, "Open failed, path is %s", path.c_str());
  return opened;
}

std::shared_ptr<HVFile> HVFileSystem::Open(const std::string& path, bool stream) {
  return FirstOpened(path, [&](HVFileLoader& loader) { return loader.Open(path, stream); });
}

std::shared_ptr<HVStream> HVFileSystem::OpenZip(const std::string& path) {
  return FirstOpened(path, [&](HVFileLoader& loader) { return loader.OpenZip(path); });
}

bool HVFileSystem::HasFile(const std::string& path) {
  const std::shared_lock lock(lock_);
  if (!initialized_ || blacklist_->IsBlocked(path, blacklist_kind_)) return false;
  return std::ranges::any_of(loaders_, [&](const auto& loader) { return loader->HasFile(path); });
}

std::string HVFileSystem::AbsolutePath(const std::string& path) {
  const std::shared_lock lock(lock_);
  if (!initialized_ || blacklist_->IsBlocked(path, blacklist_kind_)) return {};
  for (const auto& loader : loaders_) {
    if (std::string absolute; loader->AbsolutePath(path, &absolute)) return absolute;
  }
  return {};
}

std::pair<std::shared_ptr<HVFile>, std::string> HVFileSystem::OpenWithRealPath(const std::string& path, bool stream) {
  std::shared_ptr<HVFile> file;
  std::string real_path;
  if (initialized_) {
    const std::shared_lock lock(lock_);
    for (const auto& loader : loaders_) {
      if ((!conflict_resolver_ || !loader->IsHpkLoader()) && (file = loader->Open(path, stream))) break;
    }
    // As `AbsolutePath` asks: the first loader that has the file names it, also one that could not open it.
    const bool has_real_path = file && !blacklist_->IsBlocked(path, blacklist_kind_);
    for (auto asked = loaders_.begin(); has_real_path && asked != loaders_.end(); ++asked) {
      if (std::string absolute; (*asked)->AbsolutePath(path, &absolute)) {
        real_path = std::move(absolute);
        break;
      }
    }
  }
  if (!file && log_failed_opens_) log::LogError(io::LogChannel, "Open failed, path is %s", path.c_str());
  return {std::move(file), std::move(real_path)};
}

HVFileLoader* HVFileSystem::RelativePath(const std::string& path, std::string* out) const {
  out->clear();
  if (!initialized_) return nullptr;
  const std::shared_lock lock(lock_);
  HVFileLoader* best = nullptr;
  for (const auto& loader : loaders_) {
    std::string relative;
    if (!path.starts_with(loader->Opener()->Scheme()) || !loader->RelativePath(path, &relative)) continue;
    if (out->empty() || relative.size() < out->size()) {  // So a loader's own root yields to a later loader.
      *out = std::move(relative);
      best = loader.get();
    }
  }
  return best;
}

std::int64_t HVFileSystem::GetTimestamp(const std::string& path) {
  std::int64_t timestamp = -1;
  AnyLoader([&](HVFileLoader& loader) {
    if (!loader.HasFile(path)) return false;
    timestamp = loader.GetTimestamp(path);
    return true;
  });
  return timestamp;
}

bool HVFileSystem::Save(const std::string& path, const char* data, std::uint64_t size) {
  return AnyLoader([&](HVFileLoader& loader) { return loader.Save(path, data, size); });
}

int HVFileSystem::Remove(const std::string& path) {
  return CountLoaders([&](HVFileLoader& loader) { return loader.Remove(path); });
}

int HVFileSystem::RemoveAll(const std::string& path) {
  return CountLoaders([&](HVFileLoader& loader) { return loader.RemoveAll(path); });
}

bool HVFileSystem::Validate(const std::string& path) const {
  return AnyLoader([&](HVFileLoader& loader) { return loader.Validate(path); });
}

bool HVFileSystem::Invalidate(const std::string& path) const {
  return AnyLoader([&](HVFileLoader& loader) { return loader.Invalidate(path); });
}

int HVFileSystem::ValidateDir(const std::string& dir, bool recursive) const {
  return CountLoaders([&](HVFileLoader& loader) { return loader.ValidateDir(dir, recursive); });
}

// The loaders

void HVFileSystem::Reload(const std::string& root) {
  const std::lock_guard lock(lock_);
  for (const auto& loader : loaders_) {
    if (HasRoot(*loader, root)) loader->Reload();
  }
}

void HVFileSystem::Reload(std::uint64_t index) {
  {
    const std::lock_guard lock(lock_);
    if (index >= loaders_.size()) return;
    loaders_[index]->Reload();
  }
  ReloadConflictResolver();
}

void HVFileSystem::ReloadAll() {
  {
    const std::lock_guard lock(lock_);
    for (const auto& loader : loaders_) loader->Reload();
  }
  ReloadConflictResolver();
}

void HVFileSystem::Unload(const std::string& root) {
  const std::lock_guard lock(lock_);
  for (const auto& loader : loaders_) {
    if (StandardForm(*loader, root) == loader->Root()) loader->Unload();
  }
}

void HVFileSystem::Unload(std::uint64_t index) {
  const std::lock_guard lock(lock_);
  if (index < loaders_.size()) loaders_[index]->Unload();
}

void HVFileSystem::UnloadAll() {
  const std::lock_guard lock(lock_);
  for (const auto& loader : loaders_) loader->Unload();
}

bool HVFileSystem::InsertLoader(std::uint64_t index, const HVFileLoaderConfig& config) {
  auto loader = CreateLoader(config);
  if (!loader) return false;
  const std::lock_guard lock(lock_);
  loaders_.insert(loaders_.begin() + std::min(index, loaders_.size()), std::move(loader));
  return true;
}

void HVFileSystem::RemoveLoader(std::uint64_t index) {
  const std::lock_guard lock(lock_);
  if (index < loaders_.size()) loaders_.erase(loaders_.begin() + index);
}

std::shared_ptr<HVFileLoader> HVFileSystem::GetLoader(std::uint64_t index) const {
  const std::shared_lock lock(lock_);
  return index < loaders_.size() ? loaders_[index] : HVFileLoader::Null;
}

std::uint64_t HVFileSystem::LoaderCount() const {
  const std::shared_lock lock(lock_);
  return loaders_.size();
}

void HVFileSystem::SetCczDecryptKey(const HpkKey& key) {
  const std::lock_guard lock(lock_);
  for (const auto& loader : loaders_) {
    if (loader->IsDiscreteLoader()) loader->SetKey(key);
  }
}

void HVFileSystem::ForceHasher(bool force, NameHashType type) {
  const std::lock_guard lock(lock_);
  for (const auto& loader : loaders_) loader->ForceHasher(force, type);
  hasher_forced_ = force;
  hasher_type_ = type;
}

// The blacklist

void HVFileSystem::SetBlacklistKey(const char* text) {
  const std::lock_guard lock(lock_);
  blacklist_->SetKey(text);
}

bool HVFileSystem::reloadBlacklist() {
  const std::lock_guard lock(lock_);
  return blacklist_->Load(blacklist_kind_);
}

void HVFileSystem::setResBlacklistFileName(const std::string& name) {
  const std::lock_guard lock(lock_);
  blacklist_->SetResFileName(name);
}

void HVFileSystem::setScriptBlacklistFileName(const std::string& name) {
  const std::lock_guard lock(lock_);
  blacklist_->SetScriptFileName(name);
}

}  // namespace halvo::filesystem
