// The level-clear popup "pop_game_level_clear": opened by the level-flow hub when the board is
// empty. It records the clear and its stars, moves the current level on, tells analytics, shows
// the title, the stars and the stage picture, and leads on by Next, Map, Restart, the back key
// or, in a layout without "btn_next", by itself 2000 ms after it is in. Where each leads, per
// game type, is chosen by level_end::level_clear_route.
#pragma once

#include <string>

namespace game::pop_game_level_clear {

inline constexpr const char* kName = "pop_game_level_clear";

// Registers the popup module under kName (once per run).
void register_module();

}  // namespace game::pop_game_level_clear
