#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace halvo::game {

class GameLoader;

/// The game that the launcher runs. Plug-ins reach only its virtual operations. Main thread only, but for the three
/// texts, which never change after start-up. The caller owns the game and keeps it for the rest of the run: its end
/// withdraws it neither from `Instance` nor from the registry.
class Game {
 public:
  /// The game that was constructed last; a plain one when there is none yet.
  static Game* Instance();

  /// Becomes the current game, also in the registry.
  Game();
  virtual ~Game();

  /// Builds the file systems, starts the script host and runs `Init`. False when the host fails to load or start, which
  /// is logged, or when `Init` fails.
  bool Initialize();

  /// The game's own start.
  virtual bool Init();

  // The working directory, the program's directory and the program's file name: UTF-8, with backslashes.
  virtual const char* GetWorkDir() const;
  virtual const char* GetAppDir() const;
  virtual const char* GetAppName() const;

 protected:
  std::unique_ptr<GameLoader> loader_;
  std::string argument_;  ///< What the scripts' entry point is given.
  std::int32_t options_ = 0;
  std::string script_root_;
};

}  // namespace halvo::game
