/*
 * Records a cleared level, moves the current level on and then leads the player to whatever comes
 * next. The bookkeeping is done once in on_create, before anything is shown; the level that was
 * cleared stays in gamelevel, since the current level may already be another one. Every way out
 * passes through act, which gathers the facts for the route choice, and take, which carries the
 * route out. Some routes also leave a name in gotoSceneBeforeExit for what follows, and
 * open_follow_up turns such a name into a popup.
 */
#include "screens/pop_game_level_clear.h"

#include <memory>
#include <string>

#include "engine/scene.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game {

namespace {

namespace le = level_end;
namespace lv = tiltmoss::mgr_level;
namespace gta = tiltmoss::mgr_gta;
namespace tui = tiltmoss::mgr_tui;
using engine::json;

// The fallback covers both a missing key and a value that does not convert to an int.
int int_of(const json& params, const char* key, int fallback) {
  return engine::to_int<int>(engine::field(params, key)).value_or(fallback);
}

bool bmf(const engine::DisplayObjectPtr& obj) {
  auto* n = tui::node(obj);
  return n && n->tui_type && *n->tui_type == "labelbmf";
}

// A bitmap-font label from scale 0.25 to 0.5, another from half its scale to its scale.
void grow_to_own(const engine::DisplayObjectPtr& obj) {
  if (bmf(obj))
    le::grow(obj, 0.25, 0.5);
  else
    le::grow(obj, 0.5 * obj->xScale(), obj->xScale());
}

}  // namespace

void PopGameLevelClear::declare() {
  tiltmoss::ad_set_banner(self(), false, "levelend");
}

json PopGameLevelClear::slide_hide_options() const {
  return screens::options("hide__pop_game_level_clear");
}

void PopGameLevelClear::on_create(const json& event) {
  // Without a params object the defaults apply: one star, the current level and no tries.
  const json params = engine::field(event, "params").is_object() ? event["params"] : json::object();
  type_ = info_game::game_type();
  params_time = 500;
  load_layout("ccb/pop_game_level_clear.tui", 500, view);
  gamestar = int_of(params, "stars", 1);
  gamelevel = int_of(params, "level", lv::get_current_levelid());
  try_num = int_of(params, "try_num", 0);
  gamestage = lv::get_stageid(gamelevel).value_or(0);
  // A layout without a Next button has to advance by timer, see on_enter.
  auto_hide = !node("btn_next");
  tour_finish = 0;
  next_levelid = 0;

  // The map types record every clear, level 1 included, and only drop the rate button and banner
  // there. The pack types treat level 1 as the tour just while "_tour_finish" is absent, so its
  // next clear takes the ordinary branch and is recorded.
  if (le::map_type(type_)) {
    if (gamelevel == 1) {
      tiltmoss::set_app_value("_tour_finish", 1);
      le::set_visible(node("btn_rate"), false);
      tiltmoss::ad_update_banner(self(), false);
    } else {
      set_btn_rate();
      tiltmoss::ad_update_banner(self(), true);
    }
    lv::set_level_clear(gamelevel, gamestar);
    gta::trackevent_level_end(1, gamestage, try_num);
  } else if (le::pack_type(type_)) {
    if (gamelevel == 1 && engine::is_absent(tiltmoss::get_app_value("_tour_finish"))) {
      // The first-run tour level: its clear is not recorded; level 1 is played again later.
      tiltmoss::set_app_value("_tour_finish", 1);
      // The two values work in different places: next_levelid makes set_title show the tour title,
      // and tour_finish makes set_level_to_next leave the current level alone.
      next_levelid = 1;
      tour_finish = 1;
      le::set_visible(node("btn_rate"), false);
      gta::trackevent_level_end(1, gamestage, try_num, nullptr, true);
      tiltmoss::ad_update_banner(self(), false);
    } else {
      set_btn_rate();
      gta::trackevent_level_end(1, gamestage, try_num);
      lv::set_level_clear(gamelevel, gamestar);
      tiltmoss::ad_update_banner(self(), true);
    }
  }
  if (type_ == "vinecanopy") set_9sprite();
  // level_end is sent above, before the current level moves on, so it reports the cleared level.
  has_next = set_level_to_next();
  if (auto text = node("lbl_text")) {
    // A count below 1 leaves the layout's text as it is; exactly 1 has its own string for the
    // singular.
    const int steps = info_game::get_level_steps();
    if (steps >= 1)
      le::set_text(text, tiltmoss::mgr_lang::getString(steps == 1 ? "setLeveplayTextLv1" : "setLeveplayText",
                                                       json::array({steps})));
  }
  // Placed without a banner height for now; tiltmossEvent places the buttons again once a banner
  // reports its height.
  set_control_button(std::nullopt, le::control_button_offset());
  set_gamestar(gamestar);
  le::set_visible(node("spr_stage_test"), false);
  tiltmoss::mgr_audio::playSound("level_pass");
  listen_framework(true);
}

void PopGameLevelClear::set_btn_rate() {
  auto btn = node("btn_rate");
  if (!btn) return;
  // The callback is handed over along with the button, so it holds the button weakly and does not
  // keep it alive.
  std::weak_ptr<engine::DisplayObject> wb = btn;
  tiltmoss::set_rate_button(btn, [wb] {
    if (auto b = wb.lock()) b->set_isVisible(false);
    gta::trackevent_rate_click("btn_rate");
  });
  // set_rate_button may leave the button hidden, and then no view is reported. The flag limits the
  // report to one per popup.
  if (btn->isVisible() && !rate_viewed_) {
    rate_viewed_ = true;
    gta::trackevent_rate_view();
  }
}

// False covers three cases: the tour, a pack stage that is finished (or the congratulation flag),
// and the end of all levels. In the first two the current level is not touched and current_levelid
// stays empty; in the last the current level wraps to 1.
bool PopGameLevelClear::set_level_to_next() {
  if (tour_finish == 1) return false;
  if (le::pack_type(type_)) {
    const auto& ids = lv::get_stage_levelids(gamestage);
    if (roundwork::flags().show_congratulation || (!ids.empty() && ids.back() == gamelevel)) return false;
  }
  // Must be kept before the move, as Restart goes back to it: after clearing 12 the current level
  // is 13, and this still holds 12.
  current_levelid = gamelevel;
  if (lv::get_next_levelid()) {
    lv::set_current_levelid_to_next();
    return true;
  }
  lv::set_current_levelid(1);
  return false;
}

void PopGameLevelClear::on_will_enter(const json&) {
  if (type_ == "rainglass" || type_ == "shellcove" || type_ == "vinecanopy" || type_ == "sagelight")
    slide_from_right({params_time, curr_scenename});
  le::set_show_icon(root(), "images/map/levelclear/stage_", gamestage, true);
  set_title();
}

void PopGameLevelClear::on_enter(const json&) {
  b_click_disable = false;
  if (!auto_hide) return;
  // Without a Next button the popup takes no input and advances by itself.
  b_click_disable = true;
  // The timer can fire after the popup has gone, so it holds it weakly. Its id is zeroed before
  // acting, which keeps on_destroy from cancelling a timer that has already fired.
  auto_hide_timer_ = engine::timer::performWithDelay(
      2000, [weak = std::weak_ptr<screens::Popup>(self())](const engine::TimerEvent&) {
        auto s = std::static_pointer_cast<PopGameLevelClear>(weak.lock());
        if (!s) return;
        s->auto_hide_timer_ = 0;
        tiltmoss::mod_utils::scall([&] { s->act(le::Action::Auto); });
      });
}

void PopGameLevelClear::on_destroy(const json&) {
  if (auto_hide_timer_) engine::timer::cancel(auto_hide_timer_);
  auto_hide_timer_ = 0;
}

// A name without a follow-up for this level does nothing. Parameters saved by the StageClearAfter
// route replace the ones that come with the follow-up.
void PopGameLevelClear::open_follow_up(const std::string& name) {
  auto f = le::level_clear_follow_up(name, gamelevel, gamestage, lv::get_current_levelid());
  if (!f) return;
  json params = f->params;
  if (f->popup == "pop_game_stage_clear" && stageclear_params_.is_object()) params = stageclear_params_;
  screens::show_popup(f->popup, f->options_key, params);
}

void PopGameLevelClear::tiltmossEvent(const json& event) {
  if (engine::field(event, "phase") != "tad" || engine::field(event, "type") != "banner_show") return;
  // A missing or zero height leaves the buttons where on_create put them.
  const double h = engine::to_number(engine::field(event, "height")).value_or(0);
  if (h != 0) set_control_button(h, le::control_button_offset());
}

void PopGameLevelClear::set_title() {
  auto title = node("lbl_title");
  auto tour = node("lbl_title_tour");
  auto comp = node("lbl_comp_title");
  auto sub = node("lbl_subtitle");
  // Length of the text that ends up in the title, used for its final scale. A layout with
  // "lbl_comp_title" titles the popup with the level's name; one with "lbl_subtitle" uses a fixed
  // title and names the level below it. With both labels the second block wins.
  size_t n = 0;
  if (tour) {
    le::set_visible(title, true);
    le::set_visible(tour, false);
  }
  if (comp) {
    const std::string name = lv::get_level_name(gamelevel);
    le::set_text(title, name);
    n = name.size();
    le::set_text(comp, tiltmoss::mgr_lang::getString("lbl_comp_title"));
    grow_to_own(comp);
  }
  if (sub) {
    const std::string text = tiltmoss::mgr_lang::getString("setLeveupTitle");
    le::set_text(title, text);
    n = text.size();
    le::set_text(sub, tiltmoss::mgr_lang::getString("setLeveupSubTitle",
                                                    json::array({lv::get_level_name(gamelevel)})));
    grow_to_own(sub);
  }
  // Only the tour clear sets next_levelid to 1. Without a tour label in the layout even that clear
  // falls through to the ordinary title.
  if (next_levelid == 1 && tour) {
    le::set_text(title, "Perfect!");
    le::set_text(tour, "Perfect!");
    le::set_visible(title, false);
    le::set_visible(tour, true);
    le::set_visible(comp, false);
    le::set_visible(sub, false);
    le::grow(tour, 0.5, 1);
    return;
  }
  if (!title) return;
  // Long titles end smaller so that they take less width. A bitmap-font title of 24 bytes grows
  // from 0.25 to 0.425, one of 10 bytes from 0.25 to 0.5; other fonts use twice these scales.
  const double k = bmf(title) ? 0.5 : 1;
  le::grow(title, 0.5 * k, n >= 20 ? 0.85 * k : k);
}

void PopGameLevelClear::on_click(const std::string& id, const tui::TuiEvent&) {
  tiltmoss::mgr_audio::playSound("click");
  if (id == "btn_next") {
    // Input goes off before acting, so one tap gives one route; take turns it on again if the
    // route is None.
    b_click_disable = true;
    act(le::Action::Next);
  } else if (id == "btn_map") {
    b_click_disable = true;
    act(le::Action::Map);
  } else if (id == "btn_restart") {
    b_click_disable = true;
    act(le::Action::Restart);
  }
}

bool PopGameLevelClear::check_level_complete_show() const {
  if (type_ == "stonebloom" || type_ == "bellpath") return false;
  // Empty when set_level_to_next returned early, so a pack type that stopped at its stage's last
  // level gets false here and relies on stage_last_or_flag in act.
  if (!current_levelid) return false;
  auto info = lv::get_stage_info(gamestage);
  return info && !info->levelids.empty() && info->levelids.back() == *current_levelid;
}

void PopGameLevelClear::act(le::Action action) {
  le::LevelClearTests t;
  t.tour = tour_finish == 1;
  const auto& ids = lv::get_stage_levelids(gamestage);
  t.stage_last_or_flag = roundwork::flags().show_congratulation || (!ids.empty() && ids.back() == gamelevel);
  // These two tests are passed as functions, so the route choice can run them only when it needs
  // the answer.
  t.stage_end = [this] { return check_level_complete_show(); };
  t.first_full_clear = [] { return le::first_full_clear(); };
  take(le::level_clear_route(type_, action, t));
}

void PopGameLevelClear::take(le::Route route) {
  switch (route) {
    case le::Route::PlayOnInPlace:
      le::promotion_chain(curr_scenename);
      // Loading waits for the slide's callback here, while NextLevelPack below loads before the
      // slide and only resumes in the callback.
      slide_to_left({params_time, curr_scenename, [] { roundwork::load_level(); }});
      break;
    case le::Route::NextLevelPack:
      le::promotion_chain(curr_scenename);
      roundwork::load_level();
      slide_to_left({params_time, curr_scenename, [] { roundwork::clicked_resume_button(); }});
      break;
    case le::Route::LevelStart:
      gotoSceneBeforeExit = "map.pop_map_play";
      le::promotion_chain(curr_scenename);
      close(slide_hide_options());
      break;
    case le::Route::StageClearNext:
    case le::Route::StageClearMap: {
      // This popup does not close itself here: it hands itself to the stage-clear popup as
      // "closeScene", and "cb_name" tells that popup which way the player was going.
      screens::Handover h;
      h.set_popup("closeScene", self());
      screens::show_popup("pop_game_stage_clear", "pop_game_stage_clear",
                          {{"level", gamelevel},
                           {"stage", gamestage},
                           {"cb_name", route == le::Route::StageClearNext ? "next" : "map"}},
                          h);
      break;
    }
    case le::Route::StageClearAfter:
      screens::slide_to_other(scene_below(), self());
      view->set_isVisible(false);
      close(slide_hide_options());
      gotoSceneBeforeExit = "pop_game_stage_clear";
      // Kept for open_follow_up, which passes these to the stage-clear popup.
      stageclear_params_ = {{"level", gamelevel}, {"stage", gamestage}};
      break;
    case le::Route::Home:
      slide_to_right({params_time, curr_scenename, nullptr, 500});
      break;
    case le::Route::ToMap: {
      le::fade_scene(curr_scenename, 0.01, 300);
      close(slide_hide_options());
      // The pack types open the stage of a level that moved on, else stage 1.
      le::goto_map(le::map_type(type_) || has_next ? gamestage : 1);
      break;
    }
    case le::Route::AllClearByNext:
      // The flag is consumed on both all-clear routes, by Next and by Map.
      le::clear_first_full_clear_flag();
      lv::set_current_levelid(1);
      gotoSceneBeforeExit = "pop_game_all_clear_on_game";
      // The all-clear popup opens over the game here, so the scene's view has to be visible again.
      if (auto s = scene_below()) s->view()->set_isVisible(true);
      close(slide_hide_options());
      break;
    case le::Route::AllClearByMap:
      le::clear_first_full_clear_flag();
      if (type_ == "stonebloom" || type_ == "bellpath")
        gotoSceneBeforeExit = "pop_game_all_clear_on_map";
      else if (type_ == "shellcove" || type_ == "vinecanopy")
        gotoSceneBeforeExit = "pop_game_congratulations";
      else
        gotoSceneBeforeExit = "congratulation_show_in_map";
      lv::set_current_levelid(1);
      le::fade_scene(curr_scenename, 0.01, 300);
      close(slide_hide_options());
      break;
    case le::Route::Restart:
      // Empty if the current level never moved on; then there is nothing to put back.
      if (current_levelid) lv::set_current_levelid(*current_levelid);
      // The scene slid away under the popup: it comes back for the replay.
      if (auto s = scene_below()) {
        // Cancelled first, since a slide still running would go on moving the view after x is set
        // to 0.
        screens::cancel_view_slide(s->view());
        s->view()->set_isVisible(true);
        s->view()->set_x(0);
        s->view()->set_alpha(1);
      }
      roundwork::clicked_restart_button(self());
      break;
    case le::Route::None:
      // The button press had turned input off, so without this the popup would stay on screen and
      // take no more taps.
      b_click_disable = false;
      break;
  }
}

}  // namespace game
