#pragma once

#include "launcher/game.h"

namespace halvo::game {

/// A game that starts by loading a script.
class CppGame : public Game {
 public:
  bool Init() override;
  virtual bool LoadScript() = 0;

 protected:
  std::string script_module_ = "init";
};

}  // namespace halvo::game
