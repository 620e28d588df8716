// The game scene's decisions that depend only on what they are given: the tracing sounds,
// the word bar's width, the level title, the tour level and its steps, where a tour step's
// spotlight and hand go, which hint control shows, and where leaving a level leads. The
// scene object calls these with its live state.
#pragma once

#include <optional>
#include <string>

#include "engine/json.h"
#include "game/ui_focusedframe.h"

namespace game::scn_game {

// Sound id for a run of count traced blocks: "touch_card_1" .. "touch_card_10".
std::string touch_sound(int count);

// Byte length of text times the per-letter width of the game configuration.
double get_text_width(const std::string& text, double per_letter);

// The title of a level: the name, then "#" + the sys value "levelswitch" when set, else
// "#" + the loaded variant when the sys value "showlevel" is true. On the tour level the
// first-run tutorial of "stonebloom" and "rainglass" reads "Tutorial" instead.
std::string level_title(const std::string& game_type, const std::string& name, bool tour_level,
                        const engine::json& levelswitch, const engine::json& showlevel, int variant);
// Scale of the title: 0.85 of the base for names of 20 bytes or more.
double title_scale(const std::string& name, double base_scale);

// The uniform scale at which a w x h picture, centred, covers a screen_w x screen_h screen: the
// larger of the two ratios, so the picture keeps its shape and leaves no band at either side
// (what runs over is cut off at the screen's edges). 1 for a picture without a size.
double cover_scale(double w, double h, double screen_w, double screen_h);

// The tour level: "tourLevel" as a number equals the level played; on "rainglass" only until
// the first level was cleared ("_tour_finish").
bool on_tour_level(const std::string& game_type, const engine::json& tour_level_param, bool tour_finished,
                   int gamelevel);
// Steps remain: on the tour level and fewer than "tourStep" shown.
bool on_tour_steps(bool tour_level, const engine::json& tour_step_param, int steps_shown);
// "tourStep" as a number; 0 when absent or not a number.
int tour_step_count(const engine::json& tour_step_param);

// Which hint control shows.
struct HintControls {
  bool hint = false;          // "btn_hint"
  bool hint_unlimit = false;  // "btn_hint_unlimit"
};
HintControls hint_controls(const std::string& game_type, bool tour_level, bool tour_steps_remain);

// Where a tour step's spotlight and hand go for a hint of n blocks whose first and last blocks
// stand at (fx, fy) and (ex, ey) in the board, the board's layer at (lx, ly).
struct TourPlacement {
  ui_focusedframe::Box hole;  // in content coordinates
  double hand_start_x = 0, hand_start_y = 0, hand_end_x = 0, hand_end_y = 0;
};
TourPlacement tour_placement(double lx, double ly, int n, double fx, double fy, double ex, double ey,
                             double offset_x, double offset_y, double hand_w, double hand_h);

// The scene a leave goes to, with the option set that gives its options and the params;
// nothing for types whose scene flow is not configured ("vinecanopy", "sagelight").
struct Leave {
  std::string scene;
  std::string options_name;
  engine::json params;
};
std::optional<Leave> leave_target(const std::string& game_type, int stage);

}  // namespace game::scn_game
