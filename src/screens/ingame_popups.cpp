#include "screens/ingame_popups.h"

#include "screens/pop_game_pause.h"

namespace game::screens {

void register_ingame_popups() { PopGamePause::register_module(); }

}  // namespace game::screens
