// The game scene through the real start-up: a level loads behind the input mask, leaving is
// ignored once the board has emptied, home leaves once, and a missing level is told and left.
#include "game/scn_game_scene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/alert.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "game/board_hint.h"
#include "game/board_rules.h"
#include "support/board_helpers.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hb = harness::board;

// Traces the level word by word, each the word a hint would give (the word the tour points
// at on a tour level), waiting after each for the next tour step; true when every word cleared.
bool play_answer(harness::Harness& h, game::gameengine& board) {
  while (!board.chkClear()) {
    auto rec = board.getHint();
    if (rec.ret != 1 || rec.blocks.empty()) return false;
    std::vector<game::Cell> path;
    for (const auto& b : rec.blocks) path.push_back(b->pos());
    size_t before = board.clearedWords.size();
    hb::trace(board, path);
    if (board.clearedWords.size() != before + 1) return false;
    hb::settle(h, board);
    h.advance_ms(1000);
  }
  return true;
}

TEST(GameScene, LevelLoadMasksInputAndLeavingIsIgnoredOnceCleared) {
  for (const char* app : {"rainglass", "stonebloom"}) {
    SCOPED_TRACE(app);
    harness::Options o;
    o.app = app;
    o.profile = "simulator";
    o.start_game = true;
    harness::Harness h(o);
    auto scene = harness::open_game_scene(h);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->board());
    EXPECT_TRUE(scene->loading());
    EXPECT_TRUE(scene->masked());
    // The mask takes the touches on the board without being drawn.
    const engine::Bounds board = scene->board()->contentBounds();
    const double cx = (board.xMin + board.xMax) / 2, cy = (board.yMin + board.yMax) / 2;
    auto top = h.rt().service<engine::Touch>().hit_list(cx, cy);
    ASSERT_FALSE(top.empty());
    EXPECT_FALSE(top.front()->isVisible());
    h.advance_ms(2000);
    EXPECT_FALSE(scene->masked());
    top = h.rt().service<engine::Touch>().hit_list(cx, cy);
    ASSERT_FALSE(top.empty());
    EXPECT_TRUE(top.front()->isVisible());
    EXPECT_FALSE(scene->loading());

    ASSERT_TRUE(play_answer(h, *scene->board()));
    EXPECT_TRUE(scene->check_game_completed());
    // Leaving is ignored once the board has emptied: the clear popup is on its way.
    scene->click_home_button();
    h.advance_ms(700);
    EXPECT_EQ(h.rt().service<engine::SceneManager>().getSceneName("current"), "game.scn_game");
  }
}

TEST(GameScene, HomeLeavesOncePerGameTypeWithItsOptions) {
  struct Case {
    const char* app;
    const char* scene;
    engine::json options;
  };
  const Case cases[] = {
      {"stonebloom",
       "map.scn_map",
       {{"effect", "fade"}, {"time", 0}, {"params", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}}}},
      {"bellpath",
       "map.scn_map",
       {{"effect", "fade"}, {"time", 0}, {"params", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}}}},
      {"shellcove",
       "map.scn_map",
       {{"effect", "slideRight"},
        {"time", 500},
        {"params", {{"bPopup", true}, {"bNoDelay", true}, {"stage", 1}}}}},
      {"rainglass",
       "main.scn_stage_levels",
       {{"effect", "slideRight"},
        {"time", 500},
        {"params", {{"openstage", 1}, {"gamestage", 1}, {"time", 500}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    harness::Options o;
    o.app = c.app;
    o.profile = "simulator";
    o.start_game = true;
    harness::Harness h(o);
    auto scene = harness::open_game_scene(h);
    ASSERT_TRUE(scene);
    h.advance_ms(2100);
    std::vector<std::pair<std::string, engine::json>> asked;
    auto& sm = h.rt().service<engine::SceneManager>();
    auto kept = sm.gotoScene;
    sm.gotoScene = [&](const std::string& n, const engine::json& opt) {
      asked.emplace_back(n, opt);
      kept(n, opt);
    };
    scene->click_home_button();
    scene->click_home_button();
    h.advance_ms(400);
    EXPECT_TRUE(asked.empty());  // only once the header has slid out
    h.advance_ms(300);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, c.scene);
    for (const auto& [key, value] : c.options.items()) EXPECT_EQ(asked[0].second[key], value) << key;
  }
}

TEST(GameScene, AMissingLevelRecordTellsThePlayerAndLeaves) {
  // The shipped resources without stonebloom's level files.
  harness::TempDir res;
  harness::copy_resources(res.path());
  std::filesystem::remove_all(res.path() + "/apps/stonebloom/res/level");
  harness::Options o;
  o.app = "stonebloom";
  o.profile = "simulator";
  o.resource_dir = res.path();
  o.start_game = true;
  harness::Harness h(o);
  auto scene = harness::open_game_scene(h);
  ASSERT_TRUE(scene);
  EXPECT_FALSE(scene->board());
  EXPECT_FALSE(scene->masked());  // input is not left masked
  h.frames(5);
  auto& alerts = h.rt().service<engine::Alerts>();
  ASSERT_TRUE(alerts.top());
  EXPECT_EQ(alerts.top()->title, "Level unavailable");
  std::vector<std::string> asked;
  harness::record_scene_changes(h, asked);
  alerts.press(1);
  h.advance_ms(1500);
  EXPECT_EQ(asked, std::vector<std::string>{"map.scn_map"});  // where stonebloom chooses levels
}

}  // namespace
