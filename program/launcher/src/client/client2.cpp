#include "client/client2.h"

#include "client/crash_report.h"
#include "client/py_game.h"
#include "game/interface_mgr.h"
#include "game/process_texts.h"
#include "hvlog/hvlog.h"
#include "launcher/services.h"
#include "settings.h"
#include "utils/directories.h"
#include "utils/log_channels.h"
#include "utils/path.h"

namespace halvo::client {

Client2* Client2::Instance() {
  static Client2 client;
  return &client;
}

Client2::Client2() {
  SetupCrashReport(settings::kGameId);
  log::Initialize();
  log::SetThreadType(log::ThreadType_Main);
  log::EnableTarget(log::LogTarget_Cache, true);
  channels::launcher = log::RegisterChannel("launcher");
}

bool Client2::Initialize(game::Game*) {
  loader_ = std::make_unique<game::GameLoader>();
  game::process_texts = {
      .work_dir = utils::WorkingDirectoryOrEmpty(),
      .app_dir = utils::GetExecutableDirectory(),
      .app_name = utils::FileName(utils::GetExecutablePath()),
  };

  if (!log::IsTargetEnabled(log::LogTarget_File)) {
    log::SetFileDirectory(utils::JoinBelow(game::process_texts.work_dir, "log").c_str());
    SetCrashLog(log::GetFilePath(), log::GetFileDescriptor());
  }
  return InitClient();
}

bool Client2::InitClient() {
  log::CLog(channels::launcher, levels::kStartUp, "Initializing client....");
  game::InterfaceMgr::Instance()->Register(services::kClient, this);
  loader_->LoadUtilities();

  if (!log::IsTargetEnabled(log::LogTarget_File)) {
    log::EnableTarget(log::LogTarget_File, true);
    log::CopyCacheToFile();
  }
  log::SetLevel(levels::kStartUp);
  SetCrashLog(log::GetFilePath(), log::GetFileDescriptor());

  if (settings::kLogPort != 0) {
    log::SetSocketPort(settings::kLogPort);
    log::EnableTarget(log::LogTarget_Socket, true);
    if (!log::IsTargetEnabled(log::LogTarget_Socket)) {
      log::LogWarning(channels::launcher, "The log is not served: port %u of 127.0.0.1 is taken.", settings::kLogPort);
    }
  }
  return true;
}

void Client2Listener::InitClient() { client_->Initialize(pyclient::PyGame::Instance()); }

void Client2Listener::StartGame() {
  if (!pyclient::PyGame::Instance()->Initialize()) log::CLogError(channels::launcher, "Failed to Initialize Engine!");
}

}  // namespace halvo::client
