// Whole games through the real screens with injected touches: every word of every level of the
// first stage traced on the board, each level-clear popup taken on by its Next button, to the
// stage clear; the program stopped and started again on the same documents folder, and the
// progress, stars, hint reward and current level found kept. rainglass starts on its tour,
// whose end leads to the main menu and is not played again. One type is played through all 100
// levels to the all clear and back to level 1.
//
// The level start popup, the stage map and the pack list are stand-ins here (the recorder's):
// what their Play would do (make the level current and enter or reload the game scene) is done
// by the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/gameengine.h"
#include "game/roundwork.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hb = harness::board;
namespace hl = harness::level_end;
namespace lv = tiltmoss::mgr_level;
namespace pm = tiltmoss::mgr_popup;
using engine::json;

harness::Options options(const std::string& app, const std::string& reuse = "") {
  harness::Options o;
  o.app = app;
  o.start_game = true;
  o.reuse_data_dir = reuse;
  return o;
}

std::shared_ptr<game::ScnGame> game_scene(harness::Harness& h) {
  return std::dynamic_pointer_cast<game::ScnGame>(h.rt().service<engine::SceneManager>().currentScene());
}

// Traces every word of the level on screen as its answer gives them, until the level-clear
// popup is in. False when the board or the popup did not come.
bool play_level(harness::Harness& h, int level) {
  auto scene = game_scene(h);
  if (!scene || !scene->board() || scene->gamelevel() != level) {
    ADD_FAILURE() << "level " << level << " is not on screen";
    return false;
  }
  game::gameengine& board = *scene->board();
  for (size_t words = 0; !board.chkClear() && words <= board.answerWords.size(); ++words) {
    auto rec = board.getHint();
    if (rec.blocks.empty()) break;
    std::vector<game::Cell> path;
    for (const auto& b : rec.blocks) path.push_back(b->pos());
    hb::trace(board, path);
    if (board.chkClear()) break;
    if (!hb::settle(h, board)) break;
    h.advance_ms(1000);
  }
  if (!board.chkClear()) {
    ADD_FAILURE() << "level " << level << " was not cleared";
    return false;
  }
  h.advance_ms(1300);  // the header slides out, the popup is asked for and slides in
  if (!pm::getScene("pop_game_level_clear")) {
    ADD_FAILURE() << "no level-clear popup after level " << level;
    return false;
  }
  return true;
}

void tap(harness::Harness& h, const char* popup, const char* id, double then_ms = 1500) {
  ASSERT_TRUE(hl::tap_popup_button(h, popup, id)) << popup << " " << id;
  h.advance_ms(then_ms);
}

// What the level start popup's Play does: the popup goes and the level made current loads.
void play_from_level_start(harness::Harness& h) {
  ASSERT_TRUE(pm::getScene("map.pop_map_play"));
  pm::hide("map.pop_map_play");
  game::roundwork::load_level();
  h.advance_ms(2700);
}

// What the menus do to start a level: make it current and enter the game scene.
void enter_level(harness::Harness& h, int level) {
  ASSERT_TRUE(hl::open_level(h, level));
}

struct Kept {
  int current;
  double hints;  // the hint counter; negative: not compared
  bool stage_reward;
};

class FirstStage : public testing::TestWithParam<const char*> {};

TEST_P(FirstStage, EveryLevelByTouchToTheStageEndKeptAcrossARestart) {
  const std::string app = GetParam();
  std::string data_dir;
  Kept want{};
  {
    harness::Harness h(options(app));
    h.keep_data();
    data_dir = h.data_dir();
    hl::Recorder rec(h);
    h.advance_ms(1000);
    if (app == "rainglass") {
      // The first start opens on the tour level; its end leads to the main menu.
      ASSERT_TRUE(game_scene(h));
      h.advance_ms(2000);
      ASSERT_TRUE(play_level(h, 1));
      EXPECT_TRUE(hl::popup_node("pop_game_level_clear", "lbl_title_tour")->isVisible());
      EXPECT_EQ(hl::popup_text("pop_game_level_clear", "lbl_title_tour"), "Perfect!");
      EXPECT_EQ(tiltmoss::get_app_value("_tour_finish"), json(1));
      tap(h, "pop_game_level_clear", "btn_next");
      EXPECT_EQ(h.rt().service<engine::SceneManager>().getSceneName("current"), "scn_mainmenu");
      EXPECT_FALSE(lv::get_level_clear(1)) << "the tour's clear is not recorded";
    }
    enter_level(h, 1);
    for (int level = 1; level <= 10; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      ASSERT_TRUE(play_level(h, level));
      EXPECT_TRUE(lv::get_level_clear(level));
      tap(h, "pop_game_level_clear", "btn_next");
      if (app == "stonebloom" || app == "bellpath") {
        ASSERT_NO_FATAL_FAILURE(play_from_level_start(h));
      } else if (level < 10) {
        h.advance_ms(1300);  // slid back, the next level loaded in place
      }
    }
    if (app == "shellcove") {
      ASSERT_TRUE(pm::getScene("pop_game_stage_clear"));
      tap(h, "pop_game_stage_clear", "btn_continue", 3000);
      EXPECT_EQ(game_scene(h)->gamelevel(), 11) << "the next stage plays on in place";
      want = {11, 4, true};
    } else if (app == "rainglass") {
      ASSERT_TRUE(pm::getScene("pop_game_stage_clear"));
      tap(h, "pop_game_stage_clear", "btn_home2");
      EXPECT_EQ(h.rt().service<engine::SceneManager>().getSceneName("current"), "scn_mainmenu");
      want = {10, 4, true};
    } else {
      EXPECT_FALSE(pm::getScene("pop_game_stage_clear"));
      EXPECT_EQ(game_scene(h)->gamelevel(), 11);
      want = {11, -1, false};
    }
    h.stop();
  }
  harness::Harness again(options(app, data_dir));
  again.advance_ms(1000);
  for (int level = 1; level <= 10; ++level) {
    EXPECT_TRUE(lv::get_level_clear(level)) << level;
    EXPECT_EQ(lv::get_level_star_count(level), 1) << level;
  }
  EXPECT_FALSE(lv::get_level_clear(11));
  EXPECT_FALSE(lv::get_level_locked(11));
  EXPECT_EQ(lv::get_current_levelid(), want.current);
  if (want.hints >= 0) {
    EXPECT_DOUBLE_EQ(tiltmoss::bag_get_var("hint").value_or(-1), want.hints);
  }
  EXPECT_EQ(!engine::is_absent(tiltmoss::get_app_value("complete_showed_stage1")), want.stage_reward);
  // Every type opens on the main menu now: rainglass's tour is not played again.
  EXPECT_EQ(again.rt().service<engine::SceneManager>().getSceneName("current"), "scn_mainmenu");
}

INSTANTIATE_TEST_SUITE_P(ServedTypes, FirstStage,
                         testing::Values("stonebloom", "bellpath", "shellcove", "rainglass"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(WholeGame, ShellcoveAllHundredLevelsToTheAllClearAndBackToLevelOne) {
  harness::Harness h(options("shellcove"));
  hl::Recorder rec(h);
  h.advance_ms(1000);
  enter_level(h, 1);
  for (int level = 1; level <= 100; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(play_level(h, level));
    tap(h, "pop_game_level_clear", "btn_next");
    if (level % 10 == 0) {
      ASSERT_TRUE(pm::getScene("pop_game_stage_clear"));
      tap(h, "pop_game_stage_clear", "btn_continue", 2000);
    } else {
      h.advance_ms(1300);
    }
  }
  ASSERT_TRUE(pm::getScene("pop_game_all_clear"));
  EXPECT_EQ(tiltmoss::get_app_value("congratulation_show"), json(1));
  tap(h, "pop_game_all_clear", "btn_close", 3000);
  EXPECT_EQ(lv::get_current_levelid(), 1);
  EXPECT_EQ(game_scene(h)->gamelevel(), 1);
  for (int level = 1; level <= 100; ++level) EXPECT_TRUE(lv::get_level_clear(level)) << level;
}

// With the real level start popup and stage map on main: Next opens the level start popup, whose
// Play starts the next level over the game scene; Map leads to the stage map.
TEST(RealScreens, StonebloomNextThroughTheLevelStartPopupAndMapToTheStageMap) {
  harness::Harness h(options("stonebloom"));
  h.advance_ms(1000);
  enter_level(h, 1);
  ASSERT_TRUE(play_level(h, 1));
  tap(h, "pop_game_level_clear", "btn_next");
  ASSERT_TRUE(pm::getScene("map.pop_map_play"));
  tap(h, "map.pop_map_play", "btn_play", 3000);
  EXPECT_FALSE(pm::getScene("map.pop_map_play"));
  ASSERT_TRUE(game_scene(h));
  EXPECT_EQ(game_scene(h)->gamelevel(), 2);
  EXPECT_TRUE(game_scene(h)->view()->isVisible());

  ASSERT_TRUE(play_level(h, 2));
  tap(h, "pop_game_level_clear", "btn_map", 2000);
  EXPECT_EQ(h.rt().service<engine::SceneManager>().getSceneName("current"), "map.scn_map");
  EXPECT_TRUE(lv::get_level_clear(2));
  EXPECT_EQ(lv::get_current_levelid(), 3);
}

}  // namespace
