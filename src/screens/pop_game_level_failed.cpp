/*
 * Tells the player which level was lost and offers a retry or the stage map. Creation reads the
 * current level, derives its stage and fills the texts and picture; a button or the back key then
 * leads to roundwork or to to_map. The private guard_ is on from creation until on_enter and again
 * once a choice is made, but only on_back reads it.
 */
#include "screens/pop_game_level_failed.h"

#include <string>

#include "game/info_game.h"
#include "game/roundwork.h"
#include "screens/level_end.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace game {

namespace le = level_end;
namespace lv = tiltmoss::mgr_level;
using engine::json;

void PopGameLevelFailed::declare() {
  tiltmoss::ad_set_banner(self(), true, "game");
}

void PopGameLevelFailed::on_create(const json&) {
  guard_ = true;
  b_click_disable = false;
  load_layout("ccb/pop_game_level_failed.tui", 500, view);
  gamelevel = lv::get_current_levelid();
  // A level without a stage gives 0, which then goes into the place text, the picture path and the
  // map call.
  gamestage = lv::get_stageid(gamelevel).value_or(0);
  auto title = node("lbl_title");
  auto sub = node("lbl_subtitle");
  le::set_text(title, tiltmoss::mgr_lang::getString("setLevelFailTitle"));
  // Stage 3 with level index 7 gives "3-7".
  const std::string place =
      std::to_string(gamestage) + "-" + std::to_string(lv::get_stage_levelid_index(gamelevel));
  le::set_text(sub, tiltmoss::mgr_lang::getString("setLevelFailSubTitle", json::array({place})));
  // Both grow from scale 0.5 to their own scale.
  for (const auto& label : {title, sub})
    if (label) le::grow(label, 0.5, label->xScale());
  le::set_show_icon(root(), "images/map/levelfailed/stage_", gamestage, false, true);
  le::set_visible(node("spr_stage_test"), false);
}

void PopGameLevelFailed::on_enter(const json&) {
  guard_ = false;
  tiltmoss::ad_screen_show(nullptr, "levelend");  // the full-screen slot takes scenes only
}

void PopGameLevelFailed::on_click(const std::string& id, const tiltmoss::mgr_tui::TuiEvent&) {
  tiltmoss::mgr_audio::playSound("click");
  if (id == "btn_restart") {
    guard_ = true;
    roundwork::clicked_restart_button(self());
  } else if (id == "btn_map") {
    guard_ = true;
    to_map();
  }
}

void PopGameLevelFailed::on_back() {
  // The shape turned its guard on before calling: the buttons keep acting.
  b_click_disable = false;
  // Back is dropped while the popup is still arriving or after a choice has been made.
  if (guard_) return;
  guard_ = true;
  to_map();
}

void PopGameLevelFailed::to_map() {
  // The fade and the popup's own closing both take 300, so the two end together.
  le::fade_scene(curr_scenename, 0.01, 300);
  close({{"time", 300}, {"effect", "fade"}});
  le::goto_map(gamestage);
}

}  // namespace game
