// A rainglass player's path through the real start-up with injected touches: the tour level
// first, its back key to the menu, a locked stage opened by a tap in the pack list, a level
// started on the stage's pages and cleared, the next one played in place from the level clear
// popup, and back from the game through home to the pages of that stage.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/touch.h"
#include "game/scn_game_scene.h"
#include "main/scn_stage_levels.h"
#include "screens/pack_list.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace hb = harness::board;
namespace lv = tiltmoss::mgr_level;
namespace tui = tiltmoss::mgr_tui;

std::string current(harness::Harness&) {
  return engine::scene::getSceneName("current");
}

engine::Point centre_of(const engine::DisplayObjectPtr& obj) {
  auto b = obj->contentBounds();
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

TEST(RainglassPath, TourMenuLockedStagePagesLevelAndBackThroughHome) {
  harness::Options o;
  o.app = "rainglass";
  o.profile = "android";
  o.start_game = true;
  harness::Harness h(o);
  h.advance_ms(2500);
  ASSERT_EQ(current(h), "game.scn_game") << "the first run opens on the tour level";

  // The back key on the tour level leaves for the menu.
  ASSERT_TRUE(h.back_key());
  h.advance_ms(1500);
  ASSERT_EQ(current(h), "scn_mainmenu");
  auto list = game::pack_list::attached(engine::scene::manager().currentScene());
  ASSERT_TRUE(list);
  tiltmoss::set_app_value("_tour_finish", 1);  // as clearing the tour level records it

  // Stage 2 is locked; a tap on its cell opens it.
  ASSERT_TRUE(lv::get_stage_locked(2));
  auto cell = list->find_cell(2);
  ASSERT_TRUE(cell);
  auto p = centre_of(tui::tui_all(cell, "btn_stage"));
  harness::tap_at(h.rt(), p.x, p.y);
  h.advance_ms(1500);
  ASSERT_EQ(current(h), "main.scn_stage_levels");
  auto pages = std::dynamic_pointer_cast<game::scn_stage_levels::ScnStageLevels>(
      engine::scene::manager().currentScene());
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->gamestage, 2);
  EXPECT_FALSE(lv::get_stage_locked(2));

  // The first level of the stage, by a tap on its item.
  const int first = lv::get_stage_levelids(2).front();
  auto item = tui::tui_all(tui::tui_all(tui::tui_all(pages->node("level_page_1"), "grp_item1"), "item1"),
                           "btn_unlock");
  ASSERT_TRUE(item && item->isVisible());
  harness::tap_object(h.rt(), *item);
  h.advance_ms(3200);
  ASSERT_EQ(current(h), "game.scn_game");
  auto game = std::dynamic_pointer_cast<game::ScnGame>(engine::scene::manager().currentScene());
  ASSERT_TRUE(game && game->board());
  EXPECT_EQ(game->gamelevel(), first);

  // Played word by word as the hint gives them, to the level's end.
  auto& board = *game->board();
  for (size_t guard = 0; !board.chkClear() && guard < 20; ++guard) {
    auto rec = board.getHint();
    ASSERT_FALSE(rec.blocks.empty());
    std::vector<game::Cell> path;
    for (const auto& b : rec.blocks) path.push_back(b->pos());
    const size_t before = board.clearedWords.size();
    hb::trace(board, path);
    ASSERT_EQ(board.clearedWords.size(), before + 1) << "the trace of '" << rec.word << "' did not clear it";
    if (board.chkClear()) break;
    ASSERT_TRUE(hb::settle(h, board));
    h.advance_ms(1000);
  }
  ASSERT_TRUE(board.chkClear());

  // The level clear popup records the clear; Next plays the stage's next level in place.
  h.advance_ms(1500);
  ASSERT_EQ(harness::open_popups(), std::vector<std::string>{"pop_game_level_clear"});
  EXPECT_TRUE(lv::get_level_clear(first));
  h.advance_ms(600);
  ASSERT_TRUE(harness::tap_node(h, "btn_next"));
  h.advance_ms(3500);
  ASSERT_EQ(current(h), "game.scn_game");
  EXPECT_TRUE(harness::open_popups().empty());
  EXPECT_EQ(game->gamelevel(), lv::get_stage_levelids(2).at(1));

  // Home from the game goes back to the stage's pages.
  auto home = game->node("btn_home");
  ASSERT_TRUE(home && home->isVisible());
  harness::tap_object(h.rt(), *home);
  h.advance_ms(1500);
  ASSERT_EQ(current(h), "main.scn_stage_levels");
  pages = std::dynamic_pointer_cast<game::scn_stage_levels::ScnStageLevels>(
      engine::scene::manager().currentScene());
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->gamestage, 2);
  EXPECT_TRUE(pages->node("level_page_1")->isVisible());
}

}  // namespace
