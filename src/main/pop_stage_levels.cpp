/*
 * Fills one grid with a stage's levels and turns a click into either a close or the start of a
 * level. Creation reads the parameters, loads the layout and then fills the items, in that order,
 * because the filling looks its nodes up in the layout. Each item's button carries its level id in
 * its fields, and the click handler reads it back from there. Clicks are enabled on entering and
 * disabled again by both ways out.
 */
#include "main/pop_stage_levels.h"

#include "game/mod_game_utils.h"
#include "game/roundwork.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_audio.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace game::pop_stage_levels {

namespace tui = tiltmoss::mgr_tui;
namespace lv = tiltmoss::mgr_level;
using engine::json;

namespace {

void show(const engine::DisplayObjectPtr& obj, bool visible) {
  if (obj) obj->set_isVisible(visible);
}

int children_count(const engine::DisplayObjectPtr& obj) {
  // Null or a non-group counts as 0, so the loops that start at 1 simply do not run.
  if (!obj || !obj->isGroup()) return 0;
  return std::static_pointer_cast<engine::Group>(obj)->numChildren();
}

}  // namespace

void PopStageLevels::declare() {
  tiltmoss::ad_set_morecorner(self(), true, "home");
}

void PopStageLevels::on_create(const json& event) {
  const json& params = engine::field(event, "params");
  // Missing or unreadable parameters fall back to stage 1 and to slides of 500 ms.
  gamestage = engine::to_int<int>(engine::field(params, "gamestage")).value_or(1);
  params_timeopen = engine::to_number(engine::field(params, "timeopen")).value_or(500);
  params_timeclose = engine::to_number(engine::field(params, "timeclose")).value_or(500);
  params_from = engine::field(params, "from");
  if (!load_layout(kLayout, 500, view)) return;
  show(node("bg"), false);
  load_stage_levels(gamestage);
  set_title();
  mod_game_utils::set_smarty_640_768(node("spr_banner_foot_640"), node("spr_banner_foot"));
}

void PopStageLevels::on_will_enter(const json&) {
  auto callopen = handed_over().call("callopen");
  slide_from_right({params_timeopen, curr_scenename, [callopen] {
                      if (callopen) callopen(nullptr);
                    }});
}

void PopStageLevels::on_enter(const json&) {
  b_click_disable = false;
}

void PopStageLevels::set_title() {
  if (node("lbl_poptitle")) Popup::set_title("lbl_poptitle", lv::get_stage_name(gamestage));
}

// k numbers the filled items across rows: with four items in each row, row 2, item 3 is k = 7 and
// takes ids[6]. Items beyond the last level are not touched.
void PopStageLevels::load_stage_levels(int stage) {
  auto info = lv::get_stage_info(stage);
  const int n = info ? info->levelcount : 0;
  const auto& ids = lv::get_stage_levelids(stage);
  const int cur = lv::get_stage_current_levelid(stage).value_or(0);
  auto grid = node("grp_item");
  int k = 0;
  for (int r = 1; r <= children_count(grid) && k < n; ++r) {
    auto row = tui::tui_all(grid, "grp_item" + std::to_string(r));
    // Bounded by both the level count and the id list, so ids[k - 1] stays in range when the two
    // differ.
    for (int c = 1; c <= children_count(row) && k < n && k < static_cast<int>(ids.size()); ++c) {
      auto item = tui::tui_all(row, "item" + std::to_string(c));
      if (!item) continue;
      // Counted only once the item is found, so a gap in the layout skips no level.
      ++k;
      const int level = ids[k - 1];
      for (const char* id : {"lbl_locked_level", "lbl_unlock_level"})
        tui::set_child_text(item, id, std::to_string(k));
      auto button = tui::tui_all(item, "btn_unlock");
      if (lv::get_level_locked(level)) {
        // The lock mark and the locked number keep their laid-out look.
        show(tui::tui_all(item, "spr_level_selected"), false);
        show(tui::tui_all(item, "lbl_unlock_level"), false);
        show(button, false);
      } else {
        show(tui::tui_all(item, "lbl_locked_level"), false);
        show(tui::tui_all(item, "spr_locked"), false);
        show(tui::tui_all(item, "spr_level_selected"), level == cur);
      }
      if (button) button->fields["levelid"] = level;
    }
  }
}

void PopStageLevels::on_click(const std::string& id, const tui::TuiEvent& event) {
  tiltmoss::mgr_audio::playSound("click");  // for every release
  if (id == "btn_close") {
    click_close_button();
  } else if (id == "btn_unlock" && event.target) {
    auto level = engine::to_int<int>(engine::field(event.target->fields, "levelid"));
    // Without a level id nothing happens, and clicks stay enabled.
    if (!level) return;
    b_click_disable = true;
    // Stored before leaving, because slide_to_left gives the game scene no level.
    lv::set_current_levelid(*level);
    slide_to_left({params_timeclose, curr_scenename});
  }
}

void PopStageLevels::click_close_button() {
  b_click_disable = true;
  slide_back_from_left({params_timeclose, curr_scenename});
}

void PopStageLevels::slide_to_left(const screens::SlideArgs& args) {
  // The scene below receives the view before close() is called on the popup.
  screens::slide_to_other(screens::scene_named(args.scenename), view);
  close();
  screens::goto_scene(roundwork::game_path() + ".scn_game", "scn_game");
}

}  // namespace game::pop_stage_levels
