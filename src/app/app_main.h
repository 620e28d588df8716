// The game's entry, run once by the host program on the current runtime and run.
#pragma once

#include <string>

namespace game {

struct AppOptions {
  std::string app = "stonebloom";  // the game type this run plays
};

// The main script: framework start-up and the first scene. The platform's start event
// ("applicationStart") is dispatched by the host after this returns.
void app_main(const AppOptions& options);

}  // namespace game
