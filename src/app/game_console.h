// The game's own console commands: the texts the framework's debug console did not know come
// back as the framework event phase "backdoor" with is_error set, and the game's listener runs
// them here. Each changes progress or a run-time flag only as listed in game_console.cpp, and
// each that acts confirms with a native alert whose only button is "OK".
#pragma once

#include <string>

namespace game::game_console {

// Runs the first command that matches text (already lower-cased); a text that matches none
// does nothing. True when a command matched (it may still do nothing for this game type).
bool run_command(const std::string& text);

}  // namespace game::game_console
