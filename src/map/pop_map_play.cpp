/*
 * Presents a level before play and, on Play or Cancel, moves on to the game or the map.
 * on_will_enter settles the level first; the setters then fill the layout from gamelevel,
 * gamestage and gamestar. Both buttons branch on over_map(), which tests the scene name saved in
 * on_will_enter: over the map Play changes scene and Cancel only closes, elsewhere Play loads the
 * level in place and Cancel goes to the map.
 */
#include "map/pop_map_play.h"

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "map/scn_map.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_res.h"

namespace game::map {

using engine::json;
namespace lv = tiltmoss::mgr_level;

namespace {
constexpr double kPromotionDelayMs = 500;
}

void PopMapPlay::declare() {
  tiltmoss::ad_set_banner(self(), true, "map");
}

void PopMapPlay::on_create(const json&) {
  load_layout(kStartPopupLayout, 500, view);
}

void PopMapPlay::on_will_enter(const json& event) {
  b_click_disable = true;
  curr_scenename = engine::scene::getSceneName("current");
  const json& params = engine::field(event, "params");
  const auto level = engine::to_int<int>(engine::field(params, "level"));
  gamelevel = level ? *level : lv::get_current_levelid();
  gamestage = lv::get_stageid(gamelevel).value_or(0);
  gamestar = lv::get_level_star_count(gamelevel);
  // play() reads the current level back to decide on the promotion, so it has to be this one by
  // then.
  lv::set_current_levelid(gamelevel);
  set_title();
  set_levelsteps();
  set_show_icon();
  set_gamestar(gamestar);
}

void PopMapPlay::on_enter(const json&) {
  b_click_disable = false;
}

void PopMapPlay::on_destroy(const json&) {
  remove_layout();
}

void PopMapPlay::set_title() {
  Popup::set_title("lbl_title", lv::get_level_name(gamelevel));
  // The title grows from half its scale about its own corner; moving it by the quarter of its
  // box that the scale takes off, back in step with the growth, keeps its centre still.
  auto label = node("lbl_title");
  tiltmoss::mgr_tui::Node* n = tiltmoss::mgr_tui::node(label);
  if (!label || !n || !n->tui_content_width || !n->tui_content_height) return;
  // The resting place is read before the shift because it is the tween's target: a box 200 wide
  // starts 50 to the right of it.
  const double x = label->x(), y = label->y();
  label->set_x(x + *n->tui_content_width / 4);
  label->set_y(y + *n->tui_content_height / 4);
  engine::TweenParams p{.time = 1000};
  p.set("x", x).set("y", y);
  engine::transition::to(label, p);
}

void PopMapPlay::set_levelsteps() {
  auto label = node("lbl_text");
  const int n = info_game::get_level_steps();
  // A count below 1 leaves the layout's own text in place.
  if (!label || n < 1) return;
  tiltmoss::mgr_tui::Node* nd = tiltmoss::mgr_tui::node(label);
  if (nd && nd->setText)
    nd->setText(
        tiltmoss::mgr_lang::getString(n == 1 ? "setLeveplayTextLv1" : "setLeveplayText", json::array({n})));
}

void PopMapPlay::set_show_icon() {
  auto holder = std::dynamic_pointer_cast<engine::Group>(node("grp_showicon"));
  if (!holder) return;
  const std::string file = kPlayPicture + std::to_string(gamestage) + ".png";
  if (!tiltmoss::mod_utils::file_exists(tiltmoss::mgr_res::getFileName(file), engine::Folder::Resource))
    return;
  auto picture = tiltmoss::mgr_res::newImage(file, holder);
  if (!picture) return;
  picture->set_x(engine::display::contentWidth() / 2);
  picture->set_y(engine::display::contentHeight() / 2);
  // The placeholder goes only once a picture exists; each early return above leaves it showing.
  if (auto test = node("spr_stage_test")) test->set_isVisible(false);
}

bool PopMapPlay::over_map() const {
  return curr_scenename == kMapScene;
}

void PopMapPlay::on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) {
  const bool cancels = id == "btn_cancel" || id == "btn_close";
  if (!cancels && id != "btn_play") return;
  // Stays set on both paths; the next on_enter clears it.
  b_click_disable = true;
  tiltmoss::mgr_audio::playSound("click");
  if (cancels)
    cancel();
  else
    play();
}

void PopMapPlay::cancel() {
  if (!over_map()) {
    close({{"effect", "fade"}, {"time", 300}});
    fade_view(scene_below(), 300);
    // bPopup makes the map open its level panel on entry, and bNoDelay makes the first scroll and
    // that panel appear without animation.
    screens::goto_scene(kMapScene, "scn_map__1",
                        {{"bPopup", true}, {"bNoDelay", true}, {"stage", gamestage}});
    return;
  }
  close({{"effect", "fade"}, {"time", 0}});
}

void PopMapPlay::play() {
  if (lv::get_current_levelid() != 1) {
    // The callback asks for the current scene when it fires, half a second later, when the scene
    // change below may already have replaced the map.
    engine::timer::performWithDelay(kPromotionDelayMs, [](const engine::TimerEvent&) {
      tiltmoss::mod_utils::scall(
          [] { tiltmoss::ad_screen_show(engine::scene::manager().currentScene(), "levelgo"); });
    });
  }
  if (over_map()) {
    close({{"effect", "fade"}, {"time", 200}});
    fade_view(scene_below(), 100);
    const std::string game = roundwork::game_path() + ".scn_game";
    // A Cancel over the game scene fades that scene's view to 0.01; without this it could come
    // back almost transparent.
    restore_view(screens::scene_named(game));
    screens::goto_scene(game, "scn_game");
    return;
  }
  roundwork::load_level();
  close({{"effect", "fade"}, {"time", 200}});
}

}  // namespace game::map
