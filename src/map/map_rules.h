// The stage map's decisions that need no live scene: where the map scrolls for a stage and
// how long it takes, the free space above the map, how the icon sheet is shared out among
// the stages, the look of a level item in the panel, and where a chosen level leads.
#pragma once

#include <optional>
#include <string>

#include "engine/json.h"

namespace game::map_rules {

// Content offset y that shows a stage item whose y (in its parent) is item_y and whose height
// is item_h: border_bottom - (item_y + 1.5 x item_h), held within [border_bottom, border_top].
double stage_scroll_y(double item_y, double item_h, double border_bottom, double border_top);
// |to - from| x 10 ms, at most 800 ms.
double scroll_duration_ms(double to_y, double from_y);

// The free space kept above the map: the configuration's "map__border_top" when it is a
// number; else, with a coming-soon item (its y and height), mask_h - later_y + later_h / 2;
// else the mask's height.
struct Later {
  double y = 0, h = 0;
};
double border_top(const engine::json& config, std::optional<Later> later, double mask_h);

// How a sheet of frames frames_total is shared out among stages: P frames each (whole
// frames of the sheet per stage), of which a stage owns F consecutive ones (3 when P is 3,
// else 2): stage k owns frames (k - 1) F + 1 .. k F. gray and normal are the first two of a
// stage's frames, absent when the sheet does not hold them.
struct IconFrames {
  int per_stage = 0;  // P
  int owned = 2;      // F
};
IconFrames icon_frames(int frames_total, int stages);
std::optional<int> gray_frame(const IconFrames& f, int stage, int frames_total);
std::optional<int> normal_frame(const IconFrames& f, int stage, int frames_total);

// Alphas and colours of the stage titles and the coming-soon label, from the configuration.
double stage_title_alpha(const engine::json& config);
double stage_soon_alpha(const engine::json& config);
// An [r, g, b] of 0..1 under key, absent when not set or not three numbers.
std::optional<engine::json> colour(const engine::json& config, const std::string& key);

// Which parts of a level item of the panel show.
struct ItemLook {
  bool subitem = true, no_star = false, star1 = false, star2 = false, star3 = false, bright = false;
  bool operator==(const ItemLook&) const = default;
};
ItemLook level_item_look(bool locked, int stars, bool current);

// The number after "item" of an item's id ("item7" -> 7); absent for any other id.
std::optional<int> item_index(const std::string& id);

// Where choosing a level in the panel leads for a game type.
enum class LevelChoice { StartPopup, GameScene };
LevelChoice level_choice(const std::string& game_type);
// The game types whose map has a level panel: stonebloom, bellpath and shellcove slide it in,
// vinecanopy zooms it; rainglass and sagelight have none.
bool has_panel(const std::string& game_type);
bool panel_zooms(const std::string& game_type);
// The id of the panel layout inside "lay_sublevels" for a stage: "itm_sublevels"; vinecanopy
// "itm_sublevels12" for stages 1 and 2 and "itm_sublevels20" from stage 3 on; "" without a panel.
std::string panel_layout_id(const std::string& game_type, int stage);

}  // namespace game::map_rules
