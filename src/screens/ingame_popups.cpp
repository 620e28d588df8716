/*
 * Runs the self-registration of the pause and how-to-play modules, pause first.
 */
#include "screens/ingame_popups.h"

#include "screens/pop_game_pause.h"
#include "screens/pop_howtoplay.h"

namespace game::screens {

void register_ingame_popups() {
  PopGamePause::register_module();
  PopHowToPlay::register_module();
}

}  // namespace game::screens
