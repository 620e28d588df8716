// The pack list in rainglass's main menu through the real start-up, with injected touches:
// the cells and their counts, the locked and unlocked groups and the empty locked group, the
// hidden promotion group, the 5 px rule, opening and unlocking stages, "stage_begin" once, the
// tour's first stage, scrolling to a stage, the promotion bar, the refresh handed on, and the
// rating prompt that the opened stage's pages may bring up.
#include "screens/pack_list.h"

#include <gtest/gtest.h>

#include "engine/alert.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/touch.h"
#include "game/info_game.h"
#include "main/scn_stage_levels.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace {

namespace pl = game::pack_list;
namespace lv = tiltmoss::mgr_level;
namespace tui = tiltmoss::mgr_tui;
using engine::json;

TEST(PackListRules, ScrollTargetIsClampedAndTimedByDistance) {
  struct Case {
    const char* what;
    double cell_y, current, want_y, want_ms;
  };
  // Cells of 150 in a list 676 high over content 2000 high, on a screen 1136 high.
  const Case cases[] = {
      {"the first stage never scrolls above the top", 0, -300, 0, 500.0 * 300 / 1136},
      {"a middle stage is centred", 600, 0, -(600 + 150) + 338, 500.0 * 412 / 1136},
      {"a far stage stops at the lowest target", 1800, 0, -1000 + 150, 500.0 * 850 / 1136},
      {"a screen height or more takes 500 ms", 1800, 400, -850, 500},
      {"already there takes no time", 600, -412, -412, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = pl::scroll_target(c.cell_y, 150, 676, 2000, c.current, 1136);
    EXPECT_DOUBLE_EQ(t.y, c.want_y);
    EXPECT_DOUBLE_EQ(t.time_ms, c.want_ms);
  }
}

struct Menu {
  explicit Menu(bool tour_finished = true, const char* profile = "android") : h(options(profile)) {
    h.frames(2);
    if (tour_finished) tiltmoss::set_app_value("_tour_finish", 1);
    harness::record_scene_changes(h, asked);
  }
  static harness::Options options(const char* profile) {
    harness::Options o;
    o.app = "rainglass";
    o.profile = profile;
    o.start_game = true;
    return o;
  }
  pl::PackListPtr enter(const json& options = json()) {
    engine::scene::gotoScene("scn_mainmenu", options);
    h.advance_ms(1300);
    asked.clear();
    list = pl::attached(engine::scene::manager().currentScene());
    return list;
  }
  engine::DisplayObjectPtr cell(int stage) { return list->find_cell(stage); }
  std::string text(const engine::DisplayObjectPtr& root, const char* id) {
    auto* n = tui::node(tui::tui_all(root, id));
    return n && n->getText ? n->getText() : "";
  }
  bool in_group(int stage, const char* group) {
    return list->list_get_cell(list->group(group), stage) != nullptr;
  }
  // A press on the cell's picture, moved by (dx, dy), then released.
  void press(int stage, double dx = 0, double dy = 0) {
    h.advance_ms(600);
    auto b = tui::tui_all(cell(stage), "btn_stage")->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    auto& t = h.rt().service<engine::Touch>();
    t.inject("began", x, y);
    h.frames(1);
    if (dx != 0 || dy != 0) {
      t.inject("moved", x + dx, y + dy);
      h.frames(1);
    }
    t.inject("ended", x + dx, y + dy);
    h.frames(1);
  }

  harness::Harness h;
  std::vector<std::string> asked;
  pl::PackListPtr list;
};

TEST(PackList, CellsShowTheirStageAndStandInTheirGroups) {
  Menu m;
  const auto& ids = lv::get_stage_levelids(1);
  for (int k = 0; k < 3; ++k) lv::set_level_clear(ids[k], 1);
  ASSERT_TRUE(m.enter());
  ASSERT_TRUE(m.cell(1));
  EXPECT_EQ(m.text(m.cell(1), "lbl_stage_title"), lv::get_stage_name(1));
  EXPECT_EQ(m.text(m.cell(1), "lbl_stage_count"), "10 Puzzles");
  EXPECT_EQ(m.text(m.cell(1), "lbl_stage_clear"), "3 Completed");
  EXPECT_EQ(m.text(m.cell(1), "lbl_stage_info"), "3 words");
  EXPECT_TRUE(m.in_group(1, "grp_unlock"));
  EXPECT_TRUE(tui::tui_all(m.cell(1), "btn_play")->isVisible());
  EXPECT_FALSE(tui::tui_all(m.cell(1), "btn_buy")->isVisible());
  for (int s = 2; s <= 10; ++s) {
    ASSERT_TRUE(m.in_group(s, "grp_locked")) << s;
    EXPECT_TRUE(tui::tui_all(m.cell(s), "btn_buy")->isVisible());
    EXPECT_FALSE(tui::tui_all(m.cell(s), "btn_play")->isVisible());
    EXPECT_DOUBLE_EQ(m.cell(s)->y(), (s - 2) * 151.0);
  }
  EXPECT_FALSE(m.list->list_get_cell(m.list->group("grp_locked"), 0));
  EXPECT_FALSE(tui::tui_all(m.list->group("grp_locked"), "itm_stage_none"));
  // No embedded promotion in this build: the group, its card and caption are hidden and the
  // group below the list follows the locked group.
  auto more = m.list->group("grp_moregame");
  ASSERT_TRUE(more);
  EXPECT_FALSE(more->isVisible());
  EXPECT_FALSE(m.list->node("lbl_moregame_title")->isVisible());
  auto locked = m.list->group("grp_locked");
  EXPECT_DOUBLE_EQ(m.list->node("grp_buttom")->y(), locked->y() + 9 * 151.0 - 1 + 115 * 1.3);
  EXPECT_DOUBLE_EQ(locked->y(), m.list->group("grp_unlock")->y() + 150 + 115);
}

TEST(PackList, EveryStageOpenLeavesTheSingleNoneCellInTheLockedGroup) {
  Menu m;
  for (int s : lv::get_stage_ids()) lv::set_stage_unlock(s);
  ASSERT_TRUE(m.enter());
  auto locked = m.list->group("grp_locked");
  ASSERT_EQ(locked->numChildren(), 1);
  auto* n = tui::node(locked->child(0));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->id, "itm_stage_none");
  EXPECT_EQ(m.list->group("grp_unlock")->numChildren(), 10);
}

TEST(PackList, TappingALockedStageUnlocksItAndOpensItsPagesThenItStandsOpen) {
  Menu m;
  ASSERT_TRUE(m.enter());
  ASSERT_TRUE(lv::get_stage_locked(4));
  const int first = lv::get_stage_levelids(4).front();
  m.press(4);
  m.h.advance_ms(1200);
  EXPECT_FALSE(lv::get_stage_locked(4));
  EXPECT_FALSE(lv::get_level_locked(first));
  ASSERT_EQ(m.asked, std::vector<std::string>{"main.scn_stage_levels"});
  EXPECT_EQ(tiltmoss::get_app_value("stage_begin_4"), 1);
  auto pages = std::dynamic_pointer_cast<game::scn_stage_levels::ScnStageLevels>(
      engine::scene::manager().currentScene());
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->gamestage, 4);
  // The refresh handed on has moved the cell already; back on the menu it stays open.
  EXPECT_TRUE(m.in_group(4, "grp_unlock"));
  EXPECT_FALSE(m.in_group(4, "grp_locked"));
  EXPECT_TRUE(m.h.back_key());
  m.h.advance_ms(1500);
  EXPECT_EQ(engine::scene::getSceneName("current"), "scn_mainmenu");
  m.list = pl::attached(engine::scene::manager().currentScene());
  EXPECT_TRUE(m.in_group(4, "grp_unlock"));
  EXPECT_TRUE(tui::tui_all(m.cell(4), "btn_play")->isVisible());
  EXPECT_FALSE(m.in_group(4, "grp_locked"));
}

TEST(PackList, StageBeginIsRecordedOnlyOnTheFirstOpening) {
  Menu m;
  ASSERT_TRUE(m.enter());
  m.press(1);
  m.h.advance_ms(1200);
  EXPECT_EQ(tiltmoss::get_app_value("stage_begin_1"), 1);
  tiltmoss::set_app_value("stage_begin_1", 7);  // a second opening must leave it alone
  ASSERT_TRUE(m.h.back_key());
  m.h.advance_ms(1500);
  m.list = pl::attached(engine::scene::manager().currentScene());
  m.asked.clear();
  m.press(1);
  m.h.advance_ms(1200);
  EXPECT_EQ(m.asked, std::vector<std::string>{"main.scn_stage_levels"});
  EXPECT_EQ(tiltmoss::get_app_value("stage_begin_1"), 7);
}

TEST(PackList, TheFirstStageBeforeTheTourIsFinishedPlaysLevelOneAtOnce) {
  Menu m(false);
  ASSERT_TRUE(m.enter());
  lv::set_current_levelid(5);
  m.press(1);
  m.h.advance_ms(1200);
  EXPECT_EQ(m.asked, std::vector<std::string>{"game.scn_game"});
  EXPECT_EQ(lv::get_current_levelid(), 1);
  EXPECT_TRUE(engine::is_absent(tiltmoss::get_app_value("stage_begin_1")));
}

TEST(PackList, APressThatMovesMoreThanFivePixelsScrollsAndOpensNothing) {
  struct Case {
    double dx, dy;
    bool opens;
  };
  for (const Case& c : {Case{0, 5, true}, Case{5, -5, true}, Case{0, 6, false}, Case{-6, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    Menu m;
    ASSERT_TRUE(m.enter());
    m.press(1, c.dx, c.dy);
    m.h.advance_ms(1200);
    EXPECT_EQ(!m.asked.empty(), c.opens);
    if (!c.opens) {
      EXPECT_DOUBLE_EQ(m.cell(1)->alpha(), 1);
      EXPECT_TRUE(engine::is_absent(tiltmoss::get_app_value("stage_begin_1")));
    }
  }
}

TEST(PackList, EnteringWithAStageScrollsTheListToIt) {
  Menu m;
  for (int s = 1; s <= 9; ++s) lv::set_stage_unlock(s);
  ASSERT_TRUE(m.enter());
  auto view = m.list->scroll_view();
  ASSERT_TRUE(view);
  engine::scene::gotoScene("main.scn_stage_levels", {{"params", {{"gamestage", 8}}}});
  m.h.advance_ms(1200);
  ASSERT_TRUE(m.enter(game::info_game::get_scene_change_options("scn_mainmenu", {{"openstage", 8}})));
  auto t = pl::scroll_target(m.cell(8)->y(), 150, view->height(), view->scrollHeight(), 0, 1136);
  EXPECT_LT(t.y, 0);
  EXPECT_DOUBLE_EQ(view->getContentPosition().y, t.y);
}

TEST(PackList, ThePromotionBarMakesRoomOnlyWhileTheBottomPaddingIsZero) {
  for (double bar : {100.0, 150.0}) {
    SCOPED_TRACE(bar);
    Menu m;
    ASSERT_TRUE(m.enter());
    auto view = m.list->scroll_view();
    const double height = view->height();
    auto send = [&] {
      tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(
          {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "xbar"}, {"height", bar}});
      m.h.frames(1);
    };
    send();
    EXPECT_DOUBLE_EQ(view->height(), height - bar - 20);
    EXPECT_DOUBLE_EQ(view->topPadding(), bar - 50);
    EXPECT_DOUBLE_EQ(view->bottomPadding(), bar - 100);
    send();
    const double again = bar == 100 ? height - 2 * (bar + 20) : height - bar - 20;
    EXPECT_DOUBLE_EQ(view->height(), again);
  }
}

TEST(PackList, UnlockingAStageWithTheRatingDueBringsUpTheQuestionnaireAndOneBackKeyClosesIt) {
  // The simulator's advert lists and parameters on a phone with a back key: the questionnaire
  // comes first, and the rating is due on every entry of the stage's pages.
  Menu m;
  const std::string dir = harness::source_dir() + "/dev/ad_fixture/";
  auto ads = engine::parse_json(engine::Files::read(dir + "ads.json").value_or(""));
  auto params = engine::parse_json(engine::Files::read(dir + "appparams.json").value_or(""));
  ASSERT_TRUE(ads && ads->is_object() && params && params->is_object());
  tiltmoss::mod_ads::set_ads_data(*ads);
  for (const auto& [k, v] : params->items()) tiltmoss::mod_data::set("appparams", k, v);
  ASSERT_TRUE(m.enter());
  ASSERT_TRUE(lv::get_stage_locked(4));
  m.press(4);
  m.h.advance_ms(1800);  // the pages' entrance, then the page's own
  ASSERT_EQ(engine::scene::getSceneName("current"), "main.scn_stage_levels");
  EXPECT_FALSE(lv::get_stage_locked(4));
  ASSERT_EQ(tiltmoss::mgr_popup::popupNames(), std::vector<std::string>{"tiltmoss.scene_rateA_page1"});
  ASSERT_TRUE(harness::keep_screenshot(m.h.rt(), "pack_list_unlock_questionnaire.png"));

  // The first back key takes the page away and nothing else: no second prompt comes up, the
  // stage's pages stay, and the questionnaire is still pending.
  EXPECT_TRUE(m.h.back_key());
  m.h.advance_ms(600);
  EXPECT_TRUE(tiltmoss::mgr_popup::popupNames().empty());
  m.h.advance_ms(1500);
  EXPECT_TRUE(tiltmoss::mgr_popup::popupNames().empty());
  EXPECT_EQ(engine::scene::getSceneName("current"), "main.scn_stage_levels");
  EXPECT_TRUE(engine::is_absent(tiltmoss::mod_data::get("sys", "rateA_completed")));
  ASSERT_TRUE(harness::keep_screenshot(m.h.rt(), "pack_list_unlock_questionnaire_back.png"));

  // The next back key is the pages' own again: back to the menu.
  EXPECT_TRUE(m.h.back_key());
  m.h.advance_ms(1500);
  EXPECT_EQ(engine::scene::getSceneName("current"), "scn_mainmenu");
}

TEST(PackList, TheListStartsBelowTheSwitchesAndReachesTheFoot) {
  Menu m(true, "simulator");
  ASSERT_TRUE(m.enter());
  // Scrolled well down, so that cells run up to the list's top edge.
  auto view = m.list->scroll_view();
  view->scrollToPosition(std::nullopt, -600, 0);
  m.h.advance_ms(600);
  auto b = view->contentBounds();
  for (const char* id : {"btnSoundOn", "btnMusicOn", "btn_howtoplay", "btnGameCenter", "btn_facebook"}) {
    auto button = harness::find_node(m.h, id);
    ASSERT_TRUE(button) << id;
    EXPECT_GE(b.yMin, button->contentBounds().yMax) << id << " is cut by the list";
  }
  EXPECT_NEAR(b.yMax, m.h.rt().service<engine::Stage>().contentHeight(), 0.5);
  ASSERT_TRUE(harness::keep_screenshot(m.h.rt(), "pack_list_scrolled.png"));
}

TEST(PackList, Screenshots) {
  for (const char* profile : {"simulator", "tablet"}) {
    SCOPED_TRACE(profile);
    Menu m(true, profile);
    lv::set_stage_unlock(2);
    const auto& ids = lv::get_stage_levelids(1);
    for (int k = 0; k < 4; ++k) lv::set_level_clear(ids[k], 1);
    ASSERT_TRUE(m.enter());
    m.h.advance_ms(600);
    // The simulator announces each cleared level's record in an alert: answer them first.
    auto& alerts = m.h.rt().service<engine::Alerts>();
    for (int i = 0; i < 10 && (alerts.top() || i < 2); ++i) {
      alerts.press(1);
      m.h.advance_ms(300);
    }
    ASSERT_FALSE(alerts.top());
    ASSERT_TRUE(harness::keep_screenshot(m.h.rt(), std::string("pack_list_") + profile + ".png"));
  }
}

}  // namespace
