/*
 * Chooses what follows a finished level or stage and holds display helpers for the screens
 * involved. The route functions only choose: from a game type, an action and tests they return an
 * enum value for the caller to carry out. Tests passed as functions run when a branch needs them,
 * because the full-clear test can save an app value as it answers. The fade helpers look a scene
 * up by name and do nothing when it is not found.
 */
#include "screens/level_end.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "common/transitionSP.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "game/info_game.h"
#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "screens/shape.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::level_end {

namespace lv = tiltmoss::mgr_level;
namespace tui = tiltmoss::mgr_tui;
using engine::json;

// level_clear_route gives None for a type in neither this list nor pack_type's, while
// stage_clear_route handles every type outside this list as a pack type.
bool map_type(const std::string& type) {
  return type == "stonebloom" || type == "bellpath" || type == "shellcove" || type == "vinecanopy";
}

bool pack_type(const std::string& type) {
  return type == "rainglass" || type == "sagelight";
}

// ------------------------------------------------------------------ first full clear

bool check_congratulation_show() {
  // The saved value makes this a one-time answer: the first call that finds every level cleared
  // stores 1 and returns true, and later calls stop here with false.
  if (!engine::is_absent(tiltmoss::get_app_value("congratulation_show"))) return false;
  for (int id = lv::get_total_level_count(); id >= 1; --id)
    if (!lv::get_level_clear(id)) return false;
  // With no levels the loop passes without a test, so this keeps an empty game from counting as
  // fully cleared.
  if (lv::get_total_level_count() < 1) return false;
  tiltmoss::set_app_value("congratulation_show", 1);
  return true;
}

bool first_full_clear() {
  // While the flag is set, the check and its saved value are not touched. With the flag off,
  // asking can use up the one-time answer, so ask once and keep the result.
  return roundwork::flags().show_congratulation || check_congratulation_show();
}

void clear_first_full_clear_flag() {
  roundwork::flags().show_congratulation = false;
}

// ------------------------------------------------------------------ route choices

const char* route_name(Route r) {
  switch (r) {
    case Route::PlayOnInPlace:
      return "R1";
    case Route::NextLevelPack:
      return "R2";
    case Route::LevelStart:
      return "R3";
    case Route::StageClearNext:
      return "R4next";
    case Route::StageClearMap:
      return "R4map";
    case Route::StageClearAfter:
      return "R5";
    case Route::Home:
      return "R6";
    case Route::ToMap:
      return "R7";
    case Route::AllClearByNext:
      return "FN";
    case Route::AllClearByMap:
      return "FM";
    case Route::Restart:
      return "restart";
    case Route::None:
      return "none";
  }
  return "none";
}

namespace {

// An unset test counts as false, so callers can leave out tests that do not apply.
bool ask(const std::function<bool()>& test) {
  return test && test();
}

Route map_next(const std::string& type, const LevelClearTests& t, bool with_stage_end) {
  if (type == "stonebloom" || type == "bellpath")
    return ask(t.first_full_clear) ? Route::AllClearByNext : Route::LevelStart;
  // Stage end is asked before full clear. If both hold for shellcove on Next, the result is
  // StageClearNext and the full-clear test has not run, so its one-time answer is still there for
  // stage_clear_route to ask through f.
  if (with_stage_end && ask(t.stage_end)) return Route::StageClearNext;
  if (ask(t.first_full_clear)) return Route::AllClearByNext;
  return Route::PlayOnInPlace;
}

Route pack_next(const LevelClearTests& t) {
  return t.stage_last_or_flag ? Route::StageClearAfter : Route::NextLevelPack;
}

}  // namespace

// Restart is settled before the type, so it works for unknown types too. With tour set, rainglass
// goes Home on Next, Back and Auto, but sagelight just on Back and Auto.
Route level_clear_route(const std::string& type, Action action, const LevelClearTests& t) {
  if (action == Action::Restart) return Route::Restart;
  if (map_type(type)) {
    switch (action) {
      case Action::Next:
      case Action::Back:
        return map_next(type, t, true);
      case Action::Auto:
        // shellcove advances without the stage-end test; the others as Next.
        return map_next(type, t, type != "shellcove");
      case Action::Map:
        if (type == "stonebloom" || type == "bellpath")
          return ask(t.first_full_clear) ? Route::AllClearByMap : Route::ToMap;
        if (ask(t.stage_end)) return Route::StageClearMap;
        if (ask(t.first_full_clear)) return Route::AllClearByMap;
        return Route::ToMap;
      default:
        return Route::None;
    }
  }
  if (pack_type(type)) {
    switch (action) {
      case Action::Next:
        // sagelight's Next has no tour row: its tour level plays on.
        if (type == "rainglass" && t.tour) return Route::Home;
        return pack_next(t);
      case Action::Back:
      case Action::Auto:
        if (t.tour) return Route::Home;
        return pack_next(t);
      case Action::Map:
        return ask(t.first_full_clear) ? Route::AllClearByMap : Route::ToMap;
      default:
        return Route::None;
    }
  }
  return Route::None;
}

const char* stage_route_name(StageRoute r) {
  switch (r) {
    case StageRoute::MapFirstFullClear:
      return "map_first_full_clear";
    case StageRoute::Map:
      return "map";
    case StageRoute::AllClearAfter:
      return "all_clear_after";
    case StageRoute::MainMenu:
      return "main_menu";
    case StageRoute::AllClearOnTop:
      return "all_clear_on_top";
    case StageRoute::PlayOn:
      return "play_on";
    case StageRoute::Ignore:
      return "ignore";
  }
  return "ignore";
}

StageRoute stage_clear_route(const std::string& type, StageAction action, const std::string& cb_name,
                             const std::function<bool()>& f) {
  const bool map = map_type(type);
  auto home = [&] {
    if (map) return ask(f) ? StageRoute::MapFirstFullClear : StageRoute::Map;
    return ask(f) ? StageRoute::AllClearAfter : StageRoute::MainMenu;
  };
  auto next = [&] { return ask(f) ? StageRoute::AllClearOnTop : StageRoute::PlayOn; };
  switch (action) {
    case StageAction::Home:
      return home();
    case StageAction::Continue:
      // "map" acts like the Home action and "next" plays on for map types; anything else,
      // including "next" for a pack type, is ignored without running f.
      if (cb_name == "map") return home();
      if (cb_name == "next" && map) return next();
      return StageRoute::Ignore;
    case StageAction::Back:
      return map ? next() : home();
  }
  return StageRoute::Ignore;
}

std::optional<FollowUp> level_clear_follow_up(const std::string& name, int level, int stage,
                                              int current_level) {
  if (name == "pop_game_stage_clear")
    return FollowUp{"pop_game_stage_clear", "pop_game_stage_clear", {{"level", level}, {"stage", stage}}};
  // The start popup gets current_level, not level: with level 12 and current_level 13 its "level"
  // parameter is 13.
  if (name == "map.pop_map_play")
    return FollowUp{"map.pop_map_play", "pop_map_play", {{"level", current_level}}};
  if (name == "pop_game_congratulations" || name == "congratulation_show_in_map")
    return FollowUp{"pop_game_congratulations", "pop_game_congratulations", nullptr};
  if (name == "pop_game_all_clear_on_game" || name == "pop_game_all_clear_on_map")
    return FollowUp{"pop_game_all_clear", "pop_game_all_clear", nullptr};
  return std::nullopt;
}

// ------------------------------------------------------------------ the scene below

void fade_scene(const std::string& scenename, double alpha, double time) {
  auto s = screens::scene_named(scenename);
  if (!s) return;
  engine::TweenParams p;
  p.time = time;
  p.set("alpha", alpha);
  engine::transition::to(s->view(), p);
}

void restore_scene(const std::string& scenename, double time) {
  auto s = screens::scene_named(scenename);
  if (!s) return;
  // A hidden view stays unseen at full opacity, so it is made visible before the fade.
  s->view()->set_isVisible(true);
  fade_scene(scenename, 1, time);
}

void goto_map(int stage) {
  if (info_game::game_type() == "rainglass") {
    engine::scene::gotoScene(
        "main.scn_stage_levels",
        info_game::get_scene_change_options("scn_stage_levels__2",
                                            {{"openstage", stage}, {"gamestage", stage}, {"time", 500}}));
    return;
  }
  engine::scene::gotoScene("map.scn_map",
                           info_game::get_scene_change_options(
                               "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", stage}}));
}

void promotion_chain(const std::string& scenename) {
  auto s = screens::scene_named(scenename);
  // The callback can outlive this call, so it holds the scene weakly and does not keep a scene
  // that has been left alive.
  std::weak_ptr<engine::Scene> weak = s;
  tiltmoss::show_rate_levelend_use(s, "usehint", {{"cancel_noads", true}}, [weak] {
    tiltmoss::show_rate_message_screen_ad(weak.lock(), "levelend");
  });
}

// ------------------------------------------------------------------ display

engine::DisplayObjectPtr find(const engine::DisplayObjectPtr& root, const std::string& id) {
  return root ? tui::tui_all(root, id) : nullptr;
}

void grow(const engine::DisplayObjectPtr& obj, double from, double to, double time) {
  if (!obj) return;
  // The start scale is set at once because the tween runs from the object's current scale.
  obj->set_xScale(from);
  obj->set_yScale(from);
  engine::TweenParams p;
  p.time = time;
  p.transition = "outQuad";
  p.set("xScale", to).set("yScale", to);
  engine::transition::to(obj, p);
}

namespace {

// Scale 0.01 at once, hold 100 ms, to 1.2 over 200 ms, to 1 over 150 ms; with shrink first, a
// 300 ms shrink to 0.01 in place of the instant step.
void pop_in(const engine::DisplayObjectPtr& obj, bool shrink) {
  // The run takes 450 ms, or 750 ms with shrink (300 + 100 + 200 + 150). Shrink suits an object
  // already on screen, which would otherwise vanish in one step.
  transitionSP::Steps steps(4);
  steps[0].time = shrink ? 300 : 0;
  steps[0].set("xScale", 0.01).set("yScale", 0.01);
  steps[1].time = 100;
  steps[1].set("xScale", 0.01).set("yScale", 0.01);
  steps[2].time = 200;
  steps[2].set("xScale", 1.2).set("yScale", 1.2);
  steps[3].time = 150;
  steps[3].set("xScale", 1).set("yScale", 1);
  transitionSP::to(obj, std::move(steps));
}

bool resource_exists(const std::string& name) {
  return tiltmoss::mod_utils::file_exists(tiltmoss::mgr_res::getFileName(name), engine::Folder::Resource);
}

}  // namespace

// Returns true when the stage's picture was placed, false when the group or the file is missing
// and the placeholder, if there is one, is shown instead.
bool set_show_icon(const engine::DisplayObjectPtr& root, const std::string& prefix, int stage,
                   bool placeholder_pop, bool at_centre) {
  auto group = std::dynamic_pointer_cast<engine::Group>(find(root, "grp_showicon"));
  auto test = find(root, "spr_stage_test");
  const std::string picture = prefix + std::to_string(stage) + ".png";
  if (group && resource_exists(picture)) {
    auto image = tiltmoss::mgr_res::newImage(json::array({"", picture}), group);
    if (test && !at_centre) {
      // The placeholder's place, in the group's coordinates.
      auto parent = test->parent();
      double x = test->x(), y = test->y();
      // Under another parent the same numbers mean another place, so they go through content
      // coordinates. Without scaling, a placeholder at (10, 10) in a parent at (100, 50) is at
      // (110, 60), which is (70, 30) in a group at (40, 30).
      if (parent && parent != group.get()) {
        auto p = parent->localToContent(x, y);
        auto q = group->contentToLocal(p.x, p.y);
        x = q.x;
        y = q.y;
      }
      image->set_x(x);
      image->set_y(y);
      test->set_isVisible(false);
    } else {
      // The content centre must be converted too, since the group's own origin may be elsewhere.
      auto q =
          group->contentToLocal(engine::display::contentWidth() / 2, engine::display::contentHeight() / 2);
      image->set_x(q.x);
      image->set_y(q.y);
      if (test) test->set_isVisible(false);
    }
    pop_in(image, false);
    return true;
  }
  if (test) {
    // An earlier call that found its picture may have hidden the placeholder.
    test->set_isVisible(true);
    if (placeholder_pop) pop_in(test, true);
  }
  return false;
}

std::string number_text(double n) {
  // Whole numbers lose their decimals, so 3.0 gives "3". The bound keeps the cast within range and
  // sends infinity to the stream, which writes other values with six significant digits: 2.5 gives
  // "2.5".
  if (n == std::floor(n) && std::abs(n) < 1e15) return std::to_string(static_cast<long long>(n));
  std::ostringstream out;
  out << n;
  return out.str();
}

double control_button_offset() {
  if (info_game::game_type() != "sagelight") return 0;
  const double px = info_game::exh().value_or(5);
  const double pixel_h = engine::display::getCurrentStage().pixelHeight();
  // Turns device pixels into content units: 5 pixels with a content height of 480 on 960 pixels
  // give 2.5. A pixel height of 0 would divide by zero, so the value is then returned unscaled.
  return pixel_h > 0 ? px * engine::display::contentHeight() / pixel_h : px;
}

void set_text(const engine::DisplayObjectPtr& obj, const std::string& text) {
  // The object, its node and the node's setter may each be missing; the call then does nothing.
  if (auto* n = obj ? tui::node(obj) : nullptr)
    if (n->setText) n->setText(text);
}

std::string get_text(const engine::DisplayObjectPtr& obj) {
  if (auto* n = obj ? tui::node(obj) : nullptr)
    if (n->getText) return n->getText();
  // An empty result can mean an empty text or an object without readable text.
  return "";
}

void set_visible(const engine::DisplayObjectPtr& obj, bool visible) {
  if (obj) obj->set_isVisible(visible);
}

}  // namespace game::level_end
