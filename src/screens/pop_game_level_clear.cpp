#include "screens/pop_game_level_clear.h"

#include <memory>
#include <optional>
#include <string>

#include "game/roundwork.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "game/info_game.h"
#include "screens/level_end.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/tiltmoss_public.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::pop_game_level_clear {

namespace {

namespace le = level_end;
namespace lv = tiltmoss::mgr_level;
namespace gta = tiltmoss::mgr_gta;
namespace tui = tiltmoss::mgr_tui;
using engine::json;

int int_of(const json& params, const char* key, int fallback) {
  return static_cast<int>(engine::to_number(engine::field(params, key)).value_or(fallback));
}

// One showing of the popup; the popup manager drops it with the popup.
struct LevelClear : std::enable_shared_from_this<LevelClear> {
  std::weak_ptr<tiltmoss::DlgScene> popup;
  engine::DisplayObjectPtr root;
  std::string type;
  bool b_click_disable = true;
  std::string curr_scenename;
  std::string gotoSceneBeforeExit;
  int gamestar = 1, gamelevel = 0, try_num = 0, gamestage = 0;
  bool auto_hide = false;
  int tour_finish = 0, next_levelid = 0;
  std::optional<int> current_levelid;
  bool has_next = false;
  double params_time = 500;
  json stageclear_params;
  engine::TimerId auto_hide_timer = 0;
  bool rate_viewed = false;

  engine::DisplayObjectPtr node(const std::string& id) const { return le::find(root, id); }
  tiltmoss::DlgScenePtr self() const { return popup.lock(); }
  json hide_options() const { return info_game::get_scene_change_options("hide__pop_game_level_clear"); }

  // ---- building ----
  void on_create(const json& event) {
    const json params = engine::field(event, "params").is_object() ? event["params"] : json::object();
    type = info_game::game_type();
    params_time = 500;
    b_click_disable = true;
    curr_scenename = engine::scene::getSceneName("current");
    std::weak_ptr<LevelClear> weak = weak_from_this();
    root = tui::loadtui("ccb/pop_game_level_clear.tui", [weak](const tui::TuiEvent& e) {
      if (auto s = weak.lock()) s->onTUIEvent(e);
      return true;
    });
    if (auto p = self(); p && root) p->view->insert(root);
    gamestar = int_of(params, "stars", 1);
    gamelevel = int_of(params, "level", lv::get_current_levelid());
    try_num = int_of(params, "try_num", 0);
    gamestage = lv::get_stageid(gamelevel).value_or(0);
    auto_hide = !node("btn_next");
    tour_finish = 0;
    next_levelid = 0;

    auto p = self();
    if (le::map_type(type)) {
      if (gamelevel == 1) {
        tiltmoss::set_app_value("_tour_finish", 1);
        le::set_visible(node("btn_rate"), false);
        tiltmoss::ad_update_banner(p, false);
      } else {
        set_btn_rate();
        tiltmoss::ad_update_banner(p, true);
      }
      lv::set_level_clear(gamelevel, gamestar);
      gta::trackevent_level_end(1, gamestage, try_num);
    } else if (le::pack_type(type)) {
      if (gamelevel == 1 && engine::is_absent(tiltmoss::get_app_value("_tour_finish"))) {
        tiltmoss::set_app_value("_tour_finish", 1);
        next_levelid = 1;
        tour_finish = 1;
        gta::trackevent_level_end(1, gamestage, try_num, nullptr, true);
        tiltmoss::ad_update_banner(p, false);
      } else {
        set_btn_rate();
        gta::trackevent_level_end(1, gamestage, try_num);
        lv::set_level_clear(gamelevel, gamestar);
        tiltmoss::ad_update_banner(p, true);
      }
    }
    if (type == "vinecanopy") le::set_9sprite(root);
    has_next = set_level_to_next();
    if (auto text = node("lbl_text")) {
      const int steps = info_game::get_level_steps();
      if (steps >= 1)
        le::set_text(text, tiltmoss::mgr_lang::getString(steps == 1 ? "setLeveplayTextLv1" : "setLeveplayText",
                                                          json::array({steps})));
    }
    le::set_control_button(root);
    le::set_gamestar(root, gamestar);
    le::set_visible(node("spr_stage_test"), false);
    tiltmoss::mgr_audio::playSound("level_pass");
    if (p) {
      p->handlers["tiltmossEvent"] = [weak](const json& e) {
        if (auto s = weak.lock()) s->tiltmossEvent(e);
      };
    }
  }

  void set_btn_rate() {
    auto btn = node("btn_rate");
    if (!btn) return;
    std::weak_ptr<engine::DisplayObject> wb = btn;
    tiltmoss::set_rate_button(btn, [wb] {
      if (auto b = wb.lock()) b->set_isVisible(false);
      gta::trackevent_rate_click("btn_rate");
    });
    if (btn->isVisible() && !rate_viewed) {
      rate_viewed = true;
      gta::trackevent_rate_view();
    }
  }

  // Moves the current level on; true when it now is the next level.
  bool set_level_to_next() {
    if (tour_finish == 1) return false;
    if (le::pack_type(type)) {
      const auto& ids = lv::get_stage_levelids(gamestage);
      if (roundwork::flags().show_congratulation || (!ids.empty() && ids.back() == gamelevel)) return false;
    }
    current_levelid = gamelevel;
    if (lv::get_next_levelid()) {
      lv::set_current_levelid_to_next();
      return true;
    }
    lv::set_current_levelid(1);
    return false;
  }

  void on_will_enter(const json&) {
    if (type == "rainglass" || type == "shellcove" || type == "vinecanopy" || type == "sagelight")
      le::slide_from_right(curr_scenename, params_time);
    set_show_icon();
    set_title();
  }

  void on_enter(const json&) {
    b_click_disable = false;
    if (!auto_hide) return;
    b_click_disable = true;
    std::weak_ptr<LevelClear> weak = weak_from_this();
    auto_hide_timer = engine::timer::performWithDelay(2000, [weak](const engine::TimerEvent&) {
      if (auto s = weak.lock()) {
        s->auto_hide_timer = 0;
        tiltmoss::mod_utils::scall([&] { s->act(le::Action::Auto); });
      }
    });
  }

  void on_exit(const json&) {}

  void on_destroy(const json&) {
    if (auto_hide_timer) engine::timer::cancel(auto_hide_timer);
    auto_hide_timer = 0;
    if (auto p = self()) p->handlers.erase("tiltmossEvent");
    if (auto f = le::level_clear_follow_up(gotoSceneBeforeExit, gamelevel, gamestage, lv::get_current_levelid())) {
      json params = f->params;
      if (f->popup == "pop_game_stage_clear" && stageclear_params.is_object()) params = stageclear_params;
      tiltmoss::mgr_popup::show(f->popup, info_game::get_scene_change_options(f->options_key, params));
    }
    if (root) tui::tui_removeSelf(root);
    root.reset();
  }

  void tiltmossEvent(const json& event) {
    if (engine::field(event, "phase") != "tad") return;
    if (engine::field(event, "type") != "banner_show") return;
    const double h = engine::to_number(engine::field(event, "height")).value_or(0);
    if (h != 0) le::set_control_button(root, h);
  }

  // ---- display ----
  void set_title() {
    auto title = node("lbl_title");
    auto tour = node("lbl_title_tour");
    auto comp = node("lbl_comp_title");
    auto sub = node("lbl_subtitle");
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
    const double k = bmf(title) ? 0.5 : 1;
    le::grow(title, 0.5 * k, n >= 20 ? 0.85 * k : k);
  }

  static bool bmf(const engine::DisplayObjectPtr& obj) {
    auto* n = tui::node(obj);
    return n && n->tui_type && *n->tui_type == "labelbmf";
  }

  static void grow_to_own(const engine::DisplayObjectPtr& obj) {
    if (bmf(obj)) le::grow(obj, 0.25, 0.5);
    else le::grow(obj, 0.5 * obj->xScale(), obj->xScale());
  }

  void set_show_icon() { le::set_show_icon(root, "images/map/levelclear/stage_", gamestage, true); }

  // ---- input ----
  void onTUIEvent(const tui::TuiEvent& e) {
    if (b_click_disable || e.phase != "ended") return;
    tiltmoss::mgr_audio::playSound("click");
    const std::string id = e.target_id();
    if (id == "btn_next") {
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

  void goBack() {
    if (b_click_disable) return;
    b_click_disable = true;
    act(le::Action::Back);
  }

  // ---- routes ----
  // True when the level the current level was moved on from is the last of the popup's stage.
  bool check_level_complete_show() const {
    if (type == "stonebloom" || type == "bellpath") return false;
    if (!current_levelid) return false;
    auto info = lv::get_stage_info(gamestage);
    return info && !info->levelids.empty() && info->levelids.back() == *current_levelid;
  }

  void act(le::Action action) {
    le::LevelClearTests t;
    t.tour = tour_finish == 1;
    const auto& ids = lv::get_stage_levelids(gamestage);
    t.stage_last_or_flag = roundwork::flags().show_congratulation || (!ids.empty() && ids.back() == gamelevel);
    t.stage_end = [this] { return check_level_complete_show(); };
    t.first_full_clear = [] { return le::first_full_clear(); };
    take(le::level_clear_route(type, action, t));
  }

  void take(le::Route route) {
    auto p = self();
    std::weak_ptr<LevelClear> weak = weak_from_this();
    switch (route) {
      case le::Route::PlayOnInPlace:
        le::promotion_chain(curr_scenename);
        le::slide_to_left(p, hide_options(), curr_scenename, params_time, [] { roundwork::load_level(); });
        break;
      case le::Route::NextLevelPack:
        le::promotion_chain(curr_scenename);
        roundwork::load_level();
        le::slide_to_left(p, hide_options(), curr_scenename, params_time, [] { roundwork::clicked_resume_button(); });
        break;
      case le::Route::LevelStart:
        gotoSceneBeforeExit = "map.pop_map_play";
        le::promotion_chain(curr_scenename);
        if (p) tiltmoss::mgr_popup::hide(p, hide_options());
        break;
      case le::Route::StageClearNext:
      case le::Route::StageClearMap:
        tiltmoss::mgr_popup::show(
            "pop_game_stage_clear",
            info_game::get_scene_change_options(
                "pop_game_stage_clear", {{"level", gamelevel},
                                         {"stage", gamestage},
                                         {"cb_name", route == le::Route::StageClearNext ? "next" : "map"},
                                         {"closeScene", kName}}));
        break;
      case le::Route::StageClearAfter:
        le::scene_shows_popup(p, curr_scenename);
        if (p) p->view->set_isVisible(false);
        if (p) tiltmoss::mgr_popup::hide(p, hide_options());
        gotoSceneBeforeExit = "pop_game_stage_clear";
        stageclear_params = {{"level", gamelevel}, {"stage", gamestage}};
        break;
      case le::Route::Home:
        le::leave_to_main_menu(p, curr_scenename, params_time, {{"openstage", lv::get_current_stageid().value_or(1)}});
        break;
      case le::Route::ToMap: {
        le::fade_scene(curr_scenename, 0.01, 300);
        if (p) tiltmoss::mgr_popup::hide(p, hide_options());
        const int stage = le::map_type(type) ? gamestage : (has_next ? gamestage : 1);
        le::goto_map(stage);
        break;
      }
      case le::Route::AllClearByNext:
        le::clear_first_full_clear_flag();
        lv::set_current_levelid(1);
        gotoSceneBeforeExit = "pop_game_all_clear_on_game";
        if (auto s = le::scene(curr_scenename)) s->view()->set_isVisible(true);
        if (p) tiltmoss::mgr_popup::hide(p, hide_options());
        break;
      case le::Route::AllClearByMap:
        le::clear_first_full_clear_flag();
        if (type == "stonebloom" || type == "bellpath") gotoSceneBeforeExit = "pop_game_all_clear_on_map";
        else if (type == "shellcove" || type == "vinecanopy") gotoSceneBeforeExit = "pop_game_congratulations";
        else gotoSceneBeforeExit = "congratulation_show_in_map";
        lv::set_current_levelid(1);
        le::fade_scene(curr_scenename, 0.01, 300);
        if (p) tiltmoss::mgr_popup::hide(p, hide_options());
        break;
      case le::Route::Restart:
        if (current_levelid) lv::set_current_levelid(*current_levelid);
        // The scene slid away under the popup: it comes back for the replay.
        if (auto s = le::scene(curr_scenename)) {
          le::cancel_slide(s);
          s->view()->set_isVisible(true);
          s->view()->set_alpha(1);
        }
        roundwork::clicked_restart_button(p);
        break;
      case le::Route::None:
        b_click_disable = false;
        break;
    }
  }
};

tiltmoss::DlgScenePtr build(const std::string&) {
  auto popup = tiltmoss::mgr_popup::newDlgScene();
  auto lc = std::make_shared<LevelClear>();
  lc->popup = popup;
  tiltmoss::ad_set_banner(popup, false, "levelend");
  popup->handlers["on_create"] = [lc](const json& e) { lc->on_create(e); };
  popup->handlers["on_will_enter"] = [lc](const json& e) { lc->on_will_enter(e); };
  popup->handlers["on_enter"] = [lc](const json& e) { lc->on_enter(e); };
  popup->handlers["on_exit"] = [lc](const json& e) { lc->on_exit(e); };
  popup->handlers["on_destroy"] = [lc](const json& e) { lc->on_destroy(e); };
  std::weak_ptr<LevelClear> wl = lc;
  popup->goBack = [wl] {
    if (auto s = wl.lock()) s->goBack();
  };
  return popup;
}

}  // namespace

void register_module() {
  if (!tiltmoss::mgr_popup::has_popup_module(kName)) tiltmoss::mgr_popup::register_popup(kName, build);
}

}  // namespace game::pop_game_level_clear
