#include "hvio3/native_file_device.h"

#include <algorithm>

#include "device/confinement.h"

namespace halvo::hvio3 {

/// Where a path lies, as the opener names it: below the device's root, or given whole.
struct Place {
  std::string real;      ///< The whole path.
  std::string root;      ///< Empty when the path is given whole, or names the root itself.
  std::string relative;  ///< Below the root, separated with backslashes.

  bool IsBelowRoot() const { return !root.empty(); }
};

namespace {

/// Some streams report an error as a count with all bits set.
std::uint64_t Transferred(std::uint64_t result) { return result == UINT64_MAX ? 0 : result; }

/// The system's calls would also follow a link below the root, and so act outside it; these never do.
struct Changes {
  io::Opener& opener;
  const Place& place;

  bool Remove() const {
    return place.IsBelowRoot() ? io::RemoveBeneath(opener, place.root, place.relative) : opener.Remove(place.real);
  }
  bool RemoveAll() const {
    return place.IsBelowRoot() ? io::RemoveAllBeneath(opener, place.root, place.relative)
                               : opener.RemoveAll(place.real);
  }
  bool CreateDirectories(const std::string& relative, const std::string& real) const {
    return place.IsBelowRoot() ? io::CreateDirectoriesBeneath(opener, place.root, relative)
                               : opener.CreateDirectories(real);
  }
  io::Output* OpenOutput() const {
    return place.IsBelowRoot() ? io::OpenOutputBeneath(opener, place.root, place.relative)
                               : opener.OpenOutput(place.real);
  }

  void CreateParentDirectory() const {
    std::string parent(GetDirName(place.real));
    if (parent.empty() || opener.IsDirectory(parent) || !opener.Standardize(parent, parent)) return;
    CreateDirectories(std::string(GetDirName(place.relative)), parent);
  }

  /// The descriptor opener leaves an existing file's content in place. A stream keeps the size that it found, so the
  /// file is opened once more after it was emptied.
  io::Output* OpenEmptied() const {
    std::unique_ptr<io::Output> output(OpenOutput());
    if (!output || output->Size() == 0) return output.release();
    return io::Truncate(*output) ? OpenOutput() : nullptr;
  }
};

void ListFiles(const io::Opener& opener, const std::string& directory, bool recursive,
               std::vector<std::string>& files) {
  const std::size_t first_new = files.size();
  opener.ListRelativeFilesUnderDirectory(directory, recursive, files);
  for (std::size_t i = first_new; i < files.size(); ++i) std::ranges::replace(files[i], '\\', '/');
}

struct Walk {
  const io::Opener& opener;
  std::vector<std::string>* files;
  std::vector<std::string>* directories;
  bool recursive;

  void Visit(const std::string& directory, const std::string& prefix) const {
    std::vector<std::string> entries;
    opener.ListPathsUnderDirectory(directory, entries);
    for (const std::string& entry : entries) {
      const std::string relative = AppendPath(prefix, GetFileName(entry));
      const bool is_directory = opener.IsDirectory(entry);
      if (auto* const found = is_directory ? directories : files) found->push_back(relative);
      if (is_directory && recursive) Visit(entry, relative);
    }
  }
};

}  // namespace

std::uint64_t NativeFile::Length() { return stream_ ? stream_->Size() : 0; }

std::uint64_t NativeFile::Read(void* destination, std::uint64_t count) {
  if (!stream_ || !readable_) return 0;
  return Transferred(static_cast<io::Input&>(*stream_).Read(static_cast<char*>(destination), count));
}

std::uint64_t NativeFile::Write(const void* source, std::uint64_t count) {
  if (!stream_ || readable_) return 0;
  return Transferred(static_cast<io::Output&>(*stream_).Write(static_cast<const char*>(source), count));
}

std::uint64_t NativeFile::Seek(std::int64_t offset, int origin) {
  if (!stream_) return 0;
  stream_->Seek(static_cast<std::int32_t>(offset), origin);
  return stream_->Tell();
}

bool NativeFileDevice::IsFile(std::string_view path) {
  const auto real = Resolve(path);
  return real && opener_->ExistsFile(*real);
}

bool NativeFileDevice::IsDir(std::string_view path) {
  const auto real = Resolve(path);
  return real && opener_->IsDirectory(*real);
}

IFile* NativeFileDevice::OpenRead(std::string_view path) {
  const auto real = Resolve(path);
  io::Input* const input = real ? opener_->OpenInput(*real) : nullptr;
  return input ? new NativeFile(input) : nullptr;
}

IFile* NativeFileDevice::OpenNew(std::string_view path) {
  const auto place = Locate(path);
  if (!place) return nullptr;
  const Changes changes{*opener_, *place};
  changes.CreateParentDirectory();
  io::Output* const output = changes.OpenEmptied();
  return output ? new NativeFile(output) : nullptr;
}

bool NativeFileDevice::Remove(std::string_view path) {
  const auto place = Locate(path);
  return place && Changes{*opener_, *place}.Remove();
}

bool NativeFileDevice::RemoveAll(std::string_view path) {
  const auto place = Locate(path);
  return place && Changes{*opener_, *place}.RemoveAll();
}

bool NativeFileDevice::CreateDir(std::string_view path) {
  const auto place = Locate(path);
  return place && Changes{*opener_, *place}.CreateDirectories(place->relative, place->real);
}

void NativeFileDevice::WalkDir(std::string_view path, std::vector<std::string>* files,
                               std::vector<std::string>* directories, bool recursive) {
  const auto real = Resolve(path);
  if (!real) return;
  if (directories) {
    Walk{*opener_, files, directories, recursive}.Visit(*real, "");
  } else if (files) {
    ListFiles(*opener_, *real, recursive, *files);
  }
}

std::optional<Place> NativeFileDevice::Locate(std::string_view path) const {
  auto real = Resolve(path);
  if (!real) return std::nullopt;
  Place place{std::move(*real), {}, {}};
  if (root_.empty()) return FromTheTop(std::move(place));
  if (SplitDevice(path).second.empty()) return place;
  auto relative = io::ResolveRelativePath(PathOnDevice(path), '\\');
  if (!relative || relative->empty()) return place;
  place.root = ToNativePath(root_);
  place.relative = std::move(*relative);
  return place;
}

/// A path given whole is changed below the top of its drive, so that the same rules for links hold on its way.
Place NativeFileDevice::FromTheTop(Place place) const {
  std::string absolute;
  if (!opener_->Standardize(place.real, absolute)) return place;
  const std::size_t top = absolute.find('\\');
  if (top == std::string::npos || top + 1 >= absolute.size()) return place;
  place.root = absolute.substr(0, top + 1);
  place.relative = absolute.substr(top + 1);
  return place;
}

std::optional<std::string> NativeFileDevice::Resolve(std::string_view path) const {
  // The system's calls end a path at its NUL, so "root/\0" would be the root itself.
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  if (root_.empty()) return ToNativePath(path);
  if (SplitDevice(path).second.empty()) return root_;

  const std::string_view relative = PathOnDevice(path);
  if (LeavesRoot(relative)) return std::nullopt;
  return ToNativePath(AppendPath(root_, relative));
}

}  // namespace halvo::hvio3
