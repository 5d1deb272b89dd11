#include "hvfilesystem/registries.h"

#include <unordered_map>

#include "find_opener.h"
#include "hvfilesystem/discrete_loader.h"
#include "hvfilesystem/package_loader.h"
#include "logging.h"

namespace halvo::filesystem {
namespace {

constexpr std::pair<std::string_view, io::OpenerType> kBuiltinOpeners[] = {
    {"os", io::OpenerType_CFile},
    {"cfile", io::OpenerType_CFile},
    {"sys", io::OpenerType_Sys},
    {"mmap", io::OpenerType_MMap},
};

/// Made when the library loads, so that it outlasts the static file systems of the libraries above.
std::unordered_map<std::string, std::shared_ptr<io::Opener>> registered_openers;

}  // namespace

bool RegisterOpener(const std::shared_ptr<io::Opener>& opener) {
  if (!opener) {
    log::LogError(io::LogChannel, "Failed to register Null opener!");
    return false;
  }
  const std::string& tag = opener->Tag();
  if (io::IsBuiltinOpener(tag)) {
    log::LogError(io::LogChannel, "Failed to register Opener: %s is built-in", tag.c_str());
    return false;
  }
  const bool is_new = registered_openers.try_emplace(tag, opener).second;
  if (!is_new) log::LogError(io::LogChannel, "Failed to register Opener: %s already registered", tag.c_str());
  return is_new;
}

void UnregisterOpener(const std::string& tag) { registered_openers.erase(tag); }

bool IsOpenerRegistered(const std::string& tag) { return registered_openers.contains(tag); }

io::Opener* FindOpener(const std::string& tag) {
  for (const auto& [builtin_tag, type] : kBuiltinOpeners) {
    if (tag == builtin_tag) return io::GetOpener(type);
  }
  if (const auto found = registered_openers.find(tag); found != registered_openers.end()) return found->second.get();
  log::LogWarning(io::LogChannel, "RealFileOpener %s not found!", tag.c_str());
  return nullptr;
}

HVFileLoaderCreatorManager::HVFileLoaderCreatorManager() {
  RegisterCreator(HVDiscreteFileLoaderCreator::Instance());
  RegisterCreator(HVIndexedDiscreteFileLoaderCreator::Instance());
  RegisterCreator(HVHpkLoaderCreator::Instance());
  RegisterCreator(HVZipLoaderCreator::Instance());
  RegisterCreator(HVPpkLoaderCreator::Instance());
}

HVFileLoaderCreatorManager* HVFileLoaderCreatorManager::Instance() {
  static HVFileLoaderCreatorManager instance;
  return &instance;
}

bool HVFileLoaderCreatorManager::RegisterCreator(HVFileLoaderCreator* creator) {
  if (!creator) {
    log::LogError(io::LogChannel, "Cannot register null creator!");
    return false;
  }
  const std::string tag = creator->Tag();
  const bool is_new = creators_.try_emplace(tag, creator).second;
  if (!is_new) {
    log::LogError(io::LogChannel, "HVFileLoaderCreator with tag %s has already been registered!", tag.c_str());
  }
  return is_new;
}

void HVFileLoaderCreatorManager::UnRegisterCreator(const std::string& tag) { creators_.erase(tag); }

void HVFileLoaderCreatorManager::UnRegisterCreator(HVFileLoaderCreator* creator) {
  if (creator) creators_.erase(creator->Tag());
}

HVFileLoaderCreator* HVFileLoaderCreatorManager::GetCreator(const std::string& tag) const {
  const auto found = creators_.find(tag);
  return found == creators_.end() ? nullptr : found->second;
}

}  // namespace halvo::filesystem
