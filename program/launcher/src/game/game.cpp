#include "launcher/game.h"

#include <cstdio>

#include "game/file_system_mgr.h"
#include "game/game_loader.h"
#include "game/interface_mgr.h"
#include "game/library_mgr.h"
#include "game/process_texts.h"
#include "game/res_file_system.h"
#include "game/script_paths.h"
#include "hvio3/file_system.h"
#include "hvlogbase/log.h"
#include "launcher/services.h"
#include "platform/beneath.h"
#include "platform/ownership.h"
#include "platform/paths.h"
#include "utils/directories.h"
#include "utils/file_system.h"
#include "utils/log_channels.h"
#include "utils/path.h"
#include "utils/text.h"

namespace halvo::game {
namespace {

constinit Game* current_game = nullptr;

/// The registry keeps untyped pointers, so each goes in as the type that it will be queried as.
template <class Interface>
void Offer(const char* name, std::type_identity_t<Interface>* service) {
  InterfaceMgr::Instance()->Register(name, service);
}

void OfferFileSystems() {
  FileSystemMgr* const manager = FileSystemMgr::Instance();
  Offer<IFileSystem>(services::kFileSystem, GetGameFileSystem());
  manager->Register("res", GetGameFileSystem()->Engine());
  Offer<IResFileSystem>(services::kResFileSystem, GetResFileSystem());
  Offer<IFileSystem>(services::kScriptFileSystem, GetScriptFileSystem());
  manager->Register("script", GetScriptFileSystem()->Engine());
}

/// Says what stops the game from saving its files, in the log and on standard error, since the log may not be seen.
void SayAboutDocuments(const std::string& line) {
  log::CLogWarning(channels::launcher, line.c_str());
  std::fputs((line + '\n').c_str(), stderr);
}

/// Makes the folder for what the game writes when it is missing, and lets nothing change in it when it is not the
/// player's own: another user could have put links there to the player's files, or could read what is saved.
void PrepareDocuments(const std::string& doc_dir) {
  const std::string shown = platform::HostPath(doc_dir);
  if (!utils::PathExists(doc_dir) && !utils::MakeDirectories(utils::NormalizeDirectory(doc_dir))) {
    SayAboutDocuments("Cannot make the folder " + shown + ": what the game saves there fails.");
    return;
  }
  const std::wstring wide = utils::Utf8ToUtf16(doc_dir.c_str());
  if (const auto why = platform::WhyNotOwnFolder(wide.c_str())) {
    SayAboutDocuments("The folder " + shown + " is not used, since it is not yours alone (" + *why +
                      "): what the game saves there fails.");
    platform::RefuseChangesIn(wide.c_str(), "not the player's own folder (" + *why + ")");
  }
}

/// Mounts the scripts twice, as the device that the importer reads and as the file system behind C_file, and gives the
/// script root.
std::string MountScripts() {
  const std::string work_dir = utils::WorkingDirectoryOrEmpty();
  const std::string doc_dir = utils::DocumentsDirectory(work_dir);
  PrepareDocuments(doc_dir);

  filesystem::HVFileSystem& scripts = *GetScriptFileSystem()->Engine();
  scripts.Initialize({});  // Only applies the default settings: without a loader it stays uninitialised.

  const filesystem::HVFileSystemConfig config = TrustedScriptLoaders(work_dir, utils::GetExecutableDirectory());
  hvio3::SetupFileDevice("script", config);
  scripts.Initialize(config);
  if (scripts.IsInitialized()) return FindScriptRoot(scripts);
  log::CLogError(channels::launcher, "Script FileSystem is not initialized!");
  return "";
}

}  // namespace

Game* Game::Instance() {
  if (!current_game) static Game plain_game;
  return current_game;
}

Game::Game() {
  current_game = this;
  Offer<Game>(services::kGame, this);
}

Game::~Game() = default;

bool Game::Initialize() {
  OfferFileSystems();
  script_root_ = MountScripts();
  Offer<ILibraryMgr>(services::kLibraryMgr, LibraryMgr::Instance());
  loader_ = std::make_unique<GameLoader>();
  return loader_->Start() && Init();
}

bool Game::Init() { return true; }

const char* Game::GetWorkDir() const { return process_texts.work_dir.c_str(); }

const char* Game::GetAppDir() const { return process_texts.app_dir.c_str(); }

const char* Game::GetAppName() const { return process_texts.app_name.c_str(); }

}  // namespace halvo::game
