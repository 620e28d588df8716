/*
 * Computes the stage map's numbers and choices from plain arguments, and keeps no state from one
 * call to the next. The scroll functions give offsets and times for a scroll view, and the frame
 * functions need the IconFrames that icon_frames works out first. Input that fits no case gives an
 * absent value or a default.
 */
#include "map/map_rules.h"

#include <algorithm>
#include <cmath>

namespace game::map_rules {

double stage_scroll_y(double item_y, double item_h, double border_bottom, double border_top) {
  double y = border_bottom - (item_y + 1.5 * item_h);
  // With border_bottom -1440, border_top 90 and item_h 100, an item_y of -900 gives -1440 + 750 =
  // -690; an item_y of -100 gives -1490, which is held at -1440.
  if (y < border_bottom)
    y = border_bottom;
  else if (y > border_top)
    y = border_top;
  return y;
}

double scroll_duration_ms(double to_y, double from_y) {
  // The cap is reached at 80 px: 30 px take 300 ms, 500 px take 800 ms.
  return std::min(800.0, std::abs(to_y - from_y) * 10);
}

double border_top(const engine::json& config, std::optional<Later> later, double mask_h) {
  if (auto n = engine::to_number(engine::field(config, "map__border_top"))) return *n;
  if (later) return mask_h - later->y + later->h / 2;
  return mask_h;
}

IconFrames icon_frames(int frames_total, int stages) {
  IconFrames f;
  // Whole division: 25 frames for 12 stages give 2. The test keeps a stage count of 0 out of the
  // divisor.
  if (stages > 0 && frames_total > 0) f.per_stage = frames_total / stages;
  f.owned = f.per_stage == 3 ? 3 : 2;
  return f;
}

namespace {
std::optional<int> frame(const IconFrames& f, int stage, int frames_total, int nth) {
  if (stage < 1) return std::nullopt;
  // Frames count from 1: with 3 owned frames, stage 4 has gray at 10 and normal at 11.
  const int n = (stage - 1) * f.owned + nth;
  if (n > frames_total) return std::nullopt;
  return n;
}
}  // namespace

std::optional<int> gray_frame(const IconFrames& f, int stage, int frames_total) {
  return frame(f, stage, frames_total, 1);
}
std::optional<int> normal_frame(const IconFrames& f, int stage, int frames_total) {
  return frame(f, stage, frames_total, 2);
}

double stage_title_alpha(const engine::json& config) {
  return engine::to_number(engine::field(config, "map__stage_title__alpha")).value_or(0.8);
}

double stage_soon_alpha(const engine::json& config) {
  if (auto n = engine::to_number(engine::field(config, "map__stage_soon__alpha"))) return *n;
  return stage_title_alpha(config);
}

std::optional<engine::json> colour(const engine::json& config, const std::string& key) {
  const engine::json& c = engine::field(config, key);
  // Callers may index 0 to 2 of the result unchecked; the range of the numbers is not tested.
  if (!c.is_array() || c.size() != 3) return std::nullopt;
  for (const auto& v : c)
    if (!v.is_number()) return std::nullopt;
  return c;
}

ItemLook level_item_look(bool locked, int stars, bool current) {
  ItemLook look;
  // A locked level keeps the defaults: only subitem shows, even when the level is the current one.
  if (locked) return look;
  look.bright = current;
  look.subitem = false;
  switch (stars) {
    case 0:
      look.no_star = true;
      break;
    case 1:
      look.star1 = true;
      break;
    case 2:
      look.star2 = true;
      break;
    case 3:
      look.star3 = true;
      break;
    default:
      // A count outside 0 to 3 falls back to subitem but keeps bright.
      look.subitem = true;
      break;
  }
  return look;
}

std::optional<int> item_index(const std::string& id) {
  static const std::string prefix = "item";
  if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  int n = 0;
  for (size_t i = prefix.size(); i < id.size(); ++i) {
    // Testing the bound before multiplying keeps n at or below 1000009, so it cannot overflow.
    if (id[i] < '0' || id[i] > '9' || n > 100000) return std::nullopt;
    n = n * 10 + (id[i] - '0');
  }
  return n;
}

LevelChoice level_choice(const std::string& game_type) {
  return game_type == "stonebloom" || game_type == "bellpath" ? LevelChoice::StartPopup
                                                              : LevelChoice::GameScene;
}

bool has_panel(const std::string& game_type) {
  return game_type == "stonebloom" || game_type == "bellpath" || game_type == "shellcove" ||
         game_type == "vinecanopy";
}

bool panel_zooms(const std::string& game_type) {
  return game_type == "vinecanopy";
}

std::string panel_layout_id(const std::string& game_type, int stage) {
  if (game_type == "vinecanopy") return stage <= 2 ? "itm_sublevels12" : "itm_sublevels20";
  return has_panel(game_type) ? "itm_sublevels" : "";
}

}  // namespace game::map_rules
