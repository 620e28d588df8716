#include "screens/level_end.h"

#include <algorithm>
#include <memory>

#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "common/transitionSP.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "game/info_game.h"
#include "game/scn_game_scene.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/tiltmoss_public.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::level_end {

namespace lv = tiltmoss::mgr_level;
namespace tui = tiltmoss::mgr_tui;
using engine::json;

bool map_type(const std::string& type) {
  return type == "stonebloom" || type == "bellpath" || type == "shellcove" || type == "vinecanopy";
}

bool pack_type(const std::string& type) { return type == "rainglass" || type == "sagelight"; }

// ------------------------------------------------------------------ first full clear

bool check_congratulation_show() {
  if (!engine::is_absent(tiltmoss::get_app_value("congratulation_show"))) return false;
  for (int id = lv::get_total_level_count(); id >= 1; --id)
    if (!lv::get_level_clear(id)) return false;
  if (lv::get_total_level_count() < 1) return false;
  tiltmoss::set_app_value("congratulation_show", 1);
  return true;
}

bool first_full_clear() { return roundwork::flags().show_congratulation || check_congratulation_show(); }

void clear_first_full_clear_flag() { roundwork::flags().show_congratulation = false; }

// ------------------------------------------------------------------ route choices

const char* route_name(Route r) {
  switch (r) {
    case Route::PlayOnInPlace: return "R1";
    case Route::NextLevelPack: return "R2";
    case Route::LevelStart: return "R3";
    case Route::StageClearNext: return "R4next";
    case Route::StageClearMap: return "R4map";
    case Route::StageClearAfter: return "R5";
    case Route::Home: return "R6";
    case Route::ToMap: return "R7";
    case Route::AllClearByNext: return "FN";
    case Route::AllClearByMap: return "FM";
    case Route::Restart: return "restart";
    case Route::None: return "none";
  }
  return "none";
}

namespace {

bool ask(const std::function<bool()>& test) { return test && test(); }

Route map_next(const std::string& type, const LevelClearTests& t, bool with_stage_end) {
  if (type == "stonebloom" || type == "bellpath")
    return ask(t.first_full_clear) ? Route::AllClearByNext : Route::LevelStart;
  if (with_stage_end && ask(t.stage_end)) return Route::StageClearNext;
  if (ask(t.first_full_clear)) return Route::AllClearByNext;
  return Route::PlayOnInPlace;
}

Route pack_next(const LevelClearTests& t) {
  return t.stage_last_or_flag ? Route::StageClearAfter : Route::NextLevelPack;
}

}  // namespace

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
    case StageRoute::MapFirstFullClear: return "map_first_full_clear";
    case StageRoute::Map: return "map";
    case StageRoute::AllClearAfter: return "all_clear_after";
    case StageRoute::MainMenu: return "main_menu";
    case StageRoute::AllClearOnTop: return "all_clear_on_top";
    case StageRoute::PlayOn: return "play_on";
    case StageRoute::Ignore: return "ignore";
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
      if (cb_name == "map") return home();
      if (cb_name == "next" && map) return next();
      return StageRoute::Ignore;
    case StageAction::Back:
      return map ? next() : home();
  }
  return StageRoute::Ignore;
}

std::optional<FollowUp> level_clear_follow_up(const std::string& name, int level, int stage, int current_level) {
  if (name == "pop_game_stage_clear")
    return FollowUp{"pop_game_stage_clear", "pop_game_stage_clear", {{"level", level}, {"stage", stage}}};
  if (name == "map.pop_map_play") return FollowUp{"map.pop_map_play", "pop_map_play", {{"level", current_level}}};
  if (name == "pop_game_congratulations" || name == "congratulation_show_in_map")
    return FollowUp{"pop_game_congratulations", "pop_game_congratulations", nullptr};
  if (name == "pop_game_all_clear_on_game" || name == "pop_game_all_clear_on_map")
    return FollowUp{"pop_game_all_clear", "pop_game_all_clear", nullptr};
  return std::nullopt;
}

// ------------------------------------------------------------------ the scene below

namespace {

void forget_slide(const engine::ScenePtr& s) {
  if (s->view()->fields.is_object()) s->view()->fields.erase("_trans");
}

}  // namespace

engine::ScenePtr scene(const std::string& name) {
  auto* sm = engine::Runtime::current().find_service<engine::SceneManager>();
  return sm ? sm->getScene(name) : nullptr;
}

void cancel_slide(const engine::ScenePtr& s) {
  if (!s) return;
  const json& id = engine::field(s->view()->fields, "_trans");
  if (id.is_number_unsigned()) engine::transition::cancel(engine::TransitionHandle{id.get<uint64_t>()});
  forget_slide(s);
}

namespace {

void keep_slide(const engine::ScenePtr& s, engine::TransitionHandle h) { s->view()->fields["_trans"] = h.id; }

// The view's resting x: the x it had before the first slide of a showing moved it.
double home_x(const engine::ScenePtr& s) {
  const json& x = engine::field(s->view()->fields, "_home_x");
  return x.is_number() ? x.get<double>() : s->view()->x();
}

void run(const std::function<void()>& fn) {
  if (fn) tiltmoss::mod_utils::scall(fn);
}

}  // namespace

void slide_from_right(const std::string& scenename, double time, std::function<void()> callback) {
  auto s = scene(scenename);
  if (!s) {
    run(callback);
    return;
  }
  const double x0 = home_x(s);
  s->view()->fields["_home_x"] = x0;
  cancel_slide(s);
  engine::TweenParams p;
  p.time = time;
  p.transition = "outQuad";
  p.set("x", -engine::display::contentWidth());
  std::weak_ptr<engine::Scene> weak = s;
  p.onComplete = [weak, x0, callback](const engine::DisplayObjectPtr&) {
    if (auto sc = weak.lock()) {
      sc->view()->set_isVisible(false);
      sc->view()->set_x(x0);
      forget_slide(sc);
    }
    run(callback);
  };
  keep_slide(s, engine::transition::to(s->view(), p));
}

void slide_to_left(const tiltmoss::DlgScenePtr& popup, const json& hide_options, const std::string& scenename,
                   double time, std::function<void()> callback) {
  if (popup) tiltmoss::mgr_popup::hide(popup, hide_options);
  auto s = scene(scenename);
  if (!s) {
    run(callback);
    return;
  }
  const double x0 = home_x(s);
  cancel_slide(s);
  s->view()->set_isVisible(true);
  s->view()->set_x(engine::display::contentWidth());
  engine::TweenParams p;
  p.time = time;
  p.transition = "outQuad";
  p.set("x", x0);
  std::weak_ptr<engine::Scene> weak = s;
  p.onComplete = [weak, callback](const engine::DisplayObjectPtr&) {
    if (auto sc = weak.lock()) forget_slide(sc);
    run(callback);
  };
  keep_slide(s, engine::transition::to(s->view(), p));
}

void scene_shows_popup(const tiltmoss::DlgScenePtr& popup, const std::string& scenename) {
  auto s = scene(scenename);
  if (!s) return;
  cancel_slide(s);
  s->view()->set_x(home_x(s));
  if (auto game = std::dynamic_pointer_cast<ScnGame>(s)) game->slide_to_other(popup);
  else s->view()->set_isVisible(true);
}

void leave_to_main_menu(const tiltmoss::DlgScenePtr& popup, const std::string& scenename, double delay,
                        const json& params) {
  scene_shows_popup(popup, scenename);
  if (popup) {
    if (popup->view) popup->view->set_isVisible(false);
    tiltmoss::mgr_popup::hide(popup);
  }
  auto go = [params] {
    engine::scene::gotoScene("scn_mainmenu", info_game::get_scene_change_options("scn_mainmenu", params));
  };
  if (delay <= 0) {
    go();
    return;
  }
  engine::timer::performWithDelay(delay, [go](const engine::TimerEvent&) { tiltmoss::mod_utils::scall(go); });
}

void fade_scene(const std::string& scenename, double alpha, double time) {
  auto s = scene(scenename);
  if (!s) return;
  engine::TweenParams p;
  p.time = time;
  p.set("alpha", alpha);
  engine::transition::to(s->view(), p);
}

void restore_scene(const std::string& scenename, double time) {
  auto s = scene(scenename);
  if (!s) return;
  s->view()->set_isVisible(true);
  fade_scene(scenename, 1, time);
}

void push_away(const std::string& popup_name, double time) {
  auto p = tiltmoss::mgr_popup::getScene(popup_name);
  if (!p || !p->view) return;
  engine::TweenParams tp;
  tp.time = time;
  tp.set("x", -engine::display::contentWidth());
  engine::transition::to(p->view, tp);
}

void hide_replaced(const std::string& popup_name) {
  if (auto p = tiltmoss::mgr_popup::getScene(popup_name)) tiltmoss::mgr_popup::hide(p);
}

void goto_map(int stage) {
  if (info_game::game_type() == "rainglass") {
    engine::scene::gotoScene("main.scn_stage_levels",
                             info_game::get_scene_change_options(
                                 "scn_stage_levels__2", {{"openstage", stage}, {"gamestage", stage}, {"time", 500}}));
    return;
  }
  engine::scene::gotoScene("map.scn_map",
                           info_game::get_scene_change_options(
                               "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", stage}}));
}

void promotion_chain(const std::string& scenename) {
  auto s = scene(scenename);
  std::weak_ptr<engine::Scene> weak = s;
  tiltmoss::show_rate_levelend_use(s, "usehint", {{"cancel_noads", true}},
                                   [weak] { tiltmoss::show_rate_message_screen_ad(weak.lock(), "levelend"); });
}

// ------------------------------------------------------------------ display

engine::DisplayObjectPtr find(const engine::DisplayObjectPtr& root, const std::string& id) {
  return root ? tui::tui_all(root, id) : nullptr;
}

void grow(const engine::DisplayObjectPtr& obj, double from, double to, double time) {
  if (!obj) return;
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

void set_show_icon(const engine::DisplayObjectPtr& root, const std::string& prefix, int stage, bool placeholder_pop) {
  auto group = std::dynamic_pointer_cast<engine::Group>(find(root, "grp_showicon"));
  auto test = find(root, "spr_stage_test");
  const std::string picture = prefix + std::to_string(stage) + ".png";
  if (group && resource_exists(picture)) {
    auto image = tiltmoss::mgr_res::newImage(json::array({"", picture}), group);
    if (test) {
      // The placeholder's place, in the group's coordinates.
      auto parent = test->parent();
      double x = test->x(), y = test->y();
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
      auto q = group->contentToLocal(engine::display::contentWidth() / 2, engine::display::contentHeight() / 2);
      image->set_x(q.x);
      image->set_y(q.y);
    }
    pop_in(image, false);
    return;
  }
  if (test) {
    test->set_isVisible(true);
    if (placeholder_pop) pop_in(test, true);
  }
}

void set_gamestar(const engine::DisplayObjectPtr& root, int n) {
  if (!find(root, "grp_star_item1")) return;
  if (n <= 2) set_visible(find(root, "gamestar_item3"), false);
  if (n <= 1) set_visible(find(root, "gamestar_item2"), false);
  for (const char* id : {"grp_star_item1", "grp_star_item2", "grp_star_item3"})
    if (auto g = find(root, id)) grow(g, 0.5 * g->xScale(), g->xScale());
}

void set_control_button(const engine::DisplayObjectPtr& root, std::optional<double> height) {
  auto group = find(root, "grp_btn");
  if (!group) return;
  double offset = 0;
  if (info_game::game_type() == "sagelight") {
    const double px = info_game::exh().value_or(5);
    const double pixel_h = engine::display::getCurrentStage().pixelHeight();
    offset = pixel_h > 0 ? px * engine::display::contentHeight() / pixel_h : px;
  }
  mod_game_utils::set_smartbanner_height(group, height, offset);
}

void set_9sprite(const engine::DisplayObjectPtr& root) {
  auto group = std::dynamic_pointer_cast<engine::Group>(find(root, "grp_bg"));
  if (!group) return;
  const double w = engine::display::contentWidth() - 20, h = engine::display::contentHeight() - 20;
  tiltmoss::mod_utils::create_9sprite(group, "images/bg.png", w, h, 124, 268, 70, 294,
                                      {{"imageWidth", 618}, {"imageHeight", 934}});
}

void set_text(const engine::DisplayObjectPtr& obj, const std::string& text) {
  if (auto* n = obj ? tui::node(obj) : nullptr)
    if (n->setText) n->setText(text);
}

std::string get_text(const engine::DisplayObjectPtr& obj) {
  if (auto* n = obj ? tui::node(obj) : nullptr)
    if (n->getText) return n->getText();
  return "";
}

void set_visible(const engine::DisplayObjectPtr& obj, bool visible) {
  if (obj) obj->set_isVisible(visible);
}

}  // namespace game::level_end
