// The stage levels popup over the menu through the real start-up of rainglass: the scene below
// slides out and the hand-over's refresh runs, the grid's looks, a level tap leaving for the
// game at once, and the close button and back key sliding the scene back.
#include "main/pop_stage_levels.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "game/info_game.h"
#include "screens/shape.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/handover.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace lv = tiltmoss::mgr_level;
namespace tui = tiltmoss::mgr_tui;
namespace pop = game::pop_stage_levels;
using engine::json;

// The menu of a running rainglass, with what the tests watch: requested scene changes in asked and
// callopen runs in refreshed. Both are filled later, by callbacks that write into this object, so
// it has to live as long as the popup does.
struct OverMenu {
  OverMenu() : h(options()) {
    h.frames(2);
    // The tour counts as done and the menu is entered by hand, since a first run would open on the
    // tour level instead.
    tiltmoss::set_app_value("_tour_finish", 1);
    engine::scene::gotoScene("scn_mainmenu");
    h.advance_ms(1300);
    menu = engine::scene::manager().currentScene();
    // Recording starts last, so the change to the menu itself stays out of asked and a test can
    // compare the whole list.
    harness::record_scene_changes(h, asked);
  }
  static harness::Options options() {
    harness::Options o;
    o.app = "rainglass";
    o.start_game = true;
    return o;
  }
  // Waits 600 ms, twice the 300 ms opening time, so the slide and callopen are over on return.
  // Gives null when no such popup is up, which is why callers assert the result first.
  std::shared_ptr<pop::PopStageLevels> open(int stage) {
    tiltmoss::Handover handover;
    handover.set_call("callopen", [this](const json&) { ++refreshed; });
    tiltmoss::mgr_popup::show(
        pop::kName,
        game::info_game::get_scene_change_options(
            pop::kName, {{"gamestage", stage}, {"timeopen", 300}, {"timeclose", 300}, {"from", "test"}}),
        handover);
    h.advance_ms(600);
    return std::dynamic_pointer_cast<pop::PopStageLevels>(tiltmoss::mgr_popup::getScene(pop::kName));
  }
  // Rows and columns count from 1, three items to a row: (2, 1) is found as grp_item2, then item1,
  // and stands for level (2 - 1) * 3 + 1 = 4.
  engine::DisplayObjectPtr part(const std::shared_ptr<pop::PopStageLevels>& p, int row, int col,
                                const char* id) {
    auto r = tui::tui_all(p->node("grp_item"), "grp_item" + std::to_string(row));
    return tui::tui_all(tui::tui_all(r, "item" + std::to_string(col)), id);
  }
  std::string text(const engine::DisplayObjectPtr& label) {
    auto* n = tui::node(label);
    return n && n->getText ? n->getText() : "";
  }
  harness::Harness h;
  engine::ScenePtr menu;
  std::vector<std::string> asked;
  int refreshed = 0;
};

TEST(StageLevelsPopup, TheSceneBelowSlidesOutAndTheGridShowsTheStage) {
  OverMenu m;
  lv::set_level_unlock(2);
  lv::set_level_unlock(3);
  // Level 2 is unlocked and current, level 3 unlocked only, so the selected mark is told apart
  // from the unlocked look.
  lv::set_current_levelid(2);
  auto p = m.open(1);
  ASSERT_TRUE(p);
  EXPECT_FALSE(m.menu->view()->isVisible());
  EXPECT_DOUBLE_EQ(m.menu->view()->x(), 0) << "hidden and put back at its x";
  EXPECT_EQ(m.refreshed, 1);
  EXPECT_EQ(m.text(p->node("lbl_poptitle")), lv::get_stage_name(1));
  // Row-major: item (2, 1) is level 4.
  EXPECT_EQ(m.text(m.part(p, 2, 1, "lbl_locked_level")), "4");
  EXPECT_TRUE(m.part(p, 2, 1, "spr_locked")->isVisible());
  EXPECT_FALSE(m.part(p, 2, 1, "btn_unlock")->isVisible());
  EXPECT_TRUE(m.part(p, 1, 2, "btn_unlock")->isVisible());
  EXPECT_FALSE(m.part(p, 1, 2, "spr_locked")->isVisible());
  EXPECT_TRUE(m.part(p, 1, 2, "spr_level_selected")->isVisible()) << "the current level";
  EXPECT_FALSE(m.part(p, 1, 3, "spr_level_selected")->isVisible());
  // Twelve items for ten levels: the last two keep their laid-out look.
  EXPECT_EQ(m.text(m.part(p, 4, 2, "lbl_unlock_level")), "");
  // Item (4, 2) is number (4 - 1) * 3 + 2 = 11, past the ten levels, so no number is written and
  // the lock stays.
  EXPECT_TRUE(m.part(p, 4, 2, "spr_locked")->isVisible());
}

TEST(StageLevelsPopup, ALevelTapLeavesForTheGameAtOnce) {
  OverMenu m;
  lv::set_level_unlock(3);
  auto p = m.open(1);
  ASSERT_TRUE(p);
  m.h.advance_ms(600);
  ASSERT_TRUE(harness::tap_object(m.h.rt(), *m.part(p, 1, 3, "btn_unlock")));
  // Two frames are far less than the 300 ms closing time: the level is set and the game asked for
  // without waiting for the popup to slide away.
  m.h.frames(2);
  EXPECT_EQ(lv::get_current_levelid(), 3);
  EXPECT_EQ(m.asked, std::vector<std::string>{"game.scn_game"});
  m.h.advance_ms(1000);
  EXPECT_FALSE(tiltmoss::mgr_popup::getScene(pop::kName));
}

TEST(StageLevelsPopup, CloseAndBackKeySlideTheSceneBackAndFreeItsInput) {
  for (bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "back key" : "close button");
    // A fresh start for each way of closing, so the second pass inherits neither scene state nor
    // recorded changes.
    OverMenu m;
    auto p = m.open(2);
    ASSERT_TRUE(p);
    // The menu's input is blocked by hand, so the check after closing proves that the close itself
    // frees it.
    game::screens::set_click_disable(m.menu, true);
    m.h.advance_ms(600);
    if (by_key)
      m.h.back_key();
    else
      harness::tap_object(m.h.rt(), *p->node("btn_close"));
    // One frame in, the menu already shows while it slides; the 700 ms that follow cover the 300
    // ms close.
    m.h.frames(1);
    EXPECT_TRUE(m.menu->view()->isVisible());
    m.h.advance_ms(700);
    EXPECT_FALSE(tiltmoss::mgr_popup::getScene(pop::kName));
    EXPECT_DOUBLE_EQ(m.menu->view()->x(), 0);
    EXPECT_FALSE(game::screens::click_disable(m.menu));
    EXPECT_TRUE(m.asked.empty());
  }
}

}  // namespace

namespace {

TEST(StageLevelsPopup, Screenshot) {
  OverMenu m;
  lv::set_level_unlock(2);
  lv::set_current_levelid(2);
  ASSERT_TRUE(m.open(1));
  m.h.advance_ms(1200);
  ASSERT_TRUE(harness::keep_screenshot(m.h.rt(), "stage_levels_popup.png"));
}

}  // namespace
