// The stage map through the real start-up: entries from the menu and from the game, the stage
// taps, the level panel, the level start popup over the map and over the game, the back key in
// each state, and a player's whole path by injected touches; screenshots kept as artefacts.
#include "map/scn_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/info_game.h"
#include "game/scn_game_scene.h"
#include "map/map_rules.h"
#include "map/pop_map_play.h"
#include "screens/shape.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/ui_label.h"

namespace {

using engine::json;
using game::map::ScnMap;
namespace lv = tiltmoss::mgr_level;

harness::Options options(const std::string& app, const std::string& profile) {
  harness::Options o;
  o.app = app;
  o.profile = profile;
  o.start_game = true;
  return o;
}

struct MapRun {
  harness::Harness h;
  explicit MapRun(const std::string& app = "stonebloom", const std::string& profile = "android")
      : h(options(app, profile)) {
    h.frames(3);
  }
  std::shared_ptr<ScnMap> map() {
    return std::dynamic_pointer_cast<ScnMap>(harness::scenes(h).getScene("map.scn_map"));
  }
  void enter_from_menu() {
    harness::scenes(h).gotoScene("map.scn_map", game::info_game::get_scene_change_options("scn_map__2"));
  }
  void enter_from_game(int stage) {
    harness::scenes(h).gotoScene("map.scn_map",
                                 game::info_game::get_scene_change_options(
                                     "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", stage}}));
  }
};

using harness::Shown;

std::shared_ptr<game::map::PopMapPlay> start_popup() {
  return std::dynamic_pointer_cast<game::map::PopMapPlay>(
      tiltmoss::mgr_popup::getScene(game::map::kStartPopup));
}

engine::DisplayObjectPtr in(const engine::DisplayObjectPtr& root, const std::string& id) {
  return root ? tiltmoss::mgr_tui::tui_all(root, id) : nullptr;
}

bool shown(const engine::DisplayObjectPtr& obj) {
  return obj && harness::shown(*obj);
}

// Entered from the menu, the map shows its top through the scene change, then scrolls to the
// current stage, and taps wait for the end of that scroll.
TEST(StageMap, FromTheMenuItScrollsFromTheTopToTheCurrentStage) {
  MapRun r;
  lv::set_stage_unlock(5, true);
  lv::set_current_levelid(45);  // stage 5
  r.enter_from_menu();
  r.h.frames(1);
  auto m = r.map();
  ASSERT_TRUE(m);
  auto sv = m->scroll_view();
  ASSERT_TRUE(sv);
  EXPECT_DOUBLE_EQ(sv->getContentPosition().y, m->map_border_top);
  EXPECT_TRUE(m->b_click_disable);
  EXPECT_TRUE(m->b_click_stage_disable);
  // The stage item's y is its box's top in "itm_levels", whose origin stands 330 above the
  // map's bottom: stage 5's centre is 1120 above the bottom, so its top is at -(790 + 107).
  // Its height is what it shows (218: the plate's shadow reaches below the box).
  auto item = in(m->view(), "itm_level5");
  ASSERT_TRUE(item);
  EXPECT_DOUBLE_EQ(item->y(), -897);
  EXPECT_DOUBLE_EQ(item->contentHeight(), 218);
  EXPECT_DOUBLE_EQ(m->map_border_bottom, 1136 - 2560);
  const double target = m->map_border_bottom - (-897 + 1.5 * 218);
  ASSERT_EQ(m->stage_scroll_y(5), target);
  r.h.advance_ms(500);  // the scene change's slide; the scroll starts at the entry's end
  const double from = sv->getContentPosition().y;
  const double duration = std::min(800.0, std::abs(target - from) * 10);
  EXPECT_DOUBLE_EQ(duration, 800);
  r.h.advance_ms(duration - 100);
  EXPECT_NE(sv->getContentPosition().y, target);
  EXPECT_TRUE(m->b_click_stage_disable);
  r.h.advance_ms(150);
  EXPECT_DOUBLE_EQ(sv->getContentPosition().y, target);
  EXPECT_FALSE(m->b_click_disable);
  EXPECT_FALSE(m->b_click_stage_disable);
  EXPECT_FALSE(shown(in(m->view(), "lay_sublevels")));
  // Stage 5 carries the highlight; its star count reads 0 over its ten levels.
  EXPECT_TRUE(shown(in(in(m->view(), "itm_level5"), "spr_bright_bg")));
  EXPECT_FALSE(in(in(m->view(), "itm_level1"), "spr_bright_bg")->isVisible());
  EXPECT_EQ(tiltmoss::mgr_tui::node(in(item, "lbl_level"))->getText(), "0/10");
}

// A short scroll takes ten milliseconds a unit.
TEST(StageMap, AShortScrollTakesTenMillisecondsAUnit) {
  MapRun r;
  r.enter_from_menu();
  r.h.advance_ms(2000);
  auto m = r.map();
  auto sv = m->scroll_view();
  const double target = *m->stage_scroll_y(1);
  sv->scrollToPosition(std::nullopt, target + 30, 0);
  r.h.frames(1);
  bool done = false;
  m->scroll_to_stage(1, [&] { done = true; });
  r.h.advance_ms(240);  // frames are 1/30 s apart
  EXPECT_FALSE(done);
  r.h.advance_ms(100);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(sv->getContentPosition().y, target);
}

// Entered from the game, the panel of the current stage is open at once, without a slide,
// and the title bar shows the stage's title with the close button.
TEST(StageMap, FromTheGameThePanelIsOpenAtOnce) {
  MapRun r;
  lv::set_stage_unlock(3);
  for (int level = 21; level <= 24; ++level) lv::set_level_unlock(level);
  lv::set_current_levelid(24);
  r.enter_from_game(3);
  r.h.frames(2);
  auto m = r.map();
  ASSERT_TRUE(m);
  auto panel = in(m->view(), "lay_sublevels");
  EXPECT_TRUE(shown(panel));
  EXPECT_DOUBLE_EQ(panel->x(), 0);
  EXPECT_EQ(m->stage, 3);
  EXPECT_EQ(m->bNoDelay, std::optional<bool>(false));
  EXPECT_DOUBLE_EQ(m->scroll_view()->getContentPosition().y, *m->stage_scroll_y(3));
  r.h.advance_ms(600);
  auto banner = in(m->view(), "grp_banner");
  EXPECT_TRUE(shown(in(banner, "lbl_poptitle")));
  EXPECT_TRUE(shown(in(banner, "btn_close")));
  EXPECT_FALSE(shown(in(banner, "btn_home")));
  EXPECT_EQ(tiltmoss::mgr_tui::node(in(banner, "lbl_poptitle"))->getText(), lv::get_stage_name(3));
  EXPECT_FALSE(m->b_click_disable);
  // Level 24 is the fourth of stage 3: its item is highlighted; levels 21 to 24 are open.
  auto items = m->lay_level_items;
  EXPECT_TRUE(shown(in(in(items, "item4"), "spr_bright_bg")));
  EXPECT_TRUE(shown(in(in(items, "item4"), "btn_no_star")));
  EXPECT_TRUE(shown(in(in(items, "item5"), "spr_subitem")));
  EXPECT_FALSE(shown(in(in(items, "item5"), "btn_no_star")));
}

TEST(StageMap, ALockedStageRefusesATap) {
  MapRun r;
  r.enter_from_menu();
  r.h.advance_ms(2000);
  auto m = r.map();
  ASSERT_TRUE(lv::get_stage_locked(2));
  ASSERT_TRUE(m->icons().at(2).gray->isVisible());
  EXPECT_FALSE(m->icons().at(2).normal->isVisible());
  EXPECT_FALSE(in(in(m->view(), "itm_level2"), "lbl_level")->isVisible());
  m->onTUIStageEvent(2);
  harness::tap_object(r.h.rt(), *m->icons().at(2).gray);
  r.h.advance_ms(2000);
  EXPECT_FALSE(m->stage);
  EXPECT_FALSE(shown(in(m->view(), "lay_sublevels")));
}

// A tap on stage 1's icon scrolls to it and slides the panel in; the back key closes the panel
// first and leaves for the menu only when it is closed.
TEST(StageMap, TheBackKeyClosesThePanelThenLeaves) {
  MapRun r;
  r.enter_from_menu();
  r.h.advance_ms(2000);
  auto m = r.map();
  ASSERT_TRUE(harness::tap_object(r.h.rt(), *m->icons().at(1).normal));
  r.h.advance_ms(100);
  auto panel = in(m->view(), "lay_sublevels");
  r.h.advance_ms(1200);
  EXPECT_TRUE(shown(panel));
  EXPECT_DOUBLE_EQ(panel->x(), 0);
  EXPECT_FALSE(m->b_click_disable);
  harness::keep_screenshot(r.h.rt(), "map_panel.png");

  r.h.back_key();
  EXPECT_TRUE(m->b_click_disable);
  r.h.advance_ms(600);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(m->b_click_disable);
  EXPECT_EQ(harness::current_scene_name(r.h), "map.scn_map");
  r.h.advance_ms(600);
  EXPECT_TRUE(shown(in(m->view(), "btn_home")));

  std::vector<Shown> changes;
  harness::record_scene_changes(r.h, changes);
  r.h.back_key();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "scn_mainmenu");
  EXPECT_EQ(changes[0].options, game::info_game::get_scene_change_options("scn_mainmenu"));
}

struct ChoiceCase {
  const char* app;
  bool popup;
};

class LevelChoice : public testing::TestWithParam<ChoiceCase> {};

// Choosing a level makes it current and opens the level start popup over the open panel
// (stonebloom, bellpath) or leaves for the game scene (shellcove), with the options named.
TEST_P(LevelChoice, LeadsWhereTheGameTypeChooses) {
  MapRun r(GetParam().app);
  lv::set_level_unlock(3);
  r.enter_from_game(1);
  r.h.frames(2);
  auto m = r.map();
  ASSERT_TRUE(m && shown(in(m->view(), "lay_sublevels")));
  r.h.advance_ms(600);
  std::vector<Shown> shows, changes;
  harness::record_popup_shows(shows);
  harness::record_scene_changes(r.h, changes);
  auto button = in(in(m->lay_level_items, "item3"), "btn_no_star");
  ASSERT_TRUE(shown(button));
  ASSERT_TRUE(harness::tap_object(r.h.rt(), *button));
  EXPECT_EQ(lv::get_current_levelid(), 3);
  EXPECT_TRUE(shown(in(in(m->lay_level_items, "item3"), "spr_bright_bg")));
  EXPECT_FALSE(in(in(m->lay_level_items, "item1"), "spr_bright_bg")->isVisible());
  if (GetParam().popup) {
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].name, "map.pop_map_play");
    EXPECT_EQ(shows[0].options, game::info_game::get_scene_change_options("pop_map_play", {{"level", 3}}));
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(m->b_click_disable);
    EXPECT_TRUE(shown(in(m->view(), "lay_sublevels")));
  } else {
    EXPECT_TRUE(shows.empty());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "game.scn_game");
    EXPECT_EQ(changes[0].options, game::info_game::get_scene_change_options("scn_game"));
    EXPECT_TRUE(m->b_click_disable);
  }
}

INSTANTIATE_TEST_SUITE_P(MapTypes, LevelChoice,
                         testing::Values(ChoiceCase{"stonebloom", true}, ChoiceCase{"bellpath", true},
                                         ChoiceCase{"shellcove", false}),
                         [](const auto& info) { return std::string(info.param.app); });

// Over the map: Cancel closes only the popup (the panel stays usable), the back key acts as
// Cancel once the popup has entered, and Play leads to the game scene on the chosen level.
TEST(LevelStartPopup, CancelAndPlayOverTheMap) {
  MapRun r;
  lv::set_level_unlock(2);
  r.enter_from_game(1);
  r.h.advance_ms(700);
  auto m = r.map();
  m->click_pop_level_button(2);
  auto pop = start_popup();
  ASSERT_TRUE(pop);
  EXPECT_TRUE(pop->b_click_disable);
  r.h.back_key();  // during the entrance: nothing
  EXPECT_TRUE(start_popup());
  r.h.advance_ms(400);
  EXPECT_FALSE(pop->b_click_disable);
  EXPECT_EQ(tiltmoss::mgr_tui::node(in(pop, "lbl_title"))->getText(), lv::get_level_name(2));
  // An unplayed level shows all three star pictures; the stage picture replaces the placeholder.
  EXPECT_TRUE(in(pop, "gamestar_item2")->isVisible());
  EXPECT_TRUE(in(pop, "gamestar_item3")->isVisible());
  EXPECT_FALSE(in(pop, "spr_stage_test")->isVisible());
  harness::keep_screenshot(r.h.rt(), "map_level_start.png");

  ASSERT_TRUE(harness::tap_node(r.h, "btn_cancel"));
  EXPECT_TRUE(pop->b_click_disable);
  r.h.advance_ms(200);
  EXPECT_FALSE(start_popup());
  EXPECT_EQ(harness::current_scene_name(r.h), "map.scn_map");
  EXPECT_TRUE(shown(in(m->view(), "lay_sublevels")));

  // Again, and out through the back key: the same as Cancel.
  m->click_pop_level_button(2);
  r.h.advance_ms(400);
  r.h.back_key();
  EXPECT_TRUE(start_popup()->b_click_disable);
  r.h.back_key();  // a second press during the hide does nothing more
  r.h.advance_ms(200);
  EXPECT_FALSE(start_popup());
  EXPECT_EQ(harness::current_scene_name(r.h), "map.scn_map");

  // Play: the game scene on level 2.
  m->click_pop_level_button(2);
  r.h.advance_ms(400);
  std::vector<Shown> changes;
  harness::record_scene_changes(r.h, changes);
  ASSERT_TRUE(harness::tap_node(r.h, "btn_play"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "game.scn_game");
  EXPECT_EQ(changes[0].options, game::info_game::get_scene_change_options("scn_game"));
  r.h.advance_ms(1000);
  EXPECT_EQ(harness::current_scene_name(r.h), "game.scn_game");
  EXPECT_EQ(lv::get_current_levelid(), 2);
  EXPECT_FALSE(start_popup());
}

// Over the game scene after a clear: Play starts the next level in place; Cancel leads to the
// map with the panel of that level's stage open, and the game shows fully opaque again later.
TEST(LevelStartPopup, OverTheGameAfterAClear) {
  MapRun r;
  lv::set_current_levelid(1);
  harness::scenes(r.h).gotoScene("game.scn_game", game::info_game::get_scene_change_options("scn_game"));
  r.h.advance_ms(2500);
  ASSERT_EQ(harness::current_scene_name(r.h), "game.scn_game");
  lv::set_level_clear(1, 1);
  lv::set_level_unlock(2);
  std::vector<Shown> changes;
  harness::record_scene_changes(r.h, changes);
  game::screens::show_popup(game::map::kStartPopup, "pop_map_play", {{"level", 2}});
  r.h.advance_ms(400);
  ASSERT_TRUE(start_popup());
  ASSERT_TRUE(harness::tap_node(r.h, "btn_play"));
  r.h.advance_ms(300);
  EXPECT_FALSE(start_popup());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(lv::get_current_levelid(), 2);
  auto game_scene = harness::scenes(r.h).getScene("game.scn_game");
  EXPECT_DOUBLE_EQ(game_scene->view()->alpha(), 1);

  game::screens::show_popup(game::map::kStartPopup, "pop_map_play", {{"level", 2}});
  r.h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(r.h, "btn_close"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "map.scn_map");
  EXPECT_EQ(changes[0].options, game::info_game::get_scene_change_options(
                                    "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}));
  r.h.advance_ms(400);
  EXPECT_EQ(harness::current_scene_name(r.h), "map.scn_map");
  auto m = r.map();
  EXPECT_TRUE(shown(in(m->view(), "lay_sublevels")));
  EXPECT_TRUE(shown(in(in(m->lay_level_items, "item1"), "btn_star_1")));
  EXPECT_TRUE(shown(in(in(m->lay_level_items, "item2"), "spr_bright_bg")));
}

// The level start popup over the map, stonebloom and bellpath alike: a player's whole path by
// touches, from the map entered from the menu to a cleared level and back to the map.
TEST(StageMapPath, MenuMapStageLevelPlayClearAndBack) {
  MapRun r;
  r.enter_from_menu();
  r.h.advance_ms(1500);
  auto m = r.map();
  ASSERT_TRUE(m);
  harness::keep_screenshot(r.h.rt(), "map_current_stage.png");
  ASSERT_TRUE(harness::tap_object(r.h.rt(), *m->icons().at(1).normal));
  r.h.advance_ms(1200);
  ASSERT_TRUE(harness::tap_node(r.h, "btn_no_star"));  // level 1
  r.h.advance_ms(600);                                 // past the press guard of the last release
  ASSERT_TRUE(start_popup());
  ASSERT_TRUE(harness::tap_node(r.h, "btn_play"));
  r.h.advance_ms(2800);
  ASSERT_EQ(harness::current_scene_name(r.h), "game.scn_game");
  auto scene = harness::current_scene<game::ScnGame>(r.h);
  ASSERT_TRUE(scene && scene->board());
  game::gameengine& board = *scene->board();
  for (size_t n = 0; !board.chkClear() && n < 50; ++n) {
    auto rec = board.getHint();
    ASSERT_FALSE(rec.blocks.empty());
    std::vector<game::Cell> path;
    for (const auto& b : rec.blocks) path.push_back(b->pos());
    harness::board::trace(board, path);
    if (board.chkClear()) break;
    ASSERT_TRUE(harness::board::settle(r.h, board));
    r.h.advance_ms(1000);
  }
  ASSERT_TRUE(board.chkClear());
  // The level clear popup: its Next leads to the level start popup of the next level over the
  // game, once it has gone.
  for (int i = 0; i < 60 && !tiltmoss::mgr_popup::getScene("pop_game_level_clear"); ++i) r.h.advance_ms(100);
  ASSERT_TRUE(tiltmoss::mgr_popup::getScene("pop_game_level_clear"));
  EXPECT_TRUE(lv::get_level_clear(1));
  r.h.advance_ms(1500);
  ASSERT_TRUE(harness::tap_node(r.h, "btn_next"));
  for (int i = 0; i < 30 && !start_popup(); ++i) r.h.advance_ms(100);
  ASSERT_TRUE(start_popup());
  EXPECT_EQ(start_popup()->gamelevel, 2);
  EXPECT_EQ(start_popup()->curr_scenename, "game.scn_game");
  harness::keep_screenshot(r.h.rt(), "map_level_start_over_game.png");
  r.h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(r.h, "btn_cancel"));
  r.h.advance_ms(800);
  ASSERT_EQ(harness::current_scene_name(r.h), "map.scn_map");
  EXPECT_DOUBLE_EQ(m->view()->alpha(), 1);
  EXPECT_TRUE(shown(in(m->view(), "lay_sublevels")));
  EXPECT_EQ(m->stage, 1);
  EXPECT_TRUE(shown(in(in(m->lay_level_items, "item1"), "btn_star_1")));
  EXPECT_TRUE(shown(in(in(m->lay_level_items, "item2"), "btn_no_star")));
  EXPECT_EQ(tiltmoss::mgr_tui::node(in(in(m->view(), "itm_level1"), "lbl_level"))->getText(), "1/10");

  // On to level 2 from the panel: the game scene, faded as the popup over it was cancelled,
  // shows fully opaque again.
  r.h.advance_ms(600);
  ASSERT_TRUE(harness::tap_object(r.h.rt(), *in(in(m->lay_level_items, "item2"), "btn_no_star")));
  r.h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(r.h, "btn_play"));
  r.h.advance_ms(1000);
  ASSERT_EQ(harness::current_scene_name(r.h), "game.scn_game");
  EXPECT_EQ(scene->gamelevel(), 2);
  EXPECT_DOUBLE_EQ(scene->view()->alpha(), 1);
}

TEST(StageMapShots, TopOfTheMapOnAPhoneAndATablet) {
  for (const char* profile : {"android", "tablet"}) {
    MapRun r("stonebloom", profile);
    r.enter_from_menu();
    r.h.advance_ms(510);
    harness::keep_screenshot(r.h.rt(), std::string("map_top_") + profile + ".png");
    r.h.advance_ms(1500);
    harness::keep_screenshot(r.h.rt(), std::string("map_stage_") + profile + ".png");
    r.map()->onTUIStageEvent(1);
    r.h.advance_ms(1500);
    harness::keep_screenshot(r.h.rt(), std::string("map_panel_") + profile + ".png");
    r.map()->click_pop_level_button(1);
    r.h.advance_ms(1500);
    harness::keep_screenshot(r.h.rt(), std::string("map_level_start_") + profile + ".png");
  }
}

// A game type without a map layout that is routed to the map goes to where it chooses its
// levels instead.
TEST(StageMap, RainglassGoesToItsStageLevelsScreen) {
  MapRun r("rainglass");
  r.h.advance_ms(3000);
  std::vector<Shown> changes;
  harness::record_scene_changes(r.h, changes);
  r.enter_from_game(1);
  r.h.advance_ms(700);
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[1].name, "main.scn_stage_levels");
  EXPECT_EQ(changes[1].options,
            game::info_game::get_scene_change_options("scn_stage_levels__2",
                                                      {{"openstage", 1}, {"gamestage", 1}, {"time", 500}}));
  r.h.advance_ms(1000);
  EXPECT_EQ(harness::current_scene_name(r.h), "main.scn_stage_levels");
}

// A layout with one stage item too few and a panel item named otherwise, and an icon sheet
// with one frame a stage: the map still builds, and the error log names what is missing.
TEST(StageMap, MissingItemsAndFramesAreLoggedNotFatal) {
  namespace fs = std::filesystem;
  harness::TempDir overlay;
  const std::string ccb = overlay.path() + "/res/ccb/map";
  fs::create_directories(ccb);
  fs::create_directories(overlay.path() + "/res/images/map");
  const std::string app = harness::resource_dir() + "/apps/stonebloom/res/ccb/map/";
  auto read_json = [](const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
  };
  auto drop = [](json& node, const std::string& id, const std::string& rename) {
    std::function<void(json&)> walk = [&](json& n) {
      if (!n.contains("children")) return;
      auto& kids = n["children"];
      for (auto it = kids.begin(); it != kids.end();) {
        if (it->value("id", "") == id) {
          if (rename.empty()) {
            it = kids.erase(it);
            continue;
          }
          (*it)["id"] = rename;
        }
        walk(*it);
        ++it;
      }
    };
    walk(node);
  };
  json content = read_json(app + "scn_map_content.tui");
  drop(content, "itm_level10", "");
  std::ofstream(ccb + "/scn_map_content.tui") << content.dump();
  json layout = read_json(app + "scn_map.tui");
  drop(layout, "item3", "level3");
  std::ofstream(ccb + "/scn_map.tui") << layout.dump();
  std::ofstream(overlay.path() + "/res/images/map/world_icons.png", std::ios::binary)
      << fixture::make_png(150, 1500, [](int, int y) { return y < 750 ? 0x808080FFu : 0x40A040FFu; });

  harness::Options o = options("stonebloom", "android");
  o.overlays = {overlay.path()};
  harness::Harness h(o);
  h.frames(3);
  lv::set_level_unlock(3);
  harness::scenes(h).gotoScene("map.scn_map", game::info_game::get_scene_change_options(
                                                  "scn_map__1", {{"bPopup", true}, {"bNoDelay", true}}));
  h.advance_ms(800);
  auto m = std::dynamic_pointer_cast<ScnMap>(harness::scenes(h).currentScene());
  ASSERT_TRUE(m);
  EXPECT_TRUE(shown(in(m->view(), "lay_sublevels")));
  // Ten frames for ten stages: stage k owns frames 2k - 1 and 2k, so stages 6 to 9 have none.
  EXPECT_TRUE(m->icons().at(5).normal);
  EXPECT_FALSE(m->icons().at(6).normal);
  EXPECT_FALSE(m->icons().count(10));
  // The level button of the renamed item does nothing and leaves the panel usable.
  auto button = in(in(m->view(), "level3"), "btn_no_star");
  ASSERT_TRUE(shown(button));
  harness::tap_object(h.rt(), *button);
  EXPECT_FALSE(tiltmoss::mgr_popup::getScene(game::map::kStartPopup));
  EXPECT_FALSE(m->b_click_disable);
  const std::string errors = engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or("");
  EXPECT_NE(errors.find("itm_level10"), std::string::npos) << errors;
  EXPECT_NE(errors.find("item3"), std::string::npos) << errors;
  EXPECT_NE(errors.find("no frames for stage"), std::string::npos) << errors;
  EXPECT_NE(errors.find("outside an item<n>"), std::string::npos) << errors;
}

// The colour of a stage title's text: its inner text object's when it has one.
engine::Color title_colour(const engine::DisplayObjectPtr& label) {
  if (auto* l = dynamic_cast<tiltmoss::ui_label::Label*>(label.get()); l && l->label_obj())
    return l->label_obj()->fillColor();
  return label->fillColor();
}

// A locked stage's title is dimmed to the configured alpha (0.8 when none) and takes the locked
// colour where one is configured; once the stage is open it is fully opaque, in the open colour.
TEST(StageMap, StageTitlesTakeTheAlphaAndColourOfTheirLock) {
  struct Case {
    const char* app;
    double locked_alpha;
    bool coloured;  // stonebloom configures both colours; shellcove neither
  };
  for (const Case& c : {Case{"stonebloom", 0.8, true}, Case{"shellcove", 0.6, false}}) {
    SCOPED_TRACE(c.app);
    MapRun r(c.app);
    r.enter_from_menu();
    r.h.advance_ms(2000);
    auto m = r.map();
    ASSERT_TRUE(m);
    auto title = in(in(m->view(), "itm_level2"), "lbl_stage_title");
    ASSERT_TRUE(title);
    const engine::Color laid_out = title_colour(in(in(m->view(), "itm_level3"), "lbl_stage_title"));
    ASSERT_TRUE(lv::get_stage_locked(2));
    EXPECT_DOUBLE_EQ(title->alpha(), c.locked_alpha);
    const engine::Color locked = title_colour(title);
    if (c.coloured) {
      EXPECT_NEAR(locked.r, 136.0 / 255, 1e-9);
      EXPECT_NEAR(locked.g, 119.0 / 255, 1e-9);
      EXPECT_NEAR(locked.b, 78.0 / 255, 1e-9);
    }
    lv::set_stage_unlock(2, true);
    r.enter_from_game(1);
    r.h.advance_ms(1500);
    EXPECT_DOUBLE_EQ(title->alpha(), 1);
    const engine::Color open = title_colour(title);
    if (c.coloured) {
      EXPECT_DOUBLE_EQ(open.r, 0);
      EXPECT_DOUBLE_EQ(open.g, 0);
      EXPECT_DOUBLE_EQ(open.b, 0);
    } else {
      EXPECT_DOUBLE_EQ(open.r, laid_out.r);
      EXPECT_DOUBLE_EQ(open.g, laid_out.g);
      EXPECT_DOUBLE_EQ(open.b, laid_out.b);
    }
  }
}

// Play asks for the full-screen promotion at "levelgo" 500 ms later, unless level 1 is played.
// The promotion's show rule counts each asking ("as_levelgo_times"), which tells it was asked.
TEST(LevelStartPopup, PlayAsksForTheFullScreenPromotionHalfASecondLaterButNotOnLevelOne) {
  for (int level : {2, 1}) {
    SCOPED_TRACE(level);
    MapRun r;
    lv::set_level_unlock(2);
    json params = tiltmoss::mod_data::get_all("appparams");
    if (!params.is_object()) params = json::object();
    params["as_levelgo"] = 1;
    // No wait after the start of play, no interval since the last promotion.
    params["as_until"] = 0;
    params["as_interval"] = 0;
    tiltmoss::mod_data::set_all("appparams", params);
    tiltmoss::mod_ads::set_ads_data({{"screen", json::array()}});
    r.enter_from_game(1);
    r.h.advance_ms(700);
    auto m = r.map();
    ASSERT_TRUE(m);
    m->click_pop_level_button(level);
    r.h.advance_ms(600);
    auto pop = start_popup();
    ASSERT_TRUE(pop);
    ASSERT_TRUE(harness::tap_object(r.h.rt(), *in(pop, "btn_play")));
    r.h.advance_ms(400);
    EXPECT_TRUE(engine::is_absent(tiltmoss::mod_data::get("sys", "as_levelgo_times")));
    r.h.advance_ms(200);
    EXPECT_EQ(engine::is_absent(tiltmoss::mod_data::get("sys", "as_levelgo_times")), level == 1);
  }
}

}  // namespace
