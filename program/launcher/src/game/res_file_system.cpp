/*
 * Turns resource paths into full, relative or standard form, and hands the file work itself to
 * files_, the object that the registry holds. SetRoot stores the root in root_ and passes it on;
 * MakeFullPath, IsInRoot and Locate read it, so their answers change with it. ResolvePaths builds
 * on Locate and only logs a path that it finds odd, without refusing it. The two accessors at the
 * end each build their object on first use, so the registry needs its file system before then.
 */
#include "game/res_file_system.h"

#include <algorithm>
#include <cstring>

#include "basekit/log.h"
#include "game/interface_mgr.h"
#include "game/virtual_path.h"
#include "launcher/services.h"
#include "utils/file_system.h"
#include "utils/log_channels.h"
#include "utils/path.h"

namespace halvo::game {
namespace {

using utils::CanonicalPath;
using utils::NormalizeDirectory;

constexpr std::string_view kImageExtensions[] = {"dds", "vol", "tga", "bmp", "jpg", "cube", "png", "exr", "hdr", "ktx"};

}  // namespace

bool IsImageFile(const char* path) {
  const char* const dot = std::strrchr(path, '.');
  // The comparison starts behind the dot, so the list holds no dots: "wall.DDS" is an image,
  // "wall.dds.bak" is not.
  return dot && std::ranges::any_of(kImageExtensions, [&](auto known) { return utils::EqualsNoCase(dot + 1, known); });
}

bool IsAsciiText(const char* text) {
  // Read as unsigned, since a signed char with its top bit set is negative and would pass the
  // test.
  return !text || std::ranges::all_of(std::string_view(text), [](unsigned char byte) { return byte < 0x80; });
}

// The downcast is not checked, so the object registered there must really be a FileSystem.
ResFileSystem::ResFileSystem()
    : files_(
          static_cast<FileSystem*>(static_cast<IFileSystem*>(InterfaceMgr::Instance()->Query(services::kFileSystem)))) {
}

// The text lives in default_root_, so the pointer holds only until the next call.
const char* ResFileSystem::GetDefaultRoot() {
  default_root_ = NormalizeDirectory(files_->GetRootDirectory() + std::string("\\res"));
  return default_root_.c_str();
}

// A negative index is turned away before it reaches the engine. The pointer refers to
// loader_root_, which the next successful call overwrites.
const char* ResFileSystem::GetLoaderRoot(int index) {
  const auto loader = index < 0 ? nullptr : files_->Engine()->GetLoader(index);
  if (!loader) return nullptr;
  loader_root_ = loader->Root();
  return loader_root_.c_str();
}

std::uint64_t ResFileSystem::GetLoaderCount() { return files_->Engine()->LoaderCount(); }

void ResFileSystem::SetRoot(const char* path) {
  const std::string root = CanonicalPath(NormalizeDirectory(path));
  log::Log(channels::launcher, levels::kStartUp, "Resource root directory: %s", root.c_str());
  // Compared in the final form, so another spelling that comes out the same does not reach files_.
  if (root == root_) return;
  log::Log(channels::launcher, levels::kStartUp, "Resource root directory changed: \"%s\" -> \"%s\"!", root_.c_str(),
           root.c_str());
  root_ = root;
  files_->SetSearchRoot(root_.c_str());
}

bool ResFileSystem::MakeRelativePath(std::string& base_and_result, const char* path) {
  if (IsRelative(path)) {
    base_and_result = path;
    return true;
  }
  // Both are worked out before the output is touched, because it is also the base.
  const std::string base = NormalizeDirectory(base_and_result), target = NormalizeDirectory(path);
  base_and_result = target;
  return utils::ComputeRelativePath(base, target, base_and_result);
}

bool ResFileSystem::MakeResourcePath(std::string& output, const char* path) {
  constexpr std::string_view kResourceFolder = "res\\";
  std::string relative;  // An empty base stands for the working directory.
  MakeRelativePath(relative, path);
  // Cut once, and only with a backslash: "res\tex\a.dds" gives "tex\a.dds", and "res\res\a.dds"
  // gives "res\a.dds".
  output = relative.starts_with(kResourceFolder) ? relative.substr(kResourceFolder.size()) : relative;
  return true;
}

bool ResFileSystem::MakeFullPath(std::string& output, const char* path) {
  const std::string normal = NormalizeDirectory(path);
  output = CanonicalPath(IsRelative(path) ? utils::JoinBelow(root_, normal) : normal);
  return true;
}

bool ResFileSystem::IsRelative(const char* path) { return utils::IsRelativePath(path); }

bool ResFileSystem::IsInRoot(const char* path) {
  std::string full;
  MakeFullPath(full, path);
  // root_ may still be its initial "res", which has not been through CanonicalPath, so it is
  // converted here to match the form of the full path.
  return utils::PartBelow(CanonicalPath(root_), full).has_value();
}

std::string ResFileSystem::AbsolutePath(const char* path) {
  std::string absolute = files_->AbsolutePath(path);
  UseForwardSlashes(absolute);
  return absolute;
}

void ResFileSystem::CheckPathCharacters(const char* path, const char* second_path) {
  if (!IsRelative(path) || (IsAsciiText(path) && IsAsciiText(second_path))) return;
  LogWarning("File name contains Chinese characters:(\"%s\", \"%s\")", path,
             second_path ? second_path : "(null pointer)");
}

bool ResFileSystem::ResolvePaths(std::string& output, std::string& second_output, const char* path,
                                 const char* second_path) {
  CheckPathCharacters(path, second_path);
  std::string first, second;
  // With a directory, the file's path stays relative and the directory is placed below the root;
  // otherwise the path itself is placed and the second output ends up empty.
  if (IsRelative(path) && second_path && *second_path) {
    MakeStandard(first, path);
    second = Locate(second_path);
    WarnIfOutsideRoot(second_path, second.c_str());
  } else {
    first = Locate(path);
    WarnIfOutsideRoot(path, path);
  }
  // Written last, so the inputs may point into the outputs.
  output = std::move(first);
  second_output = std::move(second);
  return true;
}

std::string ResFileSystem::Locate(const char* path) {
  std::string located = IsRelative(path) ? utils::JoinBelow(root_, NormalizeDirectory(path)) : path;
  // Input and output are the same string, so MakeStandard must cope with a path that points into
  // its output.
  MakeStandard(located, located.c_str());
  return located;
}

void ResFileSystem::WarnIfOutsideRoot(const char* path, const char* shown) {
  if (!IsRelative(path) || IsInRoot(path)) return;
  LogWarning("File path is not in resource root path:(\"%s\", \"%s\")", shown, root_.c_str());
}

void ResFileSystem::NotifyListeners(void* subject, bool flag, void* detail) {
  // A copy, so that a listener may remove itself.
  for (const FileListener listener : std::vector(files_->Listeners())) listener(subject, flag, detail);
}

IFile* SC_ResFileSystem::Open(const char* path, const char* ignored, bool stream) {
  return IsImageFile(path) ? nullptr : ResFileSystem::Open(path, ignored, stream);
}

ResFileSystem* GetResFileSystem() {
  static ResFileSystem file_system;
  return &file_system;
}

// A separate object with its own root_, so a root set through the other accessor does not change
// this one's.
SC_ResFileSystem* GetScResFileSystem() {
  static SC_ResFileSystem file_system;
  return &file_system;
}

}  // namespace halvo::game
