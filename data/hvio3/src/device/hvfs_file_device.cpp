/*
 * Turns paths on a device into names inside an HVFileSystem and passes lookups, reads and removals
 * on to it. VirtualPath or VirtualPaths does the translation, and a path that gets no name fails
 * before the file system is asked. SetupFileDevice creates the file system and registers its
 * device, or adds loaders to the device already registered under that name.
 */
#include "hvio3/hvfs_file_device.h"

#include <algorithm>

#include "device/confinement.h"
#include "device/registry.h"
#include "hvfilesystem/path.h"
#include "hvio3/file_system.h"

namespace halvo::hvio3 {
namespace {

/// The last part of a path: what follows its last separator.
std::string_view LastPart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

// One that merely holds a character that the standard form refuses, such as an apostrophe, may still name a loose
// file.
std::optional<std::string> HvfsFileDevice::VirtualPath(std::string_view path) {
  const std::string relative(PathOnDevice(path));
  auto [is_standard, result] = filesystem::MakeStandard(relative);
  if (!is_standard) result = ToNativePath(relative);
  if (LeavesRoot(result)) return std::nullopt;
  // A structured binding is not moved implicitly on return, so without std::move the string would
  // be copied.
  return std::move(result);
}

// The standard form keeps an ordinary last part as it is, and a separator that an ending brings only joins a part on.
std::optional<std::vector<std::string>> HvfsFileDevice::VirtualPaths(std::string_view path,
                                                                     std::span<const std::string> endings) {
  const std::string relative(PathOnDevice(path));
  const std::string_view last = LastPart(relative);
  // An ending would change what these mean: ".." with ".txt" is the ordinary name "...txt" and no
  // longer a step up, so the standard form of the bare path could not be extended.
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  const auto [is_standard, standard] = filesystem::MakeStandard(relative);
  if (!is_standard || LeavesRoot(standard)) return std::nullopt;

  std::vector<std::string> paths(endings.size());
  for (std::size_t i = 0; i < endings.size(); ++i) {
    paths[i].reserve(standard.size() + endings[i].size());
    paths[i].append(standard).append(endings[i]);
    // Only the ending still needs its separators turned: `a\b` with "/c.txt" becomes `a\b\c.txt`.
    std::replace(paths[i].begin() + static_cast<std::ptrdiff_t>(standard.size()), paths[i].end(), '/', '\\');
  }
  return paths;
}

// Closing again does nothing, and from then on Length, Read and Seek answer 0.
void HvfsFile::Close() {
  if (file_) file_->Close();
  file_.reset();
}

std::uint64_t HvfsFile::Length() { return file_ ? file_->Size() : 0; }

std::uint64_t HvfsFile::Read(void* destination, std::uint64_t count) {
  return file_ ? file_->Read(static_cast<char*>(destination), count) : 0;
}

std::uint64_t HvfsFile::Seek(std::int64_t offset, int origin) {
  if (!file_) return 0;
  file_->Seek(static_cast<std::int32_t>(offset), origin);
  return file_->Tell();
}

bool HvfsFileDevice::IsFile(std::string_view path) {
  const auto name = VirtualPath(path);
  return name && file_system_->HasFile(*name);
}

std::string HvfsFileDevice::GetRealPath(std::string_view path) {
  const auto name = VirtualPath(path);
  return name ? file_system_->AbsolutePath(*name) : "";
}

IFile* HvfsFileDevice::OpenRead(std::string_view path) {
  const auto name = VirtualPath(path);
  auto file = name ? file_system_->Open(*name, /*stream=*/true) : nullptr;
  // The wrapper takes over the open file. It is kept nowhere here, so the caller has to release
  // it.
  return file ? new HvfsFile(std::move(file)) : nullptr;
}

bool HvfsFileDevice::Remove(std::string_view path) {
  const auto name = VirtualPath(path);
  return name && file_system_->Remove(*name) != 0;
}

bool HvfsFileDevice::RemoveAll(std::string_view path) {
  const auto name = VirtualPath(path);
  return name && file_system_->RemoveAll(*name) != 0;
}

void HvfsFileDevice::ReloadPackage(std::string_view path) {
  if (path.empty()) {
    file_system_->ReloadAll();
  } else {
    // A package path goes on as it was given, without VirtualPath.
    file_system_->Reload(std::string(path));
  }
}

void HvfsFileDevice::UnloadPackage(std::string_view path) {
  if (path.empty()) {
    file_system_->UnloadAll();
  } else {
    file_system_->Unload(std::string(path));
  }
}

filesystem::HVFileSystem* SetupFileDevice(const std::string& name, const filesystem::HVFileSystemConfig& config) {
  // Held over both lookup and registration, so that two threads setting up one name cannot each
  // find it free. The calls below lock again, which the recursive mutex allows.
  const auto lock = LockRegistry();
  // A device of another class under this name counts as none, and is replaced below.
  if (const auto* const existing = dynamic_cast<HvfsFileDevice*>(GetFileDevice(name, /*fallback=*/false))) {
    // Inserting at the front in reverse keeps the configured order: A and B before an existing X
    // go in as B, then A, giving A, B, X.
    for (auto loader = config.loaders.rbegin(); loader != config.loaders.rend(); ++loader) {
      existing->GetFileSystem()->InsertLoader(0, *loader);
    }
    return existing->GetFileSystem();
  }

  const auto file_system = std::make_shared<filesystem::HVFileSystem>();
  // On failure the registry is left as it was.
  if (!file_system->Initialize(config)) return nullptr;
  SetFileDevice(name, std::make_shared<HvfsFileDevice>(file_system));
  // The registered device keeps this alive, so do not rely on the pointer once the name is set
  // anew or the registry is reset.
  return file_system.get();
}

}  // namespace halvo::hvio3
