#include <shared_mutex>

#include "hvfilesystem/discrete_loader.h"
#include "hvfilesystem/path.h"
#include "logging.h"

namespace halvo::filesystem {
namespace {

/// Takes standard paths.
bool IsAtOrBelow(const std::string& path, const std::string& top) {
  return path.starts_with(top) && (top.empty() || path.size() == top.size() || path[top.size()] == '\\');
}

/// `Validate` and `Save` index a path as it was given, which may not be standard.
std::string StandardIfValid(const std::string& path) {
  auto [valid, standard] = MakeStandard(path);
  return valid ? std::move(standard) : path;
}

}  // namespace

// The lock covers the index alone, and is never held while the files are looked at.

bool HVIndexedDiscreteFileLoader::IsIndexed(const std::string& path) const {
  const std::shared_lock lock(lock_);
  return index_.contains(path);
}

void HVIndexedDiscreteFileLoader::Remember(const std::string& path) {
  const std::lock_guard lock(lock_);
  index_.insert(path);
}

bool HVIndexedDiscreteFileLoader::Forget(const std::string& path) const {
  const std::lock_guard lock(lock_);
  return index_.erase(path) > 0;
}

void HVIndexedDiscreteFileLoader::ForgetAll() {
  const std::lock_guard lock(lock_);
  index_.clear();
}

template <class LookUp>
auto HVIndexedDiscreteFileLoader::IfIndexed(const std::string& path, LookUp look_up) const {
  if (!IsIndexed(path)) return decltype(look_up()){};
  auto found = look_up();
  if (!found) Forget(path);
  return found;
}

std::shared_ptr<HVFile> HVIndexedDiscreteFileLoader::Open(const std::string& path, bool stream) {
  return IfIndexed(path, [&] { return HVDiscreteFileLoader::Open(path, stream); });
}

bool HVIndexedDiscreteFileLoader::HasFile(const std::string& path) const {
  return IfIndexed(path, [&] { return HVDiscreteFileLoader::HasFile(path); });
}

bool HVIndexedDiscreteFileLoader::AbsolutePath(const std::string& path, std::string* out) const {
  return IfIndexed(path, [&] { return HVDiscreteFileLoader::AbsolutePath(path, out); });
}

bool HVIndexedDiscreteFileLoader::Validate(const std::string& path) {
  if (IsIndexed(path)) return true;
  if (!HVDiscreteFileLoader::HasFile(path)) return false;
  Remember(path);
  return true;
}

bool HVIndexedDiscreteFileLoader::Invalidate(const std::string& path) { return Forget(path); }

bool HVIndexedDiscreteFileLoader::ValidateDir(const std::string& dir, bool recursive) {
  const std::string real_dir = GetRealPath(dir);
  if (!RootExists() || !Opener()->IsDirectory(real_dir)) return false;
  std::vector<std::string> names;
  Opener()->ListRelativeFilesUnderDirectory(real_dir, recursive, names);

  const std::lock_guard lock(lock_);
  for (const std::string& name : names) {
    if (auto [valid, path] = MakeStandard(dir, name); valid) index_.insert(std::move(path));
  }
  return true;
}

bool HVIndexedDiscreteFileLoader::Save(const std::string& path, const char* data, std::uint64_t size) {
  if (!HVDiscreteFileLoader::Save(path, data, size)) return false;
  Remember(path);
  return true;
}

bool HVIndexedDiscreteFileLoader::Remove(const std::string& path) {
  if (!HVDiscreteFileLoader::Remove(path)) return false;
  Forget(path);
  return true;
}

bool HVIndexedDiscreteFileLoader::RemoveAll(const std::string& path) {
  if (!HVDiscreteFileLoader::RemoveAll(path)) return false;
  const std::string top = StandardIfValid(path);
  const std::lock_guard lock(lock_);
  std::erase_if(index_, [&](const std::string& indexed) { return IsAtOrBelow(StandardIfValid(indexed), top); });
  return true;
}

void HVIndexedDiscreteFileLoader::Reload() {
  HVDiscreteFileLoader::Reload();
  ForgetAll();
}

void HVIndexedDiscreteFileLoader::Unload() {
  HVDiscreteFileLoader::Unload();
  ForgetAll();
}

void HVIndexedDiscreteFileLoader::LogMissingRoot(const io::Opener& opener, const std::string& root) const {
  log::LogError(io::LogChannel, "HVIndexedDiscreteFileLoader opener %s, root %s does not exist or is not a directory.",
                opener.Tag().c_str(), root.c_str());
}

HVIndexedDiscreteFileLoaderCreator* HVIndexedDiscreteFileLoaderCreator::Instance() {
  static HVIndexedDiscreteFileLoaderCreator instance;
  return &instance;
}

std::string HVIndexedDiscreteFileLoaderCreator::Tag() const { return "indexed_discrete"; }

std::shared_ptr<HVFileLoader> HVIndexedDiscreteFileLoaderCreator::NewLoader() {
  return std::make_shared<HVIndexedDiscreteFileLoader>();
}

}  // namespace halvo::filesystem
