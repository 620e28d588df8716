/*
 * Pure functions that turn level settings and positions into the game scene's choices: texts,
 * scales, tour state, hint control, tour geometry and the next scene. They keep no state of their
 * own, so results change only with the arguments and the board's fixed cell width. Settings arrive
 * as JSON that may be absent or of another type, and each function falls back to a plain default
 * then.
 */
#include "game/scn_game.h"

#include <algorithm>

#include "game/info_game.h"

namespace game::scn_game {
namespace {

std::optional<int> whole_number(const engine::json& v) {
  return engine::to_int(v);
}

// A whole number loses its decimal part: 3.0 becomes "3", while 2.5 goes on to dump() and stays
// "2.5".
std::string value_text(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) {
    double d = v.get<double>();
    if (d == static_cast<double>(static_cast<long long>(d))) return std::to_string(static_cast<long long>(d));
  }
  return v.dump();
}

}  // namespace

std::string touch_sound(int count) {
  // Runs outside the range use the nearest end: 0 gives "touch_card_1" and 14 gives
  // "touch_card_10".
  return "touch_card_" + std::to_string(std::clamp(count, 1, 10));
}

double get_text_width(const std::string& text, double per_letter) {
  return static_cast<double>(text.size()) * per_letter;
}

std::string level_title(const std::string& game_type, const std::string& name, bool tour_level,
                        const engine::json& levelswitch, const engine::json& showlevel, int variant) {
  if (tour_level && (game_type == "stonebloom" || game_type == "rainglass")) return "Tutorial";
  // A set "levelswitch" wins over "showlevel": with name "Fern", levelswitch 3 and variant 2, the
  // title is "Fern#3".
  if (!engine::is_absent(levelswitch)) return name + "#" + value_text(levelswitch);
  if (showlevel.is_boolean() && showlevel.get<bool>()) return name + "#" + std::to_string(variant);
  return name;
}

double title_scale(const std::string& name, double base_scale) {
  return name.size() >= 20 ? 0.85 * base_scale : base_scale;
}

double cover_scale(double w, double h, double screen_w, double screen_h) {
  if (w <= 0 || h <= 0) return 1;
  // An 800 x 1200 picture on a 1000 x 1200 screen has ratios 1.25 and 1, so 1.25 is used and its
  // height becomes 1500.
  return std::max(screen_w / w, screen_h / h);
}

bool on_tour_level(const std::string& game_type, const engine::json& tour_level_param, bool tour_finished,
                   int gamelevel) {
  if (game_type == "rainglass" && tour_finished) return false;
  std::optional<int> level = whole_number(tour_level_param);
  return level && *level == gamelevel;
}

int tour_step_count(const engine::json& tour_step_param) {
  return whole_number(tour_step_param).value_or(0);
}

bool on_tour_steps(bool tour_level, const engine::json& tour_step_param, int steps_shown) {
  // With "tourStep" 2, steps remain at 0 and 1 shown, and no longer at 2.
  return tour_level && steps_shown < tour_step_count(tour_step_param);
}

HintControls hint_controls(const std::string& game_type, bool tour_level, bool tour_steps_remain) {
  if (tour_level && (game_type == "rainglass" || game_type == "shellcove")) return {};
  if (tour_steps_remain) return {};
  return {false, true};
}

TourPlacement tour_placement(double lx, double ly, int n, double fx, double fy, double ex, double ey,
                             double offset_x, double offset_y, double hand_w, double hand_h) {
  const double c = info_game::GAME_MAP_CELL_WIDTH;
  TourPlacement p;
  double dx = 0, dy = 0;
  // Equal y means a row; anything else is laid out as a column. A single block counts as a row and
  // gets a hole of one cell.
  if (fy == ey) {
    // A word written right to left opens its hole at its last block.
    const double shift = fx > ex ? -(n - 1) * c : 0;
    p.hole = {lx + fx - c / 2 + offset_x + shift, ly + fy - c / 2 + offset_y, n * c, c};
    dx = offset_x - c / 2;
    dy = offset_y;
  } else {
    const double shift = fy > ey ? -(n - 1) * c : 0;
    p.hole = {lx + fx - c / 2 + offset_x, ly + fy - c / 2 + offset_y + shift, c, n * c};
    dx = offset_x;
    dy = offset_y - c / 2;
  }
  // Start and end get the same shift, so the hand's path stays parallel to the word and as long as
  // the distance between its end blocks.
  p.hand_start_x = lx + fx + dx + hand_w / 2;
  p.hand_start_y = ly + fy + dy + hand_h / 2;
  p.hand_end_x = lx + ex + dx + hand_w / 2;
  p.hand_end_y = ly + ey + dy + hand_h / 2;
  return p;
}

std::optional<Leave> leave_target(const std::string& game_type, int stage) {
  if (game_type == "stonebloom" || game_type == "bellpath" || game_type == "shellcove")
    return Leave{"map.scn_map", "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", stage}}};
  if (game_type == "rainglass")
    return Leave{"main.scn_stage_levels",
                 "scn_stage_levels__2",
                 {{"openstage", stage}, {"gamestage", stage}, {"time", 500}}};
  return std::nullopt;
}

}  // namespace game::scn_game
