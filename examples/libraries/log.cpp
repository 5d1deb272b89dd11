// Logs on a channel of its own, to standard output.
#include "hvlogbase/log.h"
#include "hvlog/hvlog.h"
#include "hvlogbase/target.h"

int main() {
  using namespace halvo::log;
  Initialize();                          // The standard targets, all disabled.
  EnableTarget(LogTarget_Window, true);  // "Window" is standard output.
  SetThreadType(ThreadType_Main);        // The M in each header.

  const unsigned game = RegisterChannel("GAME");
  Log(game, 0, "%d players joined", 3);
  SetLevel(10);
  Log(game, 5, "this line is below the level, and dropped");
  LogWarning(game, "low on %s", "memory");  // Warnings and errors pass at any level, under a banner.
  EnableChannel(game, false);
  Log(game, 20, "a disabled channel says nothing");
}
