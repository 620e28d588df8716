// A player's round trip from the main menu by touches only: Start, every word of the first level
// traced, the level-clear popup's Map, the stage map's panel closed and its home button, and the
// menu again, taking input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gameengine.h"
#include "game/scn_game_scene.h"
#include "screens/scn_mainmenu.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "tiltmoss/progress/mgr_level.h"

namespace {

namespace hb = harness::board;
using engine::json;

TEST(MainMenuPath, StartPlayTheLevelAndComeHomeThroughTheMap) {
  harness::Options o;
  o.app = "stonebloom";
  o.start_game = true;
  harness::Harness h(o);
  h.advance_ms(1500);
  ASSERT_EQ(harness::current_scene_name(h), "scn_mainmenu");
  ASSERT_TRUE(harness::tap_node(h, "btnStart"));
  h.advance_ms(2800);
  auto scene = harness::current_scene<game::ScnGame>(h);
  ASSERT_TRUE(scene && scene->board());
  EXPECT_EQ(scene->gamelevel(), 1);
  game::gameengine& board = *scene->board();
  size_t words = 0;
  while (!board.chkClear() && words <= board.answerWords.size()) {
    auto rec = board.getHint();
    ASSERT_FALSE(rec.blocks.empty());
    std::vector<game::Cell> path;
    for (const auto& b : rec.blocks) path.push_back(b->pos());
    hb::trace(board, path);
    ++words;
    if (board.chkClear()) break;
    ASSERT_TRUE(hb::settle(h, board));
    h.advance_ms(1000);
  }
  ASSERT_TRUE(board.chkClear());
  EXPECT_EQ(words, board.answerWords.size());

  // The level-clear popup comes in; its Map button leads to the stage map.
  h.advance_ms(1500);
  ASSERT_EQ(harness::open_popups(), std::vector<std::string>{"pop_game_level_clear"});
  EXPECT_TRUE(tiltmoss::mgr_level::get_level_clear(1));
  ASSERT_TRUE(harness::tap_node(h, "btn_map"));
  h.advance_ms(2500);
  ASSERT_EQ(harness::current_scene_name(h), "map.scn_map");
  // The map opens with the level panel; closing it brings back the title bar's home button.
  EXPECT_TRUE(harness::open_popups().empty());
  EXPECT_FALSE(harness::tap_node(h, "btn_home")) << "hidden while the panel is open";
  ASSERT_TRUE(harness::tap_node(h, "btn_close"));
  h.advance_ms(1500);
  ASSERT_TRUE(harness::tap_node(h, "btn_home"));
  h.advance_ms(1500);
  EXPECT_EQ(harness::current_scene_name(h), "scn_mainmenu");
  auto menu = harness::current_scene<game::screens::ScnMainmenu>(h);
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->b_click_disable);
  // Level 1 is cleared now: Start leads to the stage map.
  std::vector<harness::Shown> changes;
  harness::record_scene_changes(h, changes);
  ASSERT_TRUE(harness::tap_node(h, "btnStart"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "map.scn_map");
}

}  // namespace

namespace {

// A game of two stages: Hard has no stage 3 to open, so it does nothing and says why; the menu
// keeps taking input and Medium still leads to stage 2.
TEST(MainMenuPath, HardWithoutAThirdStageDoesNothing) {
  harness::Options o;
  o.app = "stonebloom";
  o.start_game = true;
  o.overlays = {harness::source_dir() + "/tests/game/screens/fixtures_two_stages"};
  harness::Harness h(o);
  h.advance_ms(1500);
  ASSERT_EQ(tiltmoss::mgr_level::get_stage_ids().size(), 2u);
  auto menu = harness::current_scene<game::screens::ScnMainmenu>(h);
  ASSERT_TRUE(menu);
  tiltmoss::mgr_level::set_level_clear(1, 1);
  std::vector<harness::Shown> changes;
  harness::record_scene_changes(h, changes);
  ASSERT_TRUE(harness::tap_node(h, "btnHard"));
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(menu->b_click_disable);
  EXPECT_EQ(tiltmoss::mgr_level::get_current_levelid(), 1);
  h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(h, "btnMedium"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "map.scn_map");
  EXPECT_EQ(tiltmoss::mgr_level::get_current_levelid(), 11);
}

}  // namespace
