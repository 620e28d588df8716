/*
 * Holds a paused level and sends the player on from it: back into play, to a restart, to the map
 * or stage levels, or to the how-to-play pages. Creation settles the level and stage first,
 * because the title, background and picture are all built from them. Taps go through on_click,
 * where the choices that leave the popup set b_click_disable before acting, while the sound and
 * music switches leave it alone. A banner report can lay out the control buttons again while the
 * popup listens to the framework.
 */
#include "screens/pop_game_pause.h"

#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/scene.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "game/scn_game.h"
#include "screens/ingame_util.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace game::screens {

namespace tui = tiltmoss::mgr_tui;
namespace lv = tiltmoss::mgr_level;
using engine::json;

namespace {
constexpr const char* kHowToPlay = "pop_howtoplay";
}  // namespace

void PopGamePause::declare() {
  tiltmoss::ad_set_banner(self(), true, "game");
}

// ------------------------------------------------------------------ lifecycle

void PopGamePause::on_create(const json&) {
  gamelevel = lv::get_current_levelid();
  // The stage comes from the level, else from the current stage, else it is 1, so the picture
  // paths built from it have a number.
  gamestage = lv::get_stageid(gamelevel).value_or(lv::get_current_stageid().value_or(1));
  load_layout(kLayout, 500, view);
  load_bg();
  set_title();
  set_show_icon();
  set_control_button();
  updateSoundButton();
  updateMusicButton();
  listen_framework(true);
}

void PopGamePause::on_enter(const json&) {
  // Taps count from here on, until a choice that leaves the popup turns them off again.
  b_click_disable = false;
}

void PopGamePause::on_destroy(const json&) {
  newBG.reset();
  spr_showicon.reset();
}

// Handles the name on_click puts in gotoSceneBeforeExit. The pages receive this popup's name in
// turn; outside sagelight PopHowToPlay keeps it as its own follow-up, so closing the pages leads
// back to the pause.
void PopGamePause::open_follow_up(const std::string& name) {
  if (name != kHowToPlay) return;
  if (tiltmoss::mgr_popup::has_popup_module(kHowToPlay)) {
    show_popup(kHowToPlay, kHowToPlay, {{"gotoSceneBeforeExit", kName}});
  } else {
    // Without the pages the game would stay paused behind nothing: come back instead.
    tiltmoss::log::error("popup module missing:", kHowToPlay);
    show_popup(kName, kName, {{"level", lv::get_current_levelid()}});
  }
}

// ------------------------------------------------------------------ building

void PopGamePause::load_bg() {
  auto holder = std::dynamic_pointer_cast<engine::Group>(node("lay_stage_bg"));
  if (!holder) return;
  // The layout's "bg" only marks a position: its x and y are kept and it is removed. On a second
  // call it is gone, so bgx and bgy still hold the first values, and the earlier picture is
  // removed before the new one is made.
  if (auto placeholder = tui::tui_all(holder, "bg")) {
    bgx = placeholder->x();
    bgy = placeholder->y();
    placeholder->removeSelf();
  }
  if (newBG) newBG->removeSelf();
  newBG = ingame::image_if_exists("images/stages/" + std::to_string(gamestage) + ".jpg", holder);
  if (!newBG) return;
  newBG->set_x(bgx);
  newBG->set_y(bgy);
  // Sent to the back of the holder, so the holder's other children stay in front of the picture.
  newBG->toBack();
}

void PopGamePause::set_title() {
  if (tui::Node* n = tui::node(node("lbl_level")); n && n->setText) n->setText(lv::get_level_name(gamelevel));
}

void PopGamePause::set_show_icon() {
  if (auto test = node("spr_stage_test")) test->set_isVisible(false);
  auto holder = std::dynamic_pointer_cast<engine::Group>(node("grp_showicon"));
  if (!holder) return;
  const std::string folder = lv::get_level_clear(gamelevel) ? "levelclear" : "play";
  // A cleared level of stage 4 uses images/map/levelclear/stage_4.png, an uncleared one
  // images/map/play/stage_4.png. With no such file the popup simply has no picture.
  auto picture = ingame::image_if_exists(
      "images/map/" + folder + "/stage_" + std::to_string(gamestage) + ".png", holder);
  if (!picture) return;
  picture->set_x(engine::display::contentWidth() / 2);
  picture->set_y(engine::display::contentHeight() / 2);
  // The picture fills the stage window (the background holder's box) under its frame.
  auto window = node("lay_stage_bg");
  // The size test keeps the divisions below from dividing by zero. Each axis is scaled by itself:
  // a 300 by 400 picture in a 600 by 600 window gets scales 2 and 1.5.
  if (window && picture->width() > 0 && picture->height() > 0) {
    picture->set_xScale(window->width() / picture->width());
    picture->set_yScale(window->height() / picture->height());
  }
  spr_showicon = picture;
}

void PopGamePause::updateSoundButton() {
  ingame::show_state(root(), "btnSound", ingame::is_on("Settings.Sound"));
}

// Only starts music, never stops it; changeMusic does the stopping. As on_create calls this too,
// opening the popup asks for the game music whenever the setting is on.
void PopGamePause::updateMusicButton() {
  const bool on = ingame::is_on("Settings.Music");
  ingame::show_state(root(), "btnMusic", on);
  if (on) tiltmoss::mgr_audio::playMusic("game");
}

void PopGamePause::changeSound() {
  ingame::toggle("Settings.Sound");
  updateSoundButton();
}

void PopGamePause::changeMusic() {
  // toggle returns the new state, so false means the music has just been switched off.
  if (!ingame::toggle("Settings.Music")) tiltmoss::mgr_audio::stopMusic();
  updateMusicButton();
}

// ------------------------------------------------------------------ input

void PopGamePause::on_click(const std::string& id, const tui::TuiEvent&) {
  tiltmoss::mgr_audio::playSound("click");
  if (id == "btn_resume") {
    click_resume_button();
  } else if (id == "btn_restart") {
    b_click_disable = true;
    roundwork::clicked_restart_button(self());
  } else if (id == "btn_map") {
    b_click_disable = true;
    click_map_button();
  } else if (id == "btnSoundOn" || id == "btnSoundOff") {
    changeSound();
  } else if (id == "btnMusicOn" || id == "btnMusicOff") {
    changeMusic();
  } else if (id == "btn_howtoplay") {
    b_click_disable = true;
    close();
    // The pages are not shown from here: the name is left for open_follow_up, which also deals
    // with the case where their module is absent.
    gotoSceneBeforeExit = kHowToPlay;
  }
}

void PopGamePause::click_resume_button() {
  b_click_disable = true;
  roundwork::clicked_resume_button(self());
}

void PopGamePause::click_map_button() {
  close({{"effect", "fade"}, {"time", 300}});
  // Rainglass keeps its levels on the stage levels screen; the map game types go to the map.
  auto leave = scn_game::leave_target(info_game::game_type(), gamestage);
  // Any target other than the stage levels screen, or none at all, is replaced by the map, opened
  // at this popup's stage.
  if (!leave || leave->scene != "main.scn_stage_levels")
    leave = scn_game::Leave{
        "map.scn_map", "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", gamestage}}};
  goto_scene(leave->scene, leave->options_name, leave->params);
}

void PopGamePause::tiltmossEvent(const json& event) {
  if (engine::field(event, "phase") != "tad" || engine::field(event, "type") != "banner_show") return;
  // A height that is absent or not a number reads as 0 and leaves the buttons where they are.
  const double h = engine::to_number(engine::field(event, "height")).value_or(0);
  if (h != 0) set_control_button(h);
}

}  // namespace game::screens
