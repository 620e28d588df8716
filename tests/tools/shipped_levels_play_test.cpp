// Shipped levels played on the real board in the headless harness: the game's level loader
// gives the record, the board drops the blocks in, each word of the answer is traced with
// injected touches from its first letter to its last, and the last word completes the level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/stage.h"
#include "game/board_hint.h"
#include "game/board_rules.h"
#include "game/gameengine.h"
#include "game/info_game.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace ig = game::info_game;
namespace hb = harness::board;

// Plays one record through; empty when the board reports the level complete with every word
// of the answer's first path cleared in order, else what went wrong.
std::string play(harness::Harness& h, const engine::json& record) {
  auto layer = engine::display::newGroup();
  layer->set_x(264);
  layer->set_y(860);
  auto board = game::gameengine::create(record);
  if (!board) return "the board does not load it";
  layer->insert(board);
  board->init(layer->x(), layer->y());
  bool complete = false;
  board->onSelected = [](game::gameengine&, const std::vector<game::BlockPtr>*, std::optional<int>) {};
  board->onLevelComplated = [&](game::gameengine&) { complete = true; };
  if (!hb::settle(h, *board)) return "the drop-in does not settle";
  std::string error;
  const engine::json* list = &board->ansData;
  size_t cleared = 0;
  while (list && list->is_array() && !list->empty()) {
    const engine::json& node = (*list)[0];
    auto n = game::board_hint::read_node(node, board->answerWords);
    std::vector<game::Cell> path;
    for (int i = 1; i <= static_cast<int>(n.word.size()); ++i)
      path.push_back(*game::board_rules::letter_cell(n.x, n.y, n.dir, i));
    hb::trace(*board, path);
    if (board->clearedWords.size() != ++cleared || board->clearedWords.back() != n.word) {
      error = "tracing " + n.word + " did not clear it";
      break;
    }
    if (!hb::settle(h, *board)) {
      error = "the board does not settle after " + n.word;
      break;
    }
    list = node.contains("ans") ? &node["ans"] : nullptr;
  }
  if (error.empty() && !complete) error = "the level does not complete";
  if (error.empty() && !board->chkClear()) error = "blocks are left";
  board->uninit();
  layer->removeSelf();
  h.frames(15);
  return error;
}

TEST(ShippedLevelsPlay, RecordsPlayThroughOnTheBoard) {
  for (const char* app : {"stonebloom", "bellpath", "rainglass", "shellcove"}) {
    SCOPED_TRACE(app);
    harness::Options o;
    o.app = app;
    harness::Harness h(o);
    progress_test::add_sections();
    h.rt().service<engine::Stage>().set_content_size(640, 960);
    // Level 1 comes from the first-run file until the tour is done; then one level of every
    // stage, each in this device's variant.
    for (int level : {1, 10, 11, 25, 37, 42, 58, 63, 74, 89, 95, 100}) {
      auto [record, variant] = ig::get_level_data(level);
      ASSERT_TRUE(record.is_object()) << level;
      EXPECT_EQ(play(h, record), "") << "level " << level << " variant " << variant;
    }
  }
}

// Every record of every level file, each variant, on the board.
class EveryShippedRecord : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryShippedRecord, PlaysThroughOnTheBoard) {
  const std::string app = GetParam();
  auto plan = levelgen::plan_for(app);
  ASSERT_TRUE(plan);
  harness::Options o;
  o.app = app;
  harness::Harness h(o);
  progress_test::add_sections();
  h.rt().service<engine::Stage>().set_content_size(640, 960);
  const std::string dir = harness::resource_dir() + "/apps/" + app + "/res/level/";
  int played = 0;
  for (int n = 1;; ++n) {
    auto text = engine::Files::read(dir + "levels-" + std::to_string(n) + ".jsn");
    if (!text) break;
    auto file = engine::parse_json(*text);
    ASSERT_TRUE(file && file->is_object()) << n;
    for (const auto& [key, record] : file->items()) {
      EXPECT_EQ(play(h, record), "") << key;
      ++played;
    }
  }
  EXPECT_EQ(played, 100 * plan->variants);

  // A record whose answer names the wrong place is caught.
  auto first = engine::parse_json(*engine::Files::read(dir + "levels-1.jsn"));
  engine::json broken = (*first)["1-1"];
  broken["ans"][0]["dat"] = "1,8,11,1,1";
  EXPECT_NE(play(h, broken), "");
}

INSTANTIATE_TEST_SUITE_P(Apps, EveryShippedRecord,
                         ::testing::Values("stonebloom", "bellpath", "rainglass", "shellcove"));

}  // namespace
