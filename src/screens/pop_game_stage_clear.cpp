/*
 * Ends a stage: pays its hint reward once, shows the result and leads on. Creation takes the stage
 * and the opening action from the parameters, and the rate button decides which of the two home
 * buttons is seen. Each way out, the back key included, passes through act, which asks level_end
 * for a route, and then take, which carries it out. Framework events can change the rate button
 * and the control buttons while the popup is listening.
 */
#include "screens/pop_game_stage_clear.h"

#include <memory>
#include <string>

#include "engine/scene.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game {

namespace {

namespace le = level_end;
namespace lv = tiltmoss::mgr_level;
namespace gta = tiltmoss::mgr_gta;
using engine::json;

// A value that is absent or not a string becomes an empty string, so callers can compare without
// checking the type.
std::string text_of(const json& v) {
  return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

void PopGameStageClear::declare() {
  tiltmoss::ad_set_banner(self(), true, "levelup");
  tiltmoss::ad_set_morecorner(self(), true, "pack");
}

json PopGameStageClear::slide_hide_options() const {
  return screens::options("pop_game_stage_clear");
}

void PopGameStageClear::on_create(const json& event) {
  type_ = info_game::game_type();
  const json params = engine::field(event, "params").is_object() ? event["params"] : json::object();
  const auto stage = engine::to_int<int>(engine::field(params, "stage"));
  // The stage passed by the opener wins; otherwise the current stage is used, and 0 when there is
  // none.
  gamestage = stage ? *stage : lv::get_current_stageid().value_or(0);
  call_back_name_when_click = text_of(engine::field(params, "cb_name"));
  load_layout("ccb/pop_game_stage_clear.tui", 500, view);
  set_control_button(std::nullopt, le::control_button_offset());
  set_btn_rate();
  set_pack_tips();
  // Only vinecanopy draws its background from the nine-part sprite; the other types hide the "bg"
  // node.
  if (type_ == "vinecanopy")
    set_9sprite();
  else
    le::set_visible(node("bg"), false);
  tiltmoss::mgr_audio::playSound("level_complete");
  gta::trackevent_stage_end(gamestage);
  listen_framework(true);
}

// Exactly one home button: "btn_home" beside a visible rate button, "btn_home2" alone.
void PopGameStageClear::set_btn_rate() {
  le::set_visible(node("btn_home"), true);
  le::set_visible(node("btn_home2"), false);
  auto btn = node("btn_rate");
  if (!btn) return;
  // The callback can run later, so it holds the popup weakly and also checks that the layout still
  // exists before touching the buttons.
  tiltmoss::set_rate_button(btn, [weak = std::weak_ptr<screens::Popup>(self())] {
    auto s = weak.lock();
    if (!s || !s->root()) return;
    le::set_visible(s->node("btn_home"), false);
    le::set_visible(s->node("btn_home2"), true);
  });
  // The rate button can already be hidden when set_rate_button returns, in which case the swap to
  // the lone home button is made here without waiting for the callback.
  if (!btn->isVisible()) {
    le::set_visible(node("btn_home"), false);
    le::set_visible(node("btn_home2"), true);
  }
}

// The stage's hint reward, granted the first time the stage is cleared.
void PopGameStageClear::set_pack_tips() {
  auto hint = node("spr_hint");
  if (!hint) return;
  const std::string key = "complete_showed_stage" + std::to_string(gamestage);
  // Each stage has its own key, such as complete_showed_stage4. An absent value means the reward
  // is still due; the key is written in this branch, so the next clear of the same stage takes the
  // other one.
  if (engine::is_absent(tiltmoss::get_app_value(key))) {
    le::set_visible(node("lbl_hint_title"), false);
    hint->set_isVisible(true);
    const double fallback =
        engine::to_number(engine::field(info_game::config(), "game__stage_clear_hint_plus")).value_or(3);
    // The app parameter comes first, then the game configuration, then 3. With no parameter and a
    // configured 5, the player gets 5 and the label reads "+5".
    const double n = engine::to_number(tiltmoss::get_app_params("levelup_reward")).value_or(fallback);
    // The served types' hint control has no limit, so get_hint reads 1 and the counter
    // becomes 1 + n.
    roundwork::set_hint(roundwork::get_hint() + n);
    gta::trackevent_item_got("hint", n, 3);
    tiltmoss::set_app_value(key, true);
    le::set_text(node("lbl_plus_title"), "+" + le::number_text(n));
  } else {
    le::set_visible(node("lbl_hint_title"), true);
    hint->set_isVisible(false);
    le::set_visible(node("lbl_plus_title"), false);
  }
}

void PopGameStageClear::on_will_enter(const json&) {
  if (le::map_type(type_))
    slide_close_scene_away(500);
  else
    slide_from_right({params_time, curr_scenename});
  set_title();
  set_show_icon();
}

void PopGameStageClear::on_enter(const json&) {
  b_click_disable = false;
  hide_close_scene();
  tiltmoss::ad_update_banner(self(), true);
}

void PopGameStageClear::on_exit(const json&) {
  listen_framework(false);
}

void PopGameStageClear::open_follow_up(const std::string& name) {
  if (name == "pop_game_all_clear") screens::show_popup("pop_game_all_clear", "pop_game_all_clear");
}

void PopGameStageClear::tiltmossEvent(const json& event) {
  // A finished task sets up the rate and home buttons afresh. A banner report moves the control
  // buttons only if it carries a height other than 0.
  if (engine::field(event, "phase") != "tad") return;
  const json& t = engine::field(event, "type");
  if (t == "task_done") {
    set_btn_rate();
  } else if (t == "banner_show") {
    const double h = engine::to_number(engine::field(event, "height")).value_or(0);
    if (h != 0) set_control_button(h, le::control_button_offset());
  }
}

// Serves two kinds of layout: one with a completion line, one with a subtitle. If a layout had
// both, the subtitle part would run last and its title text would stand.
void PopGameStageClear::set_title() {
  auto title = node("lbl_title");
  auto comp = node("lbl_comp_title");
  auto sub = node("lbl_subtitle");
  size_t n = 0;
  const std::string stage_name = lv::get_stage_name(gamestage);
  if (comp) {
    if (type_ == "shellcove") {
      le::set_text(title, stage_name);
      le::set_text(comp, "Complete!");
    } else if (type_ == "rainglass" || type_ == "sagelight") {
      le::set_text(title, "Great!");
      le::set_text(comp, stage_name + " Pack Complete!");
    }
    // A long name grows to a smaller size: 11 bytes end at scale 1, 12 at 0.85. size() counts
    // bytes, so accented letters count more than once in UTF-8.
    le::grow(comp, 0.5, stage_name.size() >= 12 ? 0.85 : 1);
  }
  if (sub) {
    const std::string text = tiltmoss::mgr_lang::getString("text_stage_clear_title");
    le::set_text(title, text);
    n = text.size();
    le::set_text(sub, tiltmoss::mgr_lang::getString("text_stage_clear_subtitle", json::array({stage_name})));
    le::grow(sub, 0.5, sub->xScale());
  }
  // n is set only in the subtitle branch, so titles such as "Great!" keep n at 0 and grow to full
  // scale.
  le::grow(title, 0.5, n >= 20 ? 0.85 : 1);
}

void PopGameStageClear::set_show_icon() {
  if (le::set_show_icon(root(), "images/map/levelclear/stage_", gamestage, true)) return;
  if (!node("spr_hint")) return;
  if (auto plus = node("lbl_plus_title")) {
    // The first position is kept, so a second call does not move the label further.
    if (!plus->fields.is_object() || !plus->fields.contains("_base_y")) plus->fields["_base_y"] = plus->y();
    // With a first y of 100 the label stands at 103 after one call and still at 103 after the
    // next.
    plus->set_y(plus->fields["_base_y"].get<double>() + 3);
  }
}

void PopGameStageClear::on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) {
  // Tests for the prefix, so both btn_home and btn_home2 match.
  if (id.rfind("btn_home", 0) == 0) {
    b_click_disable = true;
    tiltmoss::mgr_audio::playSound("click");
    act(le::StageAction::Home);
  } else if (id == "btn_continue") {
    // Any other opening action leaves the tap without effect, before the lock is set, so the
    // remaining buttons still work.
    if (call_back_name_when_click != "map" && call_back_name_when_click != "next") return;
    b_click_disable = true;
    tiltmoss::mgr_audio::playSound("click");
    act(le::StageAction::Continue);
  } else if (id == "btn_rate") {
    tiltmoss::mgr_audio::playSound("click");
    // Hidden first, so that set_btn_rate falls back to the lone home button unless set_rate_button
    // shows this one again.
    le::set_visible(node("btn_rate"), false);
    set_btn_rate();
  }
}

// The full-clear check is passed as a function, so it runs only if the route choice calls it.
void PopGameStageClear::act(le::StageAction action) {
  take(
      le::stage_clear_route(type_, action, call_back_name_when_click, [] { return le::first_full_clear(); }));
}

// The three full-clear routes first clear the flag and set the current level to 1, then open the
// next screen.
void PopGameStageClear::take(le::StageRoute route) {
  const json slide_left = {{"time", 500}, {"effect", "slideLeft"}};
  switch (route) {
    case le::StageRoute::MapFirstFullClear:
      le::clear_first_full_clear_flag();
      lv::set_current_levelid(1);
      le::fade_scene(curr_scenename, 0.01, 300);
      close(slide_left);
      screens::goto_scene("map.scn_map", "scn_map__1");
      break;
    case le::StageRoute::Map:
      le::fade_scene(curr_scenename, 0.01, 300);
      close(slide_left);
      screens::goto_scene("map.scn_map", "scn_map__1",
                          {{"bPopup", true}, {"bNoDelay", true}, {"stage", gamestage}});
      break;
    case le::StageRoute::AllClearAfter:
      le::clear_first_full_clear_flag();
      lv::set_current_levelid(1);
      // Here this popup closes and the all-clear popup opens afterwards through open_follow_up.
      // AllClearOnTop instead shows it at once and hands this popup over as "closeScene".
      screens::slide_to_other(scene_below(), self());
      view->set_isVisible(false);
      close();
      gotoSceneBeforeExit = "pop_game_all_clear";
      break;
    case le::StageRoute::MainMenu:
      // The scene keeps a picture of the popup; the popup's own view goes at once.
      slide_to_right({params_time, curr_scenename, nullptr, 500});
      view->set_isVisible(false);
      break;
    case le::StageRoute::AllClearOnTop: {
      le::clear_first_full_clear_flag();
      lv::set_current_levelid(1);
      screens::Handover h;
      h.set_popup("closeScene", self());
      screens::show_popup("pop_game_all_clear", "pop_game_all_clear", nullptr, h);
      break;
    }
    case le::StageRoute::PlayOn:
      le::promotion_chain(curr_scenename);
      // load_level is handed to the slide as a callback and is not called on this line.
      slide_to_left({500, curr_scenename, [] { roundwork::load_level(); }});
      break;
    case le::StageRoute::Ignore:
      // The tap has already locked the buttons; without this reset they would stay dead on a popup
      // that remains open.
      b_click_disable = false;
      break;
  }
}

}  // namespace game
