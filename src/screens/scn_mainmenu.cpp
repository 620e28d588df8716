/*
 * Builds the main menu, turns its button presses into scene changes, popups and setting toggles,
 * and plays the title animation on entry. A check of the game type splits it in two: pack games
 * get a stage list that does the scrolling and gives input back itself, while other games get
 * input as soon as the scene has entered. The press guard is raised at creation and again on
 * entry, so presses during the arrival are ignored. The how-to-play button's resting height is
 * taken at creation, and later bar heights are measured from it.
 */
#include "screens/scn_mainmenu.h"

#include "common/transitionSP.h"
#include "engine/runtime.h"
#include "game/info_game.h"
#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "screens/ingame_util.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace game::screens {

namespace lv = tiltmoss::mgr_level;
namespace audio = tiltmoss::mgr_audio;
using engine::json;

namespace {

constexpr const char* kLayout = "ccb/scn_mainmenu.tui";
constexpr const char* kLogoSheet = "images/scn_mainmenu/logo/logo-frame.png";
constexpr const char* kLogoKey = "images/scn_mainmenu/logo/logo-key.png";
constexpr double kPressGuardMs = 500;

void set_visible(const engine::DisplayObjectPtr& obj, bool on) {
  if (obj) obj->set_isVisible(on);
}

// Strings come back without quotes, which dump() would add; an absent value gives an empty text,
// and a number such as 12 gives "12".
std::string text_of(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  return engine::is_absent(v) ? std::string() : v.dump();
}

}  // namespace

// Chooses between the two forms of the menu. The declarations, the building of the list and the
// handing back of input all ask here, so they have to agree on one answer.
bool ScnMainmenu::pack_game_type() {
  const std::string& type = info_game::game_type();
  return type == "rainglass" || type == "sagelight";
}

void ScnMainmenu::declare() {
  if (pack_game_type()) return;
  auto me = std::static_pointer_cast<Screen>(self().lock());
  tiltmoss::ad_set_xbar(me, true, "home");
  tiltmoss::ad_set_banner(me, false, "home");
}

// ------------------------------------------------------------------ lifecycle

void ScnMainmenu::on_create(const json&) {
  // Until "_tour_finish" has a value, each creation of the menu puts the player back on level 1.
  if (engine::is_absent(tiltmoss::get_app_value("_tour_finish"))) lv::set_current_levelid(1);
  b_click_disable = true;
  // Without a layout the rest is skipped: no list is built and no reload handlers are added, so
  // the other methods check list_ and btn_howtoplay before use.
  if (!load_layout(kLayout, kPressGuardMs, view())) {
    tiltmoss::log::error("main menu: no layout", kLayout);
    return;
  }
  if (node("lbl_version"))
    tiltmoss::mgr_tui::set_child_text(
        root(), "lbl_version",
        tiltmoss::mgr_lang::getString("getVer",
                                      json::array({text_of(tiltmoss::get_app_info("ver_string"))})));
  if (auto admin = node("btn_admin")) {
    admin->set_isHitTestable(true);  // a hidden target still takes touches
    tiltmoss::dbg_set_back_door_button(admin);
  } else
    tiltmoss::log::error("main menu: the layout has no btn_admin");
  if (has_previous_scene()) hide_scene_banner_on_create();
  tiltmoss::ad_set_morecorner(std::static_pointer_cast<Screen>(self().lock()), true, "home", nullptr,
                              node("lay_morecorner"));
  btn_howtoplay = node("btn_howtoplay");
  // The resting y, kept because tiltmossEvent moves the button and on_will_enter has to put it
  // back.
  if (btn_howtoplay) btn_howtoplay_y = btn_howtoplay->y();
  // Done before the pack list is created, so that the list is built from stages already open.
  if (info_game::game_type() == "sagelight") open_locked_stages();
  if (pack_game_type()) {
    mod_game_utils::show_scene_bg();
    pack_list::Host host;
    // The scene owns the list and the list owns these callbacks, so they hold the scene weakly; a
    // strong pointer would keep both alive. When the scene is gone, click_disabled answers true,
    // so the list takes no more presses.
    std::weak_ptr<Screen> weak_host = self();
    host.click_disabled = [weak_host] {
      auto s = weak_host.lock();
      return !s || s->b_click_disable;
    };
    host.set_click_disabled = [weak_host](bool v) {
      if (auto s = weak_host.lock()) s->b_click_disable = v;
    };
    host.hide_scene_banner = [weak_host](double time, std::function<void()> then) {
      if (auto s = weak_host.lock()) s->hide_scene_banner(time, std::move(then));
    };
    list_ = pack_list::PackList::create(self().lock(), root(), std::move(host));
    view()->attach("pack_list", list_);  // where pack_list::attached finds it
    load_puzzle_list();
    set_visible(node("bg"), false);
  }
  std::weak_ptr<Screen> weak = self();
  // Lets outside code reach the list through the scene's handler table by name. on_destroy removes
  // both entries again.
  handlers["reload_puzzle_list"] = [weak](const json& e) {
    if (auto s = std::static_pointer_cast<ScnMainmenu>(weak.lock())) s->reload_puzzle_list(e);
  };
  handlers["remove_puzzle_list"] = [weak](const json&) {
    if (auto s = std::static_pointer_cast<ScnMainmenu>(weak.lock())) s->remove_puzzle_list();
  };
}

// sagelight opens every stage as its menu is built: each locked stage and its first level are
// unlocked, and level 1 becomes current.
void ScnMainmenu::open_locked_stages() {
  for (int stage : lv::get_stage_ids()) {
    // Stages already open are skipped, so when none is locked the current level stays as it was. A
    // stage without levels is opened, but has no first level to unlock.
    if (!lv::get_stage_locked(stage)) continue;
    lv::set_stage_unlock(stage);
    const auto& levels = lv::get_stage_levelids(stage);
    if (!levels.empty()) lv::set_level_unlock(levels.front());
    lv::set_current_levelid(1);
  }
}

void ScnMainmenu::on_will_enter(const json& event) {
  if (has_previous_scene()) hide_scene_banner_on_create();
  listen_framework(true);
  // An earlier bar may have left the button raised; each entry starts from the resting height
  // until the next bar event.
  if (btn_howtoplay) btn_howtoplay->set_y(btn_howtoplay_y);
  if (auto sub = node("sprSublogo")) {
    // The sub-logo stays invisible for 700 ms while the title letters drop, then grows slightly
    // past full size and settles, 1300 ms in all.
    transitionSP::Step at_once, hold, grow, settle;
    at_once.set("alpha", 0).set("xScale", 0.1).set("yScale", 0.1);
    hold.time = 700;
    hold.set("alpha", 0).set("xScale", 0.1).set("yScale", 0.1);
    grow.time = 400;
    grow.set("alpha", 1).set("xScale", 1.1).set("yScale", 1.1);
    settle.time = 200;
    settle.set("alpha", 1).set("xScale", 1).set("yScale", 1);
    transitionSP::to(sub, {at_once, hold, grow, settle});
  }
  load_logo();
  slide_from_other();
  // The list rebuilds its locked group, then refreshes what the parameters ask for
  // ("openstage", else "stage_clear", else "all_clear").
  if (list_) list_->on_will_enter(params_of(event));
}

void ScnMainmenu::on_enter(const json& event) {
  b_click_disable = true;
  show_scene_banner(500);
  auto& rt = engine::Runtime::current();
  // A timer left from an earlier entry would scroll and enable input at the wrong moment, so it
  // goes before a new one can be set.
  rt.cancel_timer(enter_timer_);
  if (!pack_game_type()) {
    enable_input();
  } else if (list_) {
    // Input isn't enabled here, because the list may still be scrolling; enabling it early would
    // let presses land on moving items.
    list_->on_enter(event);  // scrolls as the entry asks, then gives input back
  } else if (!event.contains("params")) {
    std::weak_ptr<Screen> weak = self();
    enter_timer_ = rt.perform_with_delay(500, [weak](const engine::TimerEvent&) {
      // The scene may be gone or its layout removed within the 500 ms, so both are checked before
      // anything is touched.
      auto s = std::static_pointer_cast<ScnMainmenu>(weak.lock());
      if (!s || !s->root()) return;
      s->scroll_to_stage(lv::get_current_stageid().value_or(1));
      s->enable_input();
    });
  } else if (auto open = engine::to_int<int>(engine::field(params_of(event), "openstage"))) {
    scroll_to_stage(*open);
    enable_input();
  } else {
    enable_input();
  }
  // updateMusicButton also starts the menu music when the setting is on, so entering the menu is
  // what sets it playing.
  updateSoundButton();
  updateMusicButton();
}

void ScnMainmenu::on_exit(const json&) {
  listen_framework(false);
  // Leaving within the 500 ms after entry must not let the timer enable input on a menu that is no
  // longer showing.
  engine::Runtime::current().cancel_timer(enter_timer_);
}

void ScnMainmenu::on_destroy(const json&) {
  engine::Runtime::current().cancel_timer(enter_timer_);
  for (auto& a : anims)
    if (a) a->removeSelf();
  anims.clear();
  btn_howtoplay.reset();
  // The list has to be detached from the view before the pointer is dropped, and it was attached
  // only if it was built.
  if (list_) view()->detach("pack_list");
  list_.reset();
  handlers.erase("reload_puzzle_list");
  handlers.erase("remove_puzzle_list");
}

void ScnMainmenu::on_overlay_ended(const json&) {
  show_scene_banner(500);
}

// The menu is the bottom of the back path: the back key asks the app to quit.
void ScnMainmenu::goBack() {
  engine::Runtime::current().request_quit();
}

void ScnMainmenu::slide_to_other(const engine::DisplayObjectPtr& popup) {
  Screen::slide_to_other(popup);
}

void ScnMainmenu::slide_from_other() {
  hide_scene_banner_on_create(500);
  Screen::slide_from_other();
}

// ------------------------------------------------------------------ buttons

void ScnMainmenu::on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) {
  if (id == "btnStart") {
    // Branches that leave the menu raise the guard before anything else, so a second press can't
    // start a second scene change. The toggles stay on the menu and leave it alone.
    b_click_disable = true;
    audio::playSound("click");
    click_start_button();
  } else if (id == "btnEasy") {
    b_click_disable = true;
    audio::playSound("click");
    if (!lv::get_level_clear(1))
      go_game_on_level_1();
    else
      stage_route(1);
  } else if (id == "btnMedium" || id == "btnHard") {
    const int k = id == "btnMedium" ? 2 : 3;
    // With two stages, "btnHard" asks for stage 3 and stops here, before the guard is raised. An
    // empty stage list passes this check and is turned down by stage_route instead.
    if (!lv::get_stage_ids().empty() && static_cast<int>(lv::get_stage_ids().size()) < k) {
      tiltmoss::log::error("main menu:", id, "leads to stage", k, "but the game has only",
                           lv::get_stage_ids().size(), "stages; nothing to open");
      return;
    }
    b_click_disable = true;
    audio::playSound("click");
    // A stage can exist and still have no levels. The menu then stays on screen, so the guard must
    // come down again or no button would answer.
    if (!stage_route(k)) b_click_disable = false;
  } else if (id == "btn_settings") {
    audio::playSound("click");
    click_settings_button();
  } else if (id == "btnSoundOn" || id == "btnSoundOff") {
    // The setting is switched first, so the click sound is requested under the new setting; the
    // music branch below has no such order to keep.
    click_sound_button();
    audio::playSound("click");
  } else if (id == "btnMusicOn" || id == "btnMusicOff") {
    audio::playSound("click");
    click_music_button();
  } else if (id == "btnGameCenter") {
    audio::playSound("click");
    tiltmoss::mgr_gamenetworks::showBoard();
  } else if (id == "btn_facebook") {
    tiltmoss::share_app(self().lock(), "facebook");
  } else if (id == "btn_howtoplay") {
    audio::playSound("click");
    show_popup("pop_howtoplay", "pop_howtoplay");
  }
  // "grp_src_view" and anything else: nothing.
}

void ScnMainmenu::go_game_on_level_1() {
  lv::set_current_levelid(1);
  goto_scene(roundwork::game_path() + ".scn_game", "scn_game");
}

void ScnMainmenu::click_start_button() {
  tiltmoss::mgr_gta::trackevent_start_click();
  // A player who has not cleared level 1 skips the map and goes straight into that level.
  if (!lv::get_level_clear(1))
    go_game_on_level_1();
  else
    goto_scene("map.scn_map", "scn_map__2");
  hide_scene_banner(500);
}

void ScnMainmenu::get_stage_info() {
  // Filled on first use and then kept for this scene object. Stages without levels are left out,
  // which is how stage_route tells that a stage can't be opened.
  if (!stage_head.empty()) return;
  for (int stage : lv::get_stage_ids()) {
    const auto& ids = lv::get_stage_levelids(stage);
    if (ids.empty()) continue;
    stage_head[stage] = ids.front();
    stage_foot[stage] = ids.back();
  }
}

bool ScnMainmenu::stage_route(int k) {
  get_stage_info();
  auto head = stage_head.find(k);
  if (head == stage_head.end()) {
    tiltmoss::log::error("main menu: the game has no stage", k, "with levels; nothing to open");
    return false;
  }
  const int current = lv::get_current_levelid();
  // Keeps the player's place inside the stage and otherwise moves to its first level. If stage 2
  // runs from level 21 to 40, a current level of 25 stays, while 5 or 41 becomes 21. This relies
  // on the ids of a stage rising from first to last.
  if (current < head->second || current > stage_foot[k]) lv::set_current_levelid(head->second);
  goto_scene("map.scn_map", "scn_map__2");
  return true;
}

void ScnMainmenu::click_settings_button() {
  b_click_disable = true;
  // The popup opens from the callback, once the banner is out of the way. The callback captures
  // nothing, so it doesn't depend on this scene.
  hide_scene_banner(500, [] {
    show_popup("pop_game_settings", "pop_game_settings", json{{"time", 500}, {"effect", "fromRight"}});
  });
}

void ScnMainmenu::click_sound_button() {
  ingame::toggle("Settings.Sound");
  updateSoundButton();
}

void ScnMainmenu::updateSoundButton() {
  // The two buttons are one switch: exactly one is visible, and pressing either toggles the
  // setting.
  const bool on = ingame::is_on("Settings.Sound");
  set_visible(node("btnSoundOn"), on);
  set_visible(node("btnSoundOff"), !on);
}

void ScnMainmenu::click_music_button() {
  // The toggle returns the new state. Turning music off stops it here; turning it on starts it in
  // updateMusicButton.
  if (!ingame::toggle("Settings.Music")) audio::stopMusic();
  updateMusicButton();
}

void ScnMainmenu::updateMusicButton() {
  const bool on = ingame::is_on("Settings.Music");
  set_visible(node("btnMusicOn"), on);
  set_visible(node("btnMusicOff"), !on);
  if (on) audio::playMusic("game");
}

void ScnMainmenu::updateStageButton() {
  set_visible(node("btnLockedMedium"), false);
  set_visible(node("btnLockedHard"), false);
}

// ------------------------------------------------------------------ logo

void ScnMainmenu::load_logo() {
  auto title = std::dynamic_pointer_cast<engine::Group>(node("sprTitle"));
  if (!title) return;
  // on_will_enter can run more than once for the same scene, so the letters of the last run are
  // removed or they would pile up in the title.
  for (auto& a : anims)
    if (a) a->removeSelf();
  anims.clear();
  auto sheet = mod_game_utils::load_imgesheet(kLogoSheet, kLogoKey);
  if (!sheet || !sheet->sheet) return;
  const int count = sheet->count;
  const double width = title->contentWidth();
  for (int k = 1; k <= count; ++k) {
    auto letter = engine::Image::create(sheet->sheet, k);
    title->insert(letter);
    // Letters stand 80 apart and are placed back from the last one, which sits 40 left of the
    // middle. With a width of 640 and 5 letters, the first is at -40 and the fifth at 280.
    letter->set_x(width / 2 + (k - count) * 80 - 40);
    letter->set_y(-100);
    letter->set_rotation(k % 2 == 0 ? 12 : -12);
    transitionSP::Step at_once, appear, fall, settle;
    at_once.set("y", -600).set("alpha", 0);
    // The wait grows with the letter's number, so they drop one after another: letter 1 starts
    // falling after 100 ms and rests at 520, letter 5 starts after 500 and rests at 920. Each
    // overshoots its resting y of -100 by 45 before settling.
    appear.time = 100.0 * k;
    appear.set("y", -500).set("alpha", 1);
    fall.time = 300;
    fall.set("y", -55);
    settle.time = 120;
    settle.set("y", -100);
    transitionSP::to(letter, {at_once, appear, fall, settle});
    anims.push_back(letter);
  }
}

// ------------------------------------------------------------------ framework event

void ScnMainmenu::tiltmossEvent(const json& event) {
  if (engine::field(event, "phase") != "tad" || engine::field(event, "type") != "xbar") return;
  // A missing or unreadable height counts as 0.
  const double height = engine::to_number(engine::field(event, "height")).value_or(0);
  if (list_) list_->on_xbar(height);
  // Measured from the resting y, not the current one, so repeated events don't add up. With a
  // resting y of 900 and a bar of 100, the button goes to 798, a gap of 2 above the bar.
  if (btn_howtoplay) btn_howtoplay->set_y(btn_howtoplay_y - height - 2);
}

// ------------------------------------------------------------------ pack list place

void ScnMainmenu::load_puzzle_list() {
  if (list_) list_->load_puzzle_list();
}

void ScnMainmenu::remove_puzzle_list() {
  if (list_) list_->remove_puzzle_list();
}

void ScnMainmenu::reload_puzzle_list(const json& args) {
  if (!list_) return;
  auto locked = engine::to_int<int>(engine::field(args, "locked_stageid"));
  auto unlock = engine::to_int<int>(engine::field(args, "unlock_stageid"));
  // Both stage ids are needed; if either is missing or not a number, the list stays as it is.
  if (!locked || !unlock) return;
  list_->reload_puzzle_list(*locked, *unlock);
}

void ScnMainmenu::scroll_to_stage(int stage) {
  // Does nothing in games that have no pack list.
  if (list_) list_->scroll_to_stage(stage);
}

}  // namespace game::screens
