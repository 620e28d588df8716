/*
 * Shows the settings as a page that changes places with the scene beneath it. Entering hides the
 * banner, slides the page in and shows the banner again once it has arrived; leaving by the home
 * or how-to-play button hides the banner first and runs the slide as the callback of that. The
 * entry time is kept in params_time and used again for the way out. Sound and music switches write
 * the stored setting first and then redraw from it, so the buttons follow what is stored.
 */
#include "screens/pop_game_settings.h"

#include "engine/alert.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "game/info_game.h"
#include "game/mod_game_utils.h"
#include "screens/ingame_util.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace game::screens {

namespace tui = tiltmoss::mgr_tui;
namespace gta = tiltmoss::mgr_gta;
using engine::json;

namespace {

// True only for shellcove on the google or amazon target; everywhere else the rows keep their
// places from the layout.
bool compacted_list() {
  const std::string target = tiltmoss::mod_utils::get_target();
  return info_game::game_type() == "shellcove" && (target == "google" || target == "amazon");
}

// The parts of one row of the list: its plate, its label and the group holding its control.
const char* const kRowParts[] = {"spr_row_", "lbl_", "grp_"};

}  // namespace

// ------------------------------------------------------------------ lifecycle

void PopGameSettings::on_create(const json&) {
  load_layout(kLayout, 1000, view);
  if (tui::Node* n = tui::node(node("lbl_version")); n && n->setText) {
    n->setText(tiltmoss::mgr_lang::getString(
        "getVersion",
        json::array({tiltmoss::get_app_info("target_display_name"), tiltmoss::get_app_info("ver_string")})));
    node("lbl_version")->set_alpha(info_game::game_type() == "vinecanopy" ? 1 : 0.6);
  }
  // The row is hidden, not removed: set_labels still reads the y of its plate afterwards to find
  // the free place.
  if (tiltmoss::mod_utils::get_target() != "apple") {
    for (const char* id : {"lbl_gamecenter", "btn_gamecenter", "spr_row_gamecenter"})
      if (auto n = node(id)) n->set_isVisible(false);
  }
  if (auto bg_node = node("bg")) bg_node->set_isVisible(false);
  updateSoundButton();
  updateMusicButton();
  set_labels();
  tiltmoss::ad_set_morecorner(self(), true, "settings", nullptr, node("grp_morecorner"));
  listen_framework(true);
}

void PopGameSettings::on_will_enter(const json& event) {
  if (auto banner = node("grp_banner")) mod_game_utils::hide_scene_banner_on_create(banner);
  // Without a numeric "time" in the parameters the slide takes 500. The home slide and
  // slide_hide_options reuse the value, so the page leaves at the pace it came.
  params_time = engine::to_number(engine::field(engine::field(event, "params"), "time")).value_or(500);
  slide_from_left({.time = params_time, .scenename = curr_scenename});
  gta::trackevent_set_enter();
}

void PopGameSettings::on_enter(const json&) {
  b_click_disable = false;
  // The banner was hidden in on_will_enter and comes back only now that the page has finished
  // sliding.
  if (auto banner = node("grp_banner"))
    mod_game_utils::show_scene_banner(mod_game_utils::BannerOptions{banner, 500});
}

void PopGameSettings::on_exit(const json&) {
  gta::trackevent_set_exit();
  listen_framework(false);
}

void PopGameSettings::open_follow_up(const std::string& name) {
  if (name != "pop_howtoplay") return;
  // Sagelight's pages lead back here themselves; elsewhere they are told to.
  const std::string& type = info_game::game_type();
  if (type == "sagelight" || type == "vinecanopy")
    show_popup(name, name);
  else
    show_popup(name, name, {{"gotoSceneBeforeExit", kName}});
}

// ------------------------------------------------------------------ switches and rows

void PopGameSettings::updateSoundButton() {
  ingame::show_state(root(), "btnSound", ingame::is_on("Settings.Sound"));
}

// Starts or stops the music as well as drawing the switch, so changeMusic needs nothing more than
// this call, and opening the page brings the music in line with the setting.
void PopGameSettings::updateMusicButton() {
  const bool on = ingame::is_on("Settings.Music");
  ingame::show_state(root(), "btnMusic", on);
  if (on)
    tiltmoss::mgr_audio::playMusic("game");
  else
    tiltmoss::mgr_audio::stopMusic();
}

void PopGameSettings::changeSound() {
  // toggle returns the new state, so the event tracked is the one for the state just chosen.
  ingame::toggle("Settings.Sound") ? gta::trackevent_set_sound_on() : gta::trackevent_set_sound_off();
  updateSoundButton();
}

void PopGameSettings::changeMusic() {
  ingame::toggle("Settings.Music") ? gta::trackevent_set_music_on() : gta::trackevent_set_music_off();
  updateMusicButton();
}

// A row's position is that of its plate; a row without a plate counts as 0.
double PopGameSettings::row_y(const std::string& key) const {
  auto n = node("spr_row_" + key);
  return n ? n->y() : 0;
}

// Shifts all parts by the same distance, so each keeps its offset from the plate. With the plate
// at 300 and the label at 290, moving the row to 200 gives a shift of -100 and puts the label at
// 190. Absent parts are skipped.
void PopGameSettings::move_row(const std::string& key, double y) {
  const double dy = y - row_y(key);
  for (const char* part : kRowParts) {
    // The control group's id has a suffix: for "rate" the parts are spr_row_rate, lbl_rate and
    // grp_rate_go.
    const std::string id = std::string(part) + key + (std::string(part) == "grp_" ? "_go" : "");
    if (auto n = node(id)) n->set_y(n->y() + dy);
  }
}

void PopGameSettings::set_labels() {
  if (!compacted_list()) return;
  if (auto version = node("lbl_version")) version->set_y(version->y() - kVersionLift);
  for (const char* id : {"lbl_gamecenter", "btn_gamecenter", "spr_row_gamecenter"})
    if (auto n = node(id)) n->set_isVisible(false);
  // All three places are read before any row moves, because each move changes what row_y returns.
  // With rows at 100, 200 and 300, contactus goes to 100, redeem to 200 and rate to 300. Reading
  // contactus after its move would give 100 and put redeem on top of it.
  const double above = row_y("gamecenter"), contact = row_y("contactus"), redeem = row_y("redeem");
  move_row("contactus", above);
  move_row("redeem", contact);
  move_row("rate", redeem);
}

// Covers the page with an almost invisible black rectangle whose listeners return true, so touches
// and taps end there and do not reach the buttons. It is made once and reused; it is brought to
// the front on each showing.
void PopGameSettings::show_mask() {
  if (!bgRect) {
    const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
    // Two units larger than the content and centred, so it reaches one unit past each edge.
    bgRect = engine::Rect::create(W + 2, H + 2);
    bgRect->set_x(W / 2);
    bgRect->set_y(H / 2);
    bgRect->setFillColor({0, 0, 0, 1});
    bgRect->set_alpha(0.01);
    bgRect->add_touch_listener([](const engine::TouchEvent&) { return true; });
    bgRect->add_tap_listener([](const engine::TapEvent&) { return true; });
    view->insert(bgRect);
  }
  bgRect->toFront();
  bgRect->set_isVisible(true);
}

void PopGameSettings::hide_mask() {
  if (bgRect) bgRect->set_isVisible(false);
}

// ------------------------------------------------------------------ input

void PopGameSettings::on_click(const std::string& id, const tui::TuiEvent&) {
  auto click = [] { tiltmoss::mgr_audio::playSound("click"); };
  if (id == "btn_howtoplay") {
    b_click_disable = true;
    click();
    click_howtoplay_button();
  } else if (id == "btn_home") {
    b_click_disable = true;
    click();
    click_home_button();
  } else if (id == "btn_gamecenter") {
    click();
    if (!tiltmoss::mgr_gamenetworks::showBoard())
      engine::native::showAlert(
          "Connect error", "Game center is unable to connect now. Please try again later.", {"OK"}, nullptr);
  } else if (id == "btnSoundOn" || id == "btnSoundOff") {
    changeSound();
    click();
  } else if (id == "btnMusicOn" || id == "btnMusicOff") {
    click();
    changeMusic();
  } else if (id == "btn_rate") {
    click();
    json record = tiltmoss::get_rate_data();
    // Without a rating record nothing is opened; the click sound has already played.
    if (!record.is_object()) return;
    record["aid"] = tiltmoss::get_app_info("aid");
    // The timer holds its own copy of the record, so it does not depend on this popup still
    // existing when it fires.
    engine::Runtime::current().perform_with_delay(
        400, [record](const engine::TimerEvent&) { tiltmoss::open_ad_url(record); });
  } else if (id == "btn_contactus") {
    click();
    tiltmoss::show_webview("support", nullptr);
  } else if (id == "btn_redeem") {
    click();
    show_mask();
    // Held through bind: a report that comes after this page has gone does nothing here.
    auto lift = bind([weak = std::weak_ptr<Popup>(self())](const json&) {
      if (auto p = std::static_pointer_cast<PopGameSettings>(weak.lock())) p->hide_mask();
    });
    // The mask comes down whether the report says true or false, since the callback does not look
    // at the value.
    tiltmoss::show_webview("redeem", [lift](bool ok) { lift(ok); });
  }
}

void PopGameSettings::click_howtoplay_button() {
  // The slide may run only after the banner has gone, so the popup is held weakly and looked up
  // again then. With no banner node it runs at once.
  std::weak_ptr<Popup> weak = self();
  auto go = [weak] {
    auto p = weak.lock();
    if (!p) return;
    slide_to_other(scene_named(p->curr_scenename), p);
    // The view is hidden only after slide_to_other has been given the popup.
    p->view->set_isVisible(false);
    p->close();
    p->gotoSceneBeforeExit = "pop_howtoplay";
  };
  if (auto banner = node("grp_banner"))
    mod_game_utils::hide_scene_banner(mod_game_utils::BannerOptions{banner, 500, go});
  else
    go();
}

json PopGameSettings::slide_hide_options() const {
  return {{"effect", "slideLeft"}, {"time", params_time}, {"transition", "outQuad"}};
}

void PopGameSettings::click_home_button() {
  std::weak_ptr<Popup> weak = self();
  auto go = [weak] {
    auto p = weak.lock();
    if (!p) return;
    // The scene beneath comes back in while this page slides out to the left.
    slide_from_other(scene_named(p->curr_scenename));
    p->slide_to_left({.time = p->params_time, .scenename = p->curr_scenename});
  };
  if (auto banner = node("grp_banner"))
    mod_game_utils::hide_scene_banner(mod_game_utils::BannerOptions{banner, 500, go});
  else
    go();
}

}  // namespace game::screens
