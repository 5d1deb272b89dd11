// The first half of start-up: crash reports, the log and the process's directories. Main thread only.
#pragma once

#include <memory>

#include "game/game_loader.h"
#include "launcher/game.h"

namespace halvo::client {

class Client2 {
 public:
  /// The first use arms crash reporting and starts the log, which only caches lines until `Initialize`.
  static Client2* Instance();
  virtual ~Client2() = default;

  /// Notes the directories, puts the log file into the working directory's folder "log", and runs `InitClient`.
  bool Initialize(game::Game* game);
  /// Registers the client and opens the log's file and socket. Always true.
  bool InitClient();

 private:
  Client2();

  std::unique_ptr<game::GameLoader> loader_;
};

/// The two steps of `main`.
class Client2Listener final {
 public:
  explicit Client2Listener(Client2* client) : client_(client) {}

  void InitClient();
  /// Returns when the game's scripts have ended, or have failed to start.
  void StartGame();

 private:
  Client2* client_;
};

}  // namespace halvo::client
