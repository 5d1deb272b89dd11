/*
 * Sets up the file system from a list of configured entries. Entries of the executable type extend
 * the PATH of this process at once, while the others are gathered by type into one configuration
 * each and registered together at the end.
 */
#include "hvio3/file_system_entries.h"

#include <map>

#include "device/registry.h"
#include "hvfilesystem/file_system.h"
#include "hvio3/data_convert.h"
#include "hvio3/file_system.h"
#include "hvio3/path.h"
#include "path/variables.h"
#include "platform/environment.h"

namespace halvo::hvio3 {
namespace {

constexpr std::string_view kExecutableType = "executable";
constexpr std::string_view kThisSystem = "win64";

std::string TextOf(const DictData& entry, const char* key, const char* fallback = "") {
  return ValueOr<std::string>(entry.GetVariantItem(key), fallback);
}

class RootExpander {
 public:
  explicit RootExpander(IEnvVariables* variables) : variables_(variables) {}

  std::string RootOf(const DictData& entry) const {
    std::string root = TextOf(entry, "root");
    // The three standard variables are filled in first, so the caller's `variables_` sees their
    // values in the text and cannot redefine them.
    for (const auto& [variable, value] : standard_) ReplaceVariable(root, variable, value);
    if (variables_) variables_->Expand(root);
    return ToNativePath(FormatPath(root));
  }

 private:
  const std::pair<std::string_view, std::string> standard_[3] = {
      {"%WORK_DIR%", GetWorkDir()}, {"%DOC_DIR%", GetDocDir()}, {"%APP_DIR%", GetAppDir()}};
  IEnvVariables* variables_;
};

bool IsForThisSystem(const DictData& entry) {
  const std::string os = TextOf(entry, "os");
  return os.empty() || os == kThisSystem;
}

void AddToSearchPath(const std::string& directory) {
  const std::wstring added = ToUtf16(directory.data(), directory.size());
  const wchar_t* const current = _wgetenv(L"PATH");
  const std::wstring search_path = current ? current : L"";
  // An empty directory is found in any search path, so it adds nothing. A new one goes last,
  // behind the directories already there.
  if (search_path.find(added) == std::wstring::npos) _wputenv((L"PATH=" + search_path + L';' + added).c_str());
}

}  // namespace

void SetupFileSystem(const ListData& entries, IEnvVariables* variables) {
  const RootExpander expander(variables);
  // Loaders keep the order of the entries within their type: for the types "ui", "data", "ui", the
  // first and third entries become the two loaders of "ui", and "data" is registered before it, as
  // the map sorts by name.
  std::map<std::string, filesystem::HVFileSystemConfig> configs;
  for (std::uint64_t i = 0; i < entries.Size(); ++i) {
    const auto entry = ValueOr<DictData>(entries.GetVariantItem(i));
    const std::string type = TextOf(entry, "type");
    if (type == kExecutableType) {
      if (IsForThisSystem(entry)) AddToSearchPath(expander.RootOf(entry));
    } else if (!type.empty()) {
      configs[type].loaders.emplace_back(TextOf(entry, "opener", "os"), TextOf(entry, "loader", "discrete"),
                                         expander.RootOf(entry), ValueOr<int>(entry.GetVariantItem("depth")),
                                         /*dynamic=*/false);
    }
  }

  // Taken only now, so that the caller's `variables` are expanded without the lock, and held until
  // each type is registered.
  const auto lock = LockRegistry();
  for (const auto& [name, config] : configs) SetupFileDevice(name, config);
}

}  // namespace halvo::hvio3
