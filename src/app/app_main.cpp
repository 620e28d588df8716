#include "app/app_main.h"

namespace game {

void app_main(const AppOptions&) {
  // The framework's start-up and the game's scenes are wired in here as they land;
  // until then the program shows an empty stage.
}

}  // namespace game
