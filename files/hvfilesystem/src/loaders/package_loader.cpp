#include "hvfilesystem/package_loader.h"

#include <queue>
#include <shared_mutex>

#include "hvfilesystem/hpk_package.h"
#include "hvfilesystem/path.h"
#include "hvfilesystem/ppk_package.h"
#include "hvfilesystem/zip_package.h"
#include "logging.h"
#include "pathtext/pathtext.h"

namespace halvo::filesystem {

// Mounting

bool HVPackageFileLoader::DoInitialize(io::Opener* opener, std::string& root, int depth) {
  if (!opener->Standardize(root, root)) {
    log::LogError(io::LogChannel, "Failed to standardize root %s!", root.c_str());
    return false;
  }
  if (const auto archive = Mount(*opener, root + Extension(), "")) {
    log::Log(io::LogChannel, 0, "Package %s (size %d) under opener %s is loaded.", archive->Path().c_str(),
             static_cast<int>(archive->Size()), opener->Tag().c_str());
  }
  if (depth > 0 && opener->IsDirectory(root)) MountTree(*opener, root, depth);
  return true;
}

/// Gives the archive's input, or null when there is no sound archive at the path.
std::shared_ptr<io::Input> HVPackageFileLoader::Mount(io::Opener& opener, const std::string& path,
                                                      const std::string& key) {
  const std::shared_ptr<io::Input> archive(opener.OpenInput(path));
  if (!archive) return nullptr;
  auto package = NewPackage();
  if (!package->Initialize(archive)) {
    log::LogWarning(io::LogChannel, "Package %s is damaged and is passed over.", archive->Path().c_str());
    return nullptr;
  }

  const std::lock_guard lock(lock_);
  package->SetKey(GetKey());
  package->ForceHasher(hasher_forced_, hasher_type_);
  packages_.try_emplace(key, std::move(package));
  return archive;
}

void HVPackageFileLoader::MountTree(io::Opener& opener, const std::string& root, int depth) {
  const std::string extension = Extension();
  std::queue<std::pair<std::string, int>> directories;
  for (directories.emplace(root, 1); !directories.empty(); directories.pop()) {
    const auto& [directory, level] = directories.front();
    std::vector<std::string> paths;
    opener.ListPathsUnderDirectory(directory, paths);

    for (const std::string& path : paths) {
      if (!path.ends_with(extension)) {
        if (level < depth && opener.IsDirectory(path)) directories.emplace(path, level + 1);
        continue;
      }
      const auto [is_reachable, relative] = MakeStandard(path.substr(root.size()));
      if (!is_reachable) continue;
      if (const auto archive = Mount(opener, path, relative.substr(0, pathtext::ExtensionStart(relative)))) {
        log::Log(io::LogChannel, 0, "Package %s under opener %s is loaded.", archive->Path().c_str(),
                 opener.Tag().c_str());
      }
    }
  }
}

void HVPackageFileLoader::Reload() {
  Unload();
  std::string root = Root();
  if (Opener() && !DoInitialize(Opener(), root, Depth())) {
    log::LogError(io::LogChannel, "Failed to reload PackageFileLoader with root %s opener %s", Root().c_str(),
                  Opener()->Tag().c_str());
  }
}

void HVPackageFileLoader::Unload() {
  const std::lock_guard lock(lock_);
  packages_.clear();
}

void HVPackageFileLoader::SetKey(const HpkKey& key) {
  const std::lock_guard lock(lock_);
  for (const auto& [mount_point, package] : packages_) package->SetKey(key);
  HVFileLoader::SetKey(key);
}

void HVPackageFileLoader::ForceHasher(bool force, NameHashType type) {
  const std::lock_guard lock(lock_);
  for (const auto& [mount_point, package] : packages_) package->ForceHasher(force, type);
  hasher_forced_ = force;
  hasher_type_ = type;
}

// Look-ups

template <class Ask>
auto HVPackageFileLoader::Walk(const std::string& path, Ask ask) const {
  using Answer = std::invoke_result_t<Ask, HVPackage&, const std::string&, const std::string&>;
  const auto ask_at = [&](const std::string& key, const std::string& rest) {
    const auto found = packages_.find(key);
    return found == packages_.end() ? Answer{} : ask(*found->second, key, rest);
  };

  const std::shared_lock lock(lock_);
  if (packages_.empty() || Depth() < 0) return Answer{};
  Answer answer = ask_at({}, path);
  std::size_t rest = 0;
  for (int level = 1; !answer && level <= Depth(); ++level) {
    const std::size_t separator = path.find('\\', rest);
    if (separator == std::string::npos) break;
    rest = separator + 1;
    answer = ask_at(path.substr(0, separator), path.substr(rest));
  }
  return answer;
}

std::shared_ptr<HVFile> HVPackageFileLoader::Open(const HvPackageIndex* index, bool stream) {
  const std::shared_lock lock(lock_);
  const auto root = packages_.find({});
  return root == packages_.end() ? nullptr : root->second->Load(index, stream);
}

std::shared_ptr<HVFile> HVPackageFileLoader::Open(const std::string& path, bool stream) {
  return HandOut(Walk(path, [&](HVPackage& package, auto&, auto& name) { return package.Load(name, stream); }), path);
}

std::shared_ptr<HVStream> HVPackageFileLoader::OpenZip(const HvPackageIndex* index) {
  const std::shared_lock lock(lock_);
  const auto root = packages_.find({});
  return root == packages_.end() ? nullptr : root->second->LoadZip(index);
}

std::shared_ptr<HVStream> HVPackageFileLoader::OpenZip(const std::string& path) {
  return Walk(path, [](HVPackage& package, auto&, auto& name) { return package.LoadZip(name); });
}

bool HVPackageFileLoader::HasFile(const std::string& path) const { return AbsolutePath(path, nullptr); }

bool HVPackageFileLoader::AbsolutePath(const std::string& path, std::string* out) const {
  return Walk(path, [&](HVPackage& package, const std::string& key, const std::string& name) {
    if (!package.HasFile(name)) return false;
    if (out) {
      std::string archive = (key.empty() ? Root() : Root() + '\\' + key) + Extension();
      Opener()->Standardize(archive, archive);
      *out = Opener()->Scheme() + archive + "::" + name;
    }
    return true;
  });
}

bool HVPackageFileLoader::RelativePath(const std::string&, std::string*) const { return false; }

std::int64_t HVPackageFileLoader::GetTimestamp(const std::string&) const { return -1; }

bool HVPackageFileLoader::IsDiscreteLoader() const { return false; }

std::shared_ptr<HVPackage> HVPackageFileLoader::GetPackage(const std::string& key) const {
  const std::shared_lock lock(lock_);
  const auto found = packages_.find(key);
  return found == packages_.end() ? HVPackage::Null : found->second;
}

std::size_t HVPackageFileLoader::PackageCount() const {
  const std::shared_lock lock(lock_);
  return packages_.size();
}

// The kinds of archive

std::string HVHpkLoader::Extension() const { return ".hpk"; }

std::shared_ptr<HVPackage> HVHpkLoader::NewPackage() { return std::make_shared<HVHpk>(); }

bool HVHpkLoader::IsHpkLoader() const { return true; }

HVHpkLoaderCreator* HVHpkLoaderCreator::Instance() {
  static HVHpkLoaderCreator instance;
  return &instance;
}

std::string HVHpkLoaderCreator::Tag() const { return "hpk"; }

std::shared_ptr<HVFileLoader> HVHpkLoaderCreator::NewLoader() { return std::make_shared<HVHpkLoader>(); }

std::string HVZipLoader::Extension() const { return ".zip"; }

std::shared_ptr<HVPackage> HVZipLoader::NewPackage() { return std::make_shared<HVZip>(); }

HVZipLoaderCreator* HVZipLoaderCreator::Instance() {
  static HVZipLoaderCreator instance;
  return &instance;
}

std::string HVZipLoaderCreator::Tag() const { return "zip"; }

std::shared_ptr<HVFileLoader> HVZipLoaderCreator::NewLoader() { return std::make_shared<HVZipLoader>(); }

std::string HVPpkLoader::Extension() const { return ".ppk"; }

std::shared_ptr<HVPackage> HVPpkLoader::NewPackage() { return std::make_shared<HVPpk>(); }

bool HVPpkLoader::IsPpkLoader() const { return true; }

HVPpkLoaderCreator* HVPpkLoaderCreator::Instance() {
  static HVPpkLoaderCreator instance;
  return &instance;
}

std::string HVPpkLoaderCreator::Tag() const { return "ppk"; }

std::shared_ptr<HVFileLoader> HVPpkLoaderCreator::NewLoader() { return std::make_shared<HVPpkLoader>(); }

}  // namespace halvo::filesystem
