// The game's configuration: which game type runs, its small per-type configuration, the board
// and generator constants, the option sets of popups and scene changes, level data loading and
// the dictionary lookup.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/json.h"

namespace game::info_game {

// ---- board constants ----
inline constexpr int GAME_MAP_WIDTH = 8;    // columns, x = 1..8 from the left
inline constexpr int GAME_MAP_HEIGHT = 11;  // rows, y = 1..11 from the bottom
inline constexpr int GAME_MAP_CELL_WIDTH = 66;
inline constexpr int GAME_MAP_CELL_HEIGHT = 66;
inline constexpr const char* GAME_MAP_NULL = "NaN";    // an empty cell of the grid
inline constexpr const char* GAME_MAPDATA_NULL = "@";  // an empty cell of the map text

inline constexpr const char* GAMESTATE_READY = "Game state ready";
inline constexpr const char* GAMESTATE_LOADING = "Game state loading";

inline constexpr const char* WORD_DIR_HORIZONTAL = "HORIZONTAL";
inline constexpr const char* WORD_DIR_VERTICAL = "VERTICAL";
inline constexpr int WORD_DIR_UP = 1;
inline constexpr int WORD_DIR_LEFT = 2;
inline constexpr int WORD_DIR_RIGHT = 3;
inline constexpr int WORD_DIR_DOWN = 4;
// The order in which the four reading directions are tried.
inline constexpr std::array<int, 4> WORD_DIRS = {WORD_DIR_UP, WORD_DIR_LEFT, WORD_DIR_RIGHT, WORD_DIR_DOWN};

inline constexpr int KEY_STATE_MOVING = -1;
inline constexpr int KEY_STATE_CLEAR = 0;
inline constexpr int KEY_STATE_NORMAL = 1;
inline constexpr int KEY_STATE_SELECTED = 2;
inline constexpr int KEY_STATE_NORAML_BLANK = 3;
inline constexpr int KEY_STATE_SELECTED_BLANK = 4;
inline constexpr int KEY_STATE_HINT = 5;

inline constexpr int GAME_WORD_ORDER_CORRECT = 1;
inline constexpr int GAME_WORD_ORDER_INCORRECT = 2;
inline constexpr int GAME_WORD_WRONG_CHOICE = 3;

// ---- generator constants ----
inline constexpr const char* GAME_MAP_PLACE_VALID = "Place Valid";
inline constexpr const char* GAME_MAP_PLACE_INVALID = "Place Invalid";
inline constexpr const char* GAME_MAP_PLACE_INMIDAIR = "Place in Midair";
inline constexpr const char* WORD_MOVEDIR_TOP = "Move Top";
inline constexpr const char* WORD_MOVEDIR_LEFT = "Move Left";
inline constexpr const char* WORD_MOVEDIR_RIGHT = "Move Right";

// ---- module fields (read when the module loads: app info "gametype", app parameter "bag_vd_hint") ----
// "stonebloom", "bellpath", "rainglass", "shellcove", "vinecanopy", "sagelight", or whatever app
// info says.
const std::string& game_type();
// The per-type configuration map; an empty object for a type without one.
const engine::json& config();
// App parameter "bag_vd_hint" as a number, else 5.
double init_hint_num();
// The option sets by name; null before init and for a type without option sets.
const engine::json& scene_params();
// Extra bottom offset of the level-end popups' buttons (set by the console); absent by default.
std::optional<double> exh();
void set_exh(std::optional<double> value);
// While set, tapping the level title clears the level (set by the console).
bool onekey();
void set_onekey(bool value);

// ---- operations ----
// Fills the option sets of the current game type.
void init();
// A fresh deep copy of the named option set (or of {isModal true, bgalpha 0.8} when the type has
// none of that name) with "params" set to params, or to an empty object when params is absent.
engine::json get_scene_change_options(const std::string& name, const engine::json& params = nullptr);
// Levels have no step limit.
int get_level_steps();
// 1 while get_level_steps is 0, else 3.
int get_level_stars();
// Height kept free for the bottom banner.
double get_smartbanner_height();
// Initial analytics parameters: {items: {hint: the hint counter}}.
engine::json get_gta_init_params();

// The level data record of a level for this device and the variant it was taken from. The record
// is null when the level file is missing, unreadable or lacks the level; variant 0 is the
// first-run level file.
std::pair<engine::json, int> get_level_data(int level_id);
// True when the trimmed, lower-cased text is a word of the dictionary; false when it is not or
// when the dictionary cannot be opened.
bool find_word(const std::string& text);

// A redeemed action the framework left to the game. "restore_level" opens the stages and levels
// its reward name lists: "S_N" (stages 1 to S, levels up to the N-th of stage S), for rainglass
// "S_N|S_N..." (each stage S with its first N levels); other actions do nothing. Progress is
// written once; clears and stars stay as they were. A pair whose stage the catalogue lacks, or
// that is not two whole numbers, is passed over; N beyond the stage's levels counts as all of them.
void handle_redeem(const std::string& action, const std::string& reward_name,
                   const engine::json& reward_count);

}  // namespace game::info_game
