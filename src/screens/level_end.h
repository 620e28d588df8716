// What the level-end popups (level clear, stage clear, all clear, congratulations, level failed)
// share beyond the screens' common shape (screens::Popup): the two families of game types, the
// first-full-clear test, the choice of route for each action, the fades of the game scene below
// them, the way to the stage map, the promotion chain, the stage picture and title growth.
//
// The route choices are pure functions of the game type, the action and the tests, which are
// asked lazily and in the order the rows are read (the first-full-clear test stores a value
// when it passes, so it must be asked only when a row needs it).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/display_group.h"
#include "engine/display_object.h"
#include "engine/json.h"
#include "engine/scene.h"

namespace game::level_end {

// stonebloom, bellpath, shellcove, vinecanopy: levels are played from the stage map.
bool map_type(const std::string& type);
// rainglass, sagelight: levels are played from the pack list and its stage pages.
bool pack_type(const std::string& type);

// ---- the first full clear ----
// False when app value "congratulation_show" is set or any level is not cleared; otherwise it
// sets "congratulation_show" = 1 and returns true.
bool check_congratulation_show();
// The debug flag roundwork's show_congratulation, or else the test above. Taking a route under
// it clears the flag (clear_first_full_clear_flag).
bool first_full_clear();
void clear_first_full_clear_flag();

// ---- route choices ----
enum class Action { Next, Map, Restart, Back, Auto };
enum class Route {
  PlayOnInPlace,    // slide back to the game scene, then load the level made current
  NextLevelPack,    // load at once, slide back, resume
  LevelStart,       // follow-up "map.pop_map_play"
  StageClearNext,   // the stage-clear popup on top, cb_name "next"
  StageClearMap,    // the stage-clear popup on top, cb_name "map"
  StageClearAfter,  // the stage-clear popup as follow-up
  Home,             // through the game scene to the main menu
  ToMap,            // fade the game scene, change to the stage map (or the stage pages)
  AllClearByNext,   // level 1 current, follow-up "pop_game_all_clear_on_game"
  AllClearByMap,    // level 1 current, follow-up by game type
  Restart,
  None,
};
const char* route_name(Route r);

struct LevelClearTests {
  bool tour = false;                       // the clear ended the first-run tour level
  bool stage_last_or_flag = false;         // pack types: the cleared level ends its stage, or the flag is set
  std::function<bool()> stage_end;         // map types: the level moved on from ended the stage
  std::function<bool()> first_full_clear;  // as first_full_clear()
};
Route level_clear_route(const std::string& type, Action action, const LevelClearTests& tests);

enum class StageAction { Home, Continue, Back };
enum class StageRoute {
  MapFirstFullClear,  // level 1 current, the stage map without params
  Map,                // the stage map on the popup's stage
  AllClearAfter,      // level 1 current, follow-up "pop_game_all_clear"
  MainMenu,           // through the game scene to the main menu
  AllClearOnTop,      // level 1 current, the all-clear popup on top
  PlayOn,             // slide back to the game scene, then load the level made current
  Ignore,             // input stays on
};
const char* stage_route_name(StageRoute r);
StageRoute stage_clear_route(const std::string& type, StageAction action, const std::string& cb_name,
                             const std::function<bool()>& first_full_clear);

// The follow-up names of the level-clear popup and what each opens: {popup, options key, params}.
struct FollowUp {
  std::string popup;
  std::string options_key;
  engine::json params;
};
std::optional<FollowUp> level_clear_follow_up(const std::string& name, int level, int stage,
                                              int current_level);

// ---- the scene below ----
// The scene's view fades to alpha over time ms.
void fade_scene(const std::string& scenename, double alpha, double time);
// The scene's view is made visible and returns to full opacity over time ms.
void restore_scene(const std::string& scenename, double time);
// The stage map (map game types) or, for rainglass, its stage pages, on stage.
void goto_map(int stage);

// The level-end promotion chain: the rating prompt after a used hint, else the rating, message
// or full-screen promotion at "levelend". It does not hold up the caller.
void promotion_chain(const std::string& scenename);

// ---- display ----
engine::DisplayObjectPtr find(const engine::DisplayObjectPtr& root, const std::string& id);
// Grows obj from scale from to scale to over time ms.
void grow(const engine::DisplayObjectPtr& obj, double from, double to, double time = 1000);
// The stage picture prefix + stage + ".png" into "grp_showicon", at the place of "spr_stage_test"
// (hidden) or, with at_centre or without it, at the screen centre, popped in; true when it was
// placed. Otherwise "spr_stage_test" is shown, and popped in from its own scale when
// placeholder_pop is true.
bool set_show_icon(const engine::DisplayObjectPtr& root, const std::string& prefix, int stage,
                   bool placeholder_pop, bool at_centre = false);
// A count as the player reads it: "3", "2.5".
std::string number_text(double n);
// The extra lift of the bottom button group over the banner area: 0, but for sagelight
// info_game::exh (else 5) device pixels in content units.
double control_button_offset();
// A label's text, when the node has text operations.
void set_text(const engine::DisplayObjectPtr& obj, const std::string& text);
std::string get_text(const engine::DisplayObjectPtr& obj);
void set_visible(const engine::DisplayObjectPtr& obj, bool visible);

}  // namespace game::level_end
