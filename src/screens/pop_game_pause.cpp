#include "screens/pop_game_pause.h"

#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "engine/display.h"
#include "engine/display_group.h"
#include "engine/scene.h"
#include "game/info_game.h"
#include "game/scn_game.h"
#include "screens/ingame_util.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"

namespace game::screens {

namespace tui = tiltmoss::mgr_tui;
namespace lv = tiltmoss::mgr_level;
using engine::json;

namespace {
constexpr const char* kFrameworkEvent = "tiltmossEvent";
constexpr const char* kHowToPlay = "pop_howtoplay";
}  // namespace

void PopGamePause::register_module() {
  if (tiltmoss::mgr_popup::has_popup_module(kName)) return;
  tiltmoss::mgr_popup::register_popup(kName, [](const std::string&) -> tiltmoss::DlgScenePtr { return make(); });
}

std::shared_ptr<PopGamePause> PopGamePause::make() {
  std::shared_ptr<PopGamePause> p(new PopGamePause());
  p->insert(p->bg);
  p->insert(p->view);
  p->self_ = p;
  std::weak_ptr<PopGamePause> weak = p;
  p->handlers["on_create"] = [weak](const json&) {
    if (auto s = weak.lock()) s->on_create();
  };
  p->handlers["on_enter"] = [weak](const json&) {
    if (auto s = weak.lock()) s->b_click_disable = false;
  };
  p->handlers["on_destroy"] = [weak](const json&) {
    if (auto s = weak.lock()) s->on_destroy();
  };
  p->goBack = [weak] {
    if (auto s = weak.lock()) s->on_back_key();
  };
  return p;
}

engine::DisplayObjectPtr PopGamePause::node(const std::string& id) const {
  return layout_ ? tui::tui_all(layout_, id) : nullptr;
}

// ------------------------------------------------------------------ lifecycle

void PopGamePause::on_create() {
  b_click_disable = true;
  curr_scenename = engine::scene::getSceneName("current");
  gamelevel = lv::get_current_levelid();
  gamestage = lv::get_stageid(gamelevel).value_or(lv::get_current_stageid().value_or(1));

  auto opts = std::make_shared<tui::LoadOptions>();
  opts->protectedms = 500;
  std::weak_ptr<PopGamePause> weak = self_;
  layout_ = tui::loadtui(
      kLayout,
      [weak](const tui::TuiEvent& e) {
        auto s = weak.lock();
        return s ? s->on_tui_event(e) : true;
      },
      opts);
  if (layout_) view->insert(layout_);

  load_bg();
  set_title();
  set_show_icon();
  set_control_button();
  updateSoundButton();
  updateMusicButton();

  handlers[kFrameworkEvent] = [weak](const json& event) {
    if (auto s = weak.lock()) s->on_framework_event(event);
  };
}

void PopGamePause::on_destroy() {
  handlers.erase(kFrameworkEvent);
  if (gotoSceneBeforeExit == kHowToPlay) {
    if (tiltmoss::mgr_popup::has_popup_module(kHowToPlay)) {
      tiltmoss::mgr_popup::show(kHowToPlay, info_game::get_scene_change_options(
                                                kHowToPlay, {{"gotoSceneBeforeExit", kName}}));
    } else {
      // Without the pages the game would stay paused behind nothing: come back instead.
      tiltmoss::log::error("popup module missing:", kHowToPlay);
      tiltmoss::mgr_popup::show(kName, info_game::get_scene_change_options(
                                           kName, {{"level", lv::get_current_levelid()}}));
    }
  }
  if (layout_) tui::tui_removeSelf(layout_);
  layout_.reset();
  newBG.reset();
  spr_showicon.reset();
}

// ------------------------------------------------------------------ building

void PopGamePause::load_bg() {
  auto holder = std::dynamic_pointer_cast<engine::Group>(node("lay_stage_bg"));
  if (!holder) return;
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
  auto picture = ingame::image_if_exists("images/map/" + folder + "/stage_" + std::to_string(gamestage) + ".png",
                                             holder);
  if (!picture) return;
  picture->set_x(engine::display::contentWidth() / 2);
  picture->set_y(engine::display::contentHeight() / 2);
  spr_showicon = picture;
}

void PopGamePause::set_control_button(std::optional<double> height) {
  mod_game_utils::set_smartbanner_height(node("grp_btn"), height);
}

void PopGamePause::updateSoundButton() { ingame::show_state(layout_, "btnSound", ingame::is_on("Settings.Sound")); }

void PopGamePause::updateMusicButton() {
  const bool on = ingame::is_on("Settings.Music");
  ingame::show_state(layout_, "btnMusic", on);
  if (on) tiltmoss::mgr_audio::playMusic("game");
}

void PopGamePause::changeSound() {
  ingame::toggle("Settings.Sound");
  updateSoundButton();
}

void PopGamePause::changeMusic() {
  if (!ingame::toggle("Settings.Music")) tiltmoss::mgr_audio::stopMusic();
  updateMusicButton();
}

// ------------------------------------------------------------------ input

bool PopGamePause::on_tui_event(const tui::TuiEvent& e) {
  if (b_click_disable || e.phase != "ended") return true;
  tiltmoss::mgr_audio::playSound("click");
  const std::string id = e.target_id();
  if (id == "btn_resume") {
    click_resume_button();
  } else if (id == "btn_restart") {
    b_click_disable = true;
    roundwork::clicked_restart_button(self_.lock());
  } else if (id == "btn_map") {
    b_click_disable = true;
    click_map_button();
  } else if (id == "btnSoundOn" || id == "btnSoundOff") {
    changeSound();
  } else if (id == "btnMusicOn" || id == "btnMusicOff") {
    changeMusic();
  } else if (id == "btn_howtoplay") {
    b_click_disable = true;
    tiltmoss::mgr_popup::hide(self_.lock());
    gotoSceneBeforeExit = kHowToPlay;
  }
  return true;
}

void PopGamePause::click_resume_button() {
  b_click_disable = true;
  roundwork::clicked_resume_button(self_.lock());
}

void PopGamePause::click_map_button() {
  tiltmoss::mgr_popup::hide(self_.lock(), {{"effect", "fade"}, {"time", 300}});
  // Rainglass keeps its levels on the stage levels screen; the map game types go to the map.
  auto leave = scn_game::leave_target(info_game::game_type(), gamestage);
  if (!leave || leave->scene != "main.scn_stage_levels")
    leave = scn_game::Leave{"map.scn_map", "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", gamestage}}};
  engine::scene::gotoScene(leave->scene, info_game::get_scene_change_options(leave->options_name, leave->params));
}

void PopGamePause::on_back_key() {
  if (b_click_disable) return;
  click_resume_button();
}

void PopGamePause::on_framework_event(const json& event) {
  if (engine::field(event, "phase") != "tad" || engine::field(event, "type") != "banner_show") return;
  const double h = engine::to_number(engine::field(event, "height")).value_or(0);
  if (h != 0) set_control_button(h);
}

}  // namespace game::screens
