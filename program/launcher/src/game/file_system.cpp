/*
 * Puts the game's file interface in front of an engine file system. Most calls first bring the
 * path into standard form, and a path that has none never reaches the engine: the caller gets
 * null, false, "", -1 or 0 instead. Aliases are applied only where a file is opened or removed;
 * the other queries see the path as given, so a caller that wants them there must call
 * `ApplyAliases` itself.
 */
#include "game/file_system.h"

#include <algorithm>

#include "basekit/log.h"
#include "game/file.h"
#include "game/virtual_path.h"
#include "utils/directories.h"
#include "utils/path.h"

namespace halvo::game {

// The working directory is read once, so a later change of it does not move the root.
FileSystem::FileSystem()
    : root_(utils::WorkingDirectoryOrEmpty()), engine_(std::make_shared<filesystem::HVFileSystem>()) {}

IFile* FileSystem::Open(const char* path, const char*, bool stream) {
  const auto standard = StandardForm(path);
  return standard ? File::Wrap(engine_->Open(ApplyAliases(*standard), stream)) : nullptr;
}

bool FileSystem::HasFile(const char* path, const char*) {
  const auto standard = StandardForm(path);
  return standard && engine_->HasFile(*standard);
}

std::string FileSystem::AbsolutePath(const char* path) {
  const auto standard = StandardForm(path);
  return standard ? engine_->AbsolutePath(*standard) : "";
}

std::string FileSystem::RelativePath(const char* absolute_path) {
  const auto standard = StandardForm(absolute_path);
  std::string relative;
  return standard && engine_->RelativePath(*standard, &relative) ? relative : "";
}

std::int64_t FileSystem::GetTimestamp(const char* path) {
  const auto standard = StandardForm(path);
  return standard ? engine_->GetTimestamp(*standard) : -1;
}

// True says only that the request was passed on; the engine's outcome is not reported. `Unload`
// does the same.
bool FileSystem::Reload(const char* package_path) {
  engine_->Reload(PackageRoot(package_path));
  return true;
}

bool FileSystem::Unload(const char* package_path) {
  engine_->Unload(PackageRoot(package_path));
  return true;
}

void FileSystem::AddListener(FileListener listener) { listeners_.push_back(listener); }

void FileSystem::RemoveListener(FileListener listener) {
  // Erases one entry at most: a listener that was added twice stays registered once.
  if (const auto first = std::ranges::find(listeners_, listener); first != listeners_.end()) listeners_.erase(first);
}

const char* FileSystem::GetSearchRootText() {
  // Initialised by the first call and then shared by all instances, so the returned pointer stays
  // valid.
  static const std::string text = GetSearchRoot();
  return text.c_str();
}

std::string FileSystem::ApplyAliases(const std::string& path) {
  for (const auto& [alias, target] : aliases_) {
    if (path.starts_with(alias)) return target + path.substr(alias.size());
  }
  return path;
}

std::string FileSystem::RevertAliases(const std::string& path) {
  // The walk is still in order of alias, not of target: when two aliases share a target, the one
  // that sorts first is given back, which need not be the one that the path came from.
  for (const auto& [alias, target] : aliases_) {
    if (path.starts_with(target)) return alias + path.substr(target.size());
  }
  return path;
}

void FileSystem::SetCczDecryptKey(const unsigned char (&key)[16]) { engine_->SetCczDecryptKey(key); }

void FileSystem::MakeStandard(std::string& output, const char* path) { MakeStandardPath(output, path); }

bool FileSystem::Validate(const char* path) {
  const auto standard = StandardForm(path);
  return standard && engine_->Validate(*standard);
}

bool FileSystem::Invalidate(const char* path) {
  const auto standard = StandardForm(path);
  return standard && engine_->Invalidate(*standard);
}

int FileSystem::ValidateDir(const char* directory, bool recursive) {
  const auto standard = StandardForm(directory);
  return standard ? engine_->ValidateDir(*standard, recursive) : 0;
}

bool FileSystem::Save(const char* path, const char* data, std::uint64_t size) {
  const auto standard = StandardForm(path);
  return standard && engine_->Save(*standard, data, size);
}

int FileSystem::Remove(const char* path) {
  const auto standard = StandardForm(path);
  return standard ? engine_->Remove(ApplyAliases(*standard)) : 0;
}

int FileSystem::RemoveAll(const char* path) {
  const auto standard = StandardForm(path);
  return standard ? engine_->RemoveAll(ApplyAliases(*standard)) : 0;
}

void FileSystem::AddAlias(const char* target, const char* alias) {
  if (!target || !*target || !alias || !*alias) return;
  // Backslashes first: an alias without a separator has only one entry, and that has to suit standard paths.
  std::string key, value;
  utils::AssignPath(key, alias);
  utils::AssignPath(value, target);
  aliases_.emplace(key, value);
  UseForwardSlashes(key);
  UseForwardSlashes(value);
  // Alias `a/b` for `c/d` is now entered as `a\b` for `c\d` and as `a/b` for `c/d`. For a plain
  // `ui` the key is already taken, and this call changes nothing.
  aliases_.emplace(key, value);
}

void FileSystem::SetSearchRoot(const char*) { LogDeprecated("FileSystem::SetSearchRoot is deprecated!"); }

// This object and the script one below are separate, each with its own engine, aliases and
// listeners, and each is built at its first use.
FileSystem* GetGameFileSystem() {
  static FileSystem file_system;
  return &file_system;
}

FileSystem* GetScriptFileSystem() {
  static FileSystem file_system;
  return &file_system;
}

}  // namespace halvo::game
