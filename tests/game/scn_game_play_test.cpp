// Whole levels of every app played through the game scene from the shipped level files: the
// real start-up, the level made current and loaded as the game does, each word traced with
// injected touches as a hint (and so the first-level tour) gives it, until the board is empty
// and the level-clear popup is asked for with the clear's stars, level and gesture count.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "game/scn_game_scene.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

namespace hb = harness::board;
namespace lv = tiltmoss::mgr_level;
using engine::json;

// Where in the catalogue the level lies.
enum class Where { FirstLevel, FirstOfSecondStage, LastOfLastStage };

struct Case {
  const char* app;
  Where where;
};

const char* where_name(Where w) {
  static const char* names[] = {"FirstLevel", "FirstOfSecondStage", "LastOfLastStage"};
  return names[static_cast<int>(w)];
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.app) + "_" + where_name(info.param.where);
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.app << " " << where_name(c.where);
}

int level_at(Where where) {
  const auto stages = lv::get_stage_ids();
  if (stages.empty()) return 0;
  switch (where) {
    case Where::FirstLevel:
      return lv::get_stage_levelids(stages.front()).front();
    case Where::FirstOfSecondStage:
      return stages.size() < 2 ? 0 : lv::get_stage_levelids(stages[1]).front();
    case Where::LastOfLastStage:
      return lv::get_stage_levelids(stages.back()).back();
  }
  return 0;
}

std::string letters(const std::vector<game::BlockPtr>& blocks) {
  std::string s;
  for (const auto& b : blocks) s += b->letter();
  return s;
}

class WholeLevel : public testing::TestWithParam<Case> {
 protected:
  static harness::Options options(const char* app) {
    harness::Options o;
    o.app = app;
    o.profile = "simulator";
    o.start_game = true;
    return o;
  }

  WholeLevel() : h(options(GetParam().app)) {
    // The level-clear popup of the game comes later; this one only keeps what it was given.
    tiltmoss::mgr_popup::register_popup("pop_game_level_clear", [this](const std::string&) {
      auto popup = tiltmoss::mgr_popup::newDlgScene();
      popup->handlers["on_create"] = [this](const json& e) {
        clear_requests.push_back(e.value("params", json()));
      };
      return popup;
    });
  }

  // Makes the level current and loads it the way the game does: through the scene change
  // when another scene is showing, else through the level-flow hub (as a popup moving on to
  // another level does). Then waits out the input mask of the load.
  std::shared_ptr<game::ScnGame> open_level(int level) {
    h.frames(2);
    auto& sm = h.rt().service<engine::SceneManager>();
    const std::string scene_name = game::roundwork::game_path() + ".scn_game";
    if (sm.getSceneName("current") != scene_name) {
      lv::set_current_levelid(level);
      sm.gotoScene(scene_name, game::info_game::get_scene_change_options("scn_game"));
    } else if (lv::get_current_levelid() != level) {
      h.advance_ms(2100);  // the start-up's own load settles first
      lv::set_current_levelid(level);
      game::roundwork::load_level();
    }
    h.advance_ms(2700);  // scene change, mask and, on the tour level, the first step
    return std::dynamic_pointer_cast<game::ScnGame>(sm.currentScene());
  }

  harness::Harness h;
  std::vector<json> clear_requests;
};

TEST_P(WholeLevel, PlaysByTheAnswerTreeToTheLevelClearRequest) {
  const int level = level_at(GetParam().where);
  ASSERT_GT(level, 0);
  auto scene = open_level(level);
  ASSERT_TRUE(scene);
  ASSERT_TRUE(scene->board()) << "level " << level << " did not load";
  EXPECT_EQ(scene->gamelevel(), level);
  EXPECT_FALSE(scene->masked());
  EXPECT_FALSE(scene->loading());
  game::gameengine& board = *scene->board();
  const std::vector<std::string> answer = board.answerWords;
  ASSERT_FALSE(answer.empty());

  // Each word as the hint (and the tour's spotlight) gives it, then the wait for the word's
  // fade, the blocks' fall and the next tour step.
  std::vector<std::string> traced;
  int spotlit = 0;  // words traced while a tour step confined tracing
  while (!board.chkClear() && traced.size() <= answer.size()) {
    auto rec = board.getHint();
    ASSERT_EQ(rec.ret, game::info_game::GAME_WORD_ORDER_CORRECT)
        << "off the answer tree after " << testing::PrintToString(traced);
    ASSERT_FALSE(rec.blocks.empty());
    ASSERT_EQ(letters(rec.blocks), rec.word) << "the tree's cells do not spell its word";
    std::vector<game::Cell> path;
    for (const auto& b : rec.blocks) path.push_back(b->pos());
    if (board.focusRect) ++spotlit;
    hb::trace(board, path);
    traced.push_back(rec.word);
    ASSERT_EQ(board.clearedWords, traced) << "the trace of '" << rec.word << "' did not clear it";
    if (board.chkClear()) break;
    ASSERT_TRUE(hb::settle(h, board));
    h.advance_ms(1000);
  }

  // The release that emptied the board completes the level at once.
  ASSERT_TRUE(board.chkClear());
  EXPECT_TRUE(scene->check_game_completed());
  std::vector<std::string> all = answer, cleared = board.clearedWords;
  std::sort(all.begin(), all.end());
  std::sort(cleared.begin(), cleared.end());
  EXPECT_EQ(cleared, all) << "every word of the level, each once";
  EXPECT_EQ(spotlit > 0, scene->on_tour_level()) << "the tour leads words on its level only";
  // One gesture a word.
  EXPECT_EQ(scene->get_level_try_num(), static_cast<int>(traced.size()));

  // The word bar keeps the last word while the header slides out (500 ms); the hand-over
  // empties it.
  auto word_bar = [&scene] { return tiltmoss::mgr_tui::node(scene->node("lblHint"))->getText(); };
  EXPECT_EQ(word_bar(), traced.back());
  // The header slides out (500 ms), then the hub waits 50 ms before it asks for the popup.
  h.advance_ms(520);
  EXPECT_EQ(word_bar(), "");
  EXPECT_FALSE(scene->visible_bar());
  EXPECT_TRUE(clear_requests.empty());
  h.advance_ms(100);
  ASSERT_EQ(clear_requests.size(), 1u);
  EXPECT_EQ(clear_requests[0],
            (json{{"stars", 1}, {"level", level}, {"try_num", static_cast<int>(traced.size())}}));
  EXPECT_EQ(h.rt().service<engine::SceneManager>().getSceneName("current"), scene->name());
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const char* app : {"stonebloom", "bellpath", "rainglass", "shellcove"})
    for (Where w : {Where::FirstLevel, Where::FirstOfSecondStage, Where::LastOfLastStage})
      cases.push_back({app, w});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryApp, WholeLevel, testing::ValuesIn(all_cases()), case_name);

}  // namespace
