// The game's start-up: the framework with the game's migration of older saves, the game
// modules, analytics, the first scene, and the game's listeners of system and framework
// events.
#pragma once

#include <string>

#include "engine/json.h"

namespace game::main {

// The main menu's scene name (src/screens/scn_mainmenu).
inline constexpr const char* kMainMenu = "scn_mainmenu";

// Runs the whole start-up on the current runtime and run.
void start();

// The migration callback handed to the framework's init: (last version, old settings).
// Absent old settings: nothing. Absent last version: the pre-framework "settings.jsn".
// Otherwise: an older framework version's app section.
void migrate(const engine::json& last_version, const engine::json& old_settings);

// The first scene's name for this game type and saved state.
std::string first_scene();

}  // namespace game::main
