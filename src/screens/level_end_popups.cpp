/*
 * Registers the level-clear popup by calling its module's own register function.
 */
#include "screens/level_end_popups.h"

#include "screens/pop_game_level_clear.h"

namespace game::level_end {

void register_popups() {
  pop_game_level_clear::register_module();
}

}  // namespace game::level_end
