#include "hvfilesystem/discrete_loader.h"

#include "hvfilesystem/zip_package.h"
#include "loaders/ccz_hook.h"
#include "logging.h"
#include "pathtext/pathtext.h"
#include "read_file.h"

namespace halvo::filesystem {
namespace {

bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

}  // namespace

bool HVDiscreteFileLoader::DoInitialize(io::Opener* opener, std::string& root, int) {
  if (!opener->Standardize(root, root)) return false;
  root_exists_ = opener->IsDirectory(root) || opener->CreateDirectories(root);
  if (!root_exists_) LogMissingRoot(*opener, root);
  return root_exists_;
}

void HVDiscreteFileLoader::LogMissingRoot(const io::Opener& opener, const std::string& root) const {
  log::LogWarning(io::LogChannel, "HVDiscreteFileLoader opener %s, root %s does not exist or is not a directory.",
                  opener.Tag().c_str(), root.c_str());
}

std::string HVDiscreteFileLoader::GetRealPath(const std::string& path) const {
  return HasDrive(path) ? path : Root() + '\\' + path;
}

std::optional<std::string> HVDiscreteFileLoader::Below(const std::string& path) {
  if (HasDrive(path)) return std::nullopt;
  return io::ResolveRelativePath(path, '\\');
}

std::shared_ptr<io::Input> HVDiscreteFileLoader::OpenRealFile(const std::string& path) const {
  if (!root_exists_ || path.empty()) return nullptr;
  return std::unique_ptr<io::Input>(Opener()->OpenInput(GetRealPath(path)));
}

std::shared_ptr<HVFile> HVDiscreteFileLoader::Open(const HvPackageIndex* index, bool stream) {
  return index ? Open(index->path, stream) : nullptr;
}

std::shared_ptr<HVFile> HVDiscreteFileLoader::Open(const std::string& path, bool stream) {
  const auto input = OpenRealFile(path);
  if (!input) return nullptr;
  if (!stream) return HandOut(ReadIntoMemory(*input, 0, input->Size()), path);
  auto file = std::make_shared<HVStreamFile>();
  file->SetRealFile(input);
  return HandOut(std::move(file), path);
}

std::shared_ptr<HVStream> HVDiscreteFileLoader::OpenZip(const HvPackageIndex* index) {
  return index ? OpenZip(index->path) : nullptr;
}

std::shared_ptr<HVStream> HVDiscreteFileLoader::OpenZip(const std::string& path) {
  const auto input = OpenRealFile(path);
  if (!input) return nullptr;
  auto zip = std::make_shared<HVZipStream>();
  zip->SetRealFile(input);
  return zip;
}

bool HVDiscreteFileLoader::HasFile(const std::string& path) const {
  return root_exists_ && Opener()->ExistsFile(GetRealPath(path));
}

bool HVDiscreteFileLoader::AbsolutePath(const std::string& path, std::string* out) const {
  std::string standard;
  if (!root_exists_ || !Opener()->Standardize(GetRealPath(path), standard)) return false;
  if (!Opener()->ExistsFile(standard)) return false;
  if (out) *out = Opener()->Scheme() + standard;
  return true;
}

bool HVDiscreteFileLoader::RelativePath(const std::string& path, std::string* out) const {
  if (!root_exists_ || path.size() < Opener()->Scheme().size()) return false;
  std::string standard;
  if (!Opener()->Standardize(path.substr(Opener()->Scheme().size()), standard)) return false;
  if (!standard.starts_with(Root())) return false;

  const std::string_view rest = std::string_view(standard).substr(Root().size());
  if (!rest.empty() && rest.front() != '\\' && rest.front() != '/') return false;
  if (out) *out = rest.empty() ? rest : rest.substr(1);
  return true;
}

std::int64_t HVDiscreteFileLoader::GetTimestamp(const std::string& path) const {
  return root_exists_ ? Opener()->GetTimestamp(GetRealPath(path)) : -1;
}

bool HVDiscreteFileLoader::EnsureRoot() const {
  // The second look is for another thread that has made it in between.
  if (Opener()->IsDirectory(Root()) || Opener()->CreateDirectories(Root()) || Opener()->IsDirectory(Root()))
    return true;
  log::LogError(io::LogChannel, "Create directories %s failed", Root().c_str());
  return false;
}

bool HVDiscreteFileLoader::EnsureDirectoryOf(const std::string& path) const {
  // The opener's standard form separates with backslashes only. A drive, or nothing, before the last is a root.
  const auto relative = Below(path);
  const std::string directory(pathtext::ParentOf(relative ? GetRealPath(*relative) : path, "\\"));
  if (directory.empty() || directory.back() == ':' || directory == Root()) return true;
  const auto make = [&] {
    if (!relative) return Opener()->CreateDirectories(directory);
    return io::CreateDirectoriesBeneath(*Opener(), Root(), std::string(pathtext::ParentOf(*relative, "\\")));
  };
  // The second look is for another thread that has made it in between.
  if (Opener()->IsDirectory(directory) || make() || Opener()->IsDirectory(directory)) return true;
  log::LogError(io::LogChannel, "Create directories %s failed", directory.c_str());
  return false;
}

// Below the root, what writes or removes never acts outside it through a link. A path with a drive is the caller's to
// answer for, and so is the root itself; one that climbs above the root names nothing.

bool HVDiscreteFileLoader::Save(const std::string& path, const char* data, std::uint64_t size) {
  const auto relative = Below(path);
  const bool below = relative && !relative->empty();
  if (!root_exists_ || (!below && !HasDrive(path))) return false;
  if ((below && !EnsureRoot()) || !EnsureDirectoryOf(path)) return false;
  const std::unique_ptr<io::Output> output(below ? io::OpenOutputBeneath(*Opener(), Root(), *relative)
                                                 : Opener()->OpenOutput(path));
  return output && output->Write(data, size) == size && io::Truncate(*output);
}

bool HVDiscreteFileLoader::Remove(const std::string& path) {
  if (!root_exists_) return false;
  const auto relative = Below(path);
  if (relative && !relative->empty()) return io::RemoveBeneath(*Opener(), Root(), *relative);
  return (relative || HasDrive(path)) && Opener()->Remove(GetRealPath(path));
}

bool HVDiscreteFileLoader::RemoveAll(const std::string& path) {
  if (!root_exists_) return false;
  const auto relative = Below(path);
  if (relative && !relative->empty()) return io::RemoveAllBeneath(*Opener(), Root(), *relative);
  return (relative || HasDrive(path)) && Opener()->RemoveAll(GetRealPath(path));
}

void HVDiscreteFileLoader::Reload() { root_exists_ = Opener() && Opener()->IsDirectory(Root()); }

void HVDiscreteFileLoader::Unload() { root_exists_ = false; }

bool HVDiscreteFileLoader::IsDiscreteLoader() const { return true; }

void HVDiscreteFileLoader::SetKey(const HpkKey& key) {
  HVFileLoader::SetKey(key);
  if (IsEncrypted()) SetHook(std::make_shared<HVCczHook>(key));
}

HVDiscreteFileLoaderCreator* HVDiscreteFileLoaderCreator::Instance() {
  static HVDiscreteFileLoaderCreator instance;
  return &instance;
}

std::string HVDiscreteFileLoaderCreator::Tag() const { return "discrete"; }

std::shared_ptr<HVFileLoader> HVDiscreteFileLoaderCreator::NewLoader() {
  return std::make_shared<HVDiscreteFileLoader>();
}

}  // namespace halvo::filesystem
