#pragma once

#include "game/cpp_game.h"
#include "launcher/python.h"

namespace halvo::pyclient {

/// The launcher's game, which lives in Python.
class PyGame final : public game::CppGame {
 public:
  static PyGame* Instance();

  /// Loads the script and calls its function `init`. The whole application runs inside this call.
  bool Init() override;
  /// Starts the interpreter and imports the script.
  bool LoadScript() override;

 private:
  python::IPython* python_ = nullptr;
};

}  // namespace halvo::pyclient
