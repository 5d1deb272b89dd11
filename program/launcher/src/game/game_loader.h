#pragma once

namespace halvo::game {

/// Brings up the libraries that every game has. Both operations log their failure.
class GameLoader {
 public:
  virtual ~GameLoader() = default;

  /// Initialises and starts the script host, "python.dll"; defined beside the host's entry point, in python/.
  bool Start();
  /// Asks for "utils.dll", which the library manager never loads: this fails at every start, and does no harm.
  bool LoadUtilities();
};

}  // namespace halvo::game
