// The board on the headless harness: drop-in and centring, traces through injected touches,
// clearing with its callbacks, gravity and closing over the frames, tries, hints, and the
// letter blocks' looks and steps.
#include "game/gameengine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/png_fixture.h"
#include "engine/random.h"
#include "engine/stage.h"
#include "game/info_game.h"
#include "game/obj_block.h"
#include "support/board_helpers.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/progress_sections.h"

namespace {

using game::BlockPtr;
using game::Cell;
using game::gameengine;
namespace ig = game::info_game;
namespace hb = harness::board;

constexpr double kLayerX = 264, kLayerY = 860;

harness::Options board_options(const std::string& app = "stonebloom") {
  harness::Options o;
  o.resource_dir = harness::source_dir() + "/tests/game/fixtures/board";
  o.app = app;
  return o;
}

class BoardTest : public ::testing::Test {
 protected:
  explicit BoardTest(const std::string& app = "stonebloom") : h(board_options(app)) {
    progress_test::add_sections();  // the game type comes from app info
    h.rt().service<engine::Stage>().set_content_size(640, 960);
    layer = engine::display::newGroup();
    layer->set_x(kLayerX);
    layer->set_y(kLayerY);
  }

  std::shared_ptr<gameengine> load(const engine::json& record) {
    board = gameengine::create(record);
    if (!board) return nullptr;
    layer->insert(board);
    board->init(layer->x(), layer->y());
    board->onSelected = [this](gameengine&, const std::vector<BlockPtr>* blocks, std::optional<int> step) {
      if (!blocks) {
        events.push_back("selected:end");
        return;
      }
      events.push_back("selected:" + std::to_string(blocks->size()));
      last_run = *blocks;
      last_step = step;
    };
    board->beforeClear = [this](gameengine&) { events.push_back("before"); };
    board->onClear = [this](gameengine&) { events.push_back("clear"); };
    board->onLevelComplated = [this](gameengine&) { events.push_back("complete"); };
    return board;
  }

  std::string run_text() const {
    std::string s;
    for (const auto& b : last_run) s.push_back(b->letter());
    return s;
  }

  // Columns listed from row 1 up, as the grid stands now.
  std::vector<std::string> columns() const {
    std::vector<std::string> out;
    for (int x = 1; x <= 8; ++x) {
      std::string col;
      for (int y = 1; y <= 11; ++y) {
        BlockPtr b = board->getBlock(x, y);
        col.push_back(b ? b->letter() : '@');
      }
      while (!col.empty() && col.back() == '@') col.pop_back();
      out.push_back(col);
    }
    return out;
  }

  // Every block on the grid knows its cell and stands at its cell's centre.
  void expect_settled_pictures() const {
    for (int x = 1; x <= 8; ++x)
      for (int y = 1; y <= 11; ++y)
        if (BlockPtr b = board->getBlock(x, y)) {
          EXPECT_EQ(b->pos(), (Cell{x, y}));
          engine::Point at = board->getDisplayPosition(x, y);
          EXPECT_EQ(b->x(), at.x);
          EXPECT_EQ(b->y(), at.y);
        }
  }

  harness::Harness h;
  engine::GroupPtr layer;
  std::shared_ptr<gameengine> board;
  std::vector<std::string> events;
  std::vector<BlockPtr> last_run;
  std::optional<int> last_step;
};

// ---------------------------------------------------------------- load

TEST_F(BoardTest, ReadyComesWithTheLastBlockMadeNotTheLongestDrop) {
  ASSERT_TRUE(load(hb::record({"", "", "", "", "", "", "ABCDEFGHIJK", "L"}, "L")));
  EXPECT_EQ(board->gamestate, ig::GAMESTATE_LOADING);
  EXPECT_EQ(board->offsetX, 0);
  // Columns 1 to 6 are empty, so the grid closes at once: column 7's top key is now at (1, 11).
  BlockPtr top = board->getBlock(1, 11);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->letter(), 'K');
  EXPECT_EQ(top->sp()->y(), -(800 + 150 * 11));
  h.frames(29);  // 967 ms
  EXPECT_EQ(board->gamestate, ig::GAMESTATE_LOADING);
  h.frames(1);  // 1000 ms: 500 + 100 x 1 + 50 x 8
  EXPECT_EQ(board->gamestate, ig::GAMESTATE_READY);
  EXPECT_LT(top->sp()->y(), 0);  // column 7's top key drops for 1950 ms
  h.advance_ms(960);
  EXPECT_EQ(top->sp()->y(), 0);
}

TEST_F(BoardTest, CentresTheUsedColumnsOnce) {
  struct Case {
    std::vector<std::string> columns;
    double offsetX;
    std::vector<std::string> settled;
  } cases[] = {
      {{"A", "B", "C", "D", "E"}, 99, {"A", "B", "C", "D", "E", "", "", ""}},
      {{"A", "", "", "", "", "", "", "H"}, 0, {"A", "H", "", "", "", "", "", ""}},
      {{"", "A", "B", "C", "D", "E"}, 66, {"A", "B", "C", "D", "E", "", "", ""}},
      {{}, 264, {"", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetX);
    if (board) board->removeSelf();
    ASSERT_TRUE(load(hb::record(c.columns, "AB")));
    EXPECT_EQ(board->offsetX, c.offsetX);
    EXPECT_EQ(board->x(), c.offsetX);
    EXPECT_TRUE(hb::settle(h, *board));
    EXPECT_EQ(columns(), c.settled);
    EXPECT_EQ(board->offsetX, c.offsetX);  // closing columns does not move the board again
    expect_settled_pictures();
  }
}

TEST_F(BoardTest, ABlockAboveAGapFallsOnceReady) {
  ASSERT_TRUE(load(hb::record({"@@A"}, "A")));
  BlockPtr a = board->getBlock(1, 1);  // the grid settles at once ...
  ASSERT_TRUE(a);
  EXPECT_EQ(a->letter(), 'A');
  h.advance_ms(500);
  EXPECT_EQ(a->y(), board->getDisplayPosition(1, 3).y);  // ... the picture only once READY
  EXPECT_FALSE(board->isBlocksMoving);
  h.advance_ms(400);  // 850 ms: READY
  EXPECT_EQ(board->gamestate, ig::GAMESTATE_READY);
  EXPECT_TRUE(hb::settle(h, *board));
  expect_settled_pictures();
}

TEST_F(BoardTest, MapsPointsToCellsAndReadsOffTheGridAsEmpty) {
  ASSERT_TRUE(load(hb::record({"A", "B", "C", "D", "E"}, "AB")));  // offsetX 99
  struct Case {
    double px, py;
    Cell cell;
  } cases[] = {
      {99 + 33, -99, {5, 1}},  // the border between columns 4 and 5, and between rows 1 and 2
      {99 + 32.9, -100, {4, 2}}, {99, -20, {4, 0}},  // row 0: off the grid
      {99 - 198, -726, {1, 11}}, {99 + 264 + 34, -66, {9, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(board->getMappedPosition(c.px, c.py), c.cell) << c.px << "," << c.py;
  EXPECT_FALSE(board->getBlock(0, 5));
  EXPECT_FALSE(board->getBlock(9, 1));
  EXPECT_FALSE(board->getBlock(3, 12));
  EXPECT_FALSE(board->getBlock(std::nullopt, 1));
  EXPECT_FALSE(board->getBlock(1, std::nullopt));
  EXPECT_TRUE(board->getBlock(1, 1));
}

TEST_F(BoardTest, RecordsTheBoardCannotPlayDoNotLoad) {
  std::string map = hb::map_from_columns({"CAT"});
  for (const engine::json& rec :
       {engine::json(nullptr), engine::json{{"map", map.substr(3)}, {"words", "CAT"}},
        engine::json{{"map", map}}, engine::json{{"map", map}, {"words", ""}}}) {
    EXPECT_FALSE(gameengine::create(rec)) << rec.dump();
  }
  auto log = engine::Files::read(tiltmoss::log::_getErrorLogFile());
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("88"), std::string::npos);
  EXPECT_NE(log->find("no words"), std::string::npos);
}

TEST_F(BoardTest, UninitStopsTheReadyTimerAndTheHandlers) {
  ASSERT_TRUE(load(hb::record({"AB", "C", "D"}, "AC")));
  EXPECT_EQ(board->x(), 165);
  board->uninit();
  EXPECT_EQ(board->x(), 0);
  EXPECT_TRUE(board->chkClear());
  h.advance_ms(2500);
  EXPECT_EQ(board->gamestate, ig::GAMESTATE_LOADING);
  hb::trace(*board, {{1, 1}, {2, 1}});
  EXPECT_EQ(board->get_level_try_num(), 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(BoardTest, ABoardLetGoBeforeItIsReadyIsNotTouched) {
  ASSERT_TRUE(load(hb::record({"AB", "C"}, "AC")));
  board->removeSelf();
  board.reset();
  h.advance_ms(2500);  // the drop-in timer and the frame step find nothing to act on
  SUCCEED();
}

// ---------------------------------------------------------------- selection

// Five full columns a-o: offsetX 99, cells (1..5, 1..3).
engine::json letters_board(const std::string& words) {
  return hb::record({"abc", "def", "ghi", "jkl", "mno"}, words);
}

TEST_F(BoardTest, TraceSelectsAStraightRunFromTheHead) {
  ASSERT_TRUE(load(letters_board("zz")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{3, 2}, {5, 3}}, false);
  EXPECT_EQ(run_text(), "hkn");
  EXPECT_EQ(last_step, 1);
  EXPECT_EQ(board->selectDir, ig::WORD_DIR_HORIZONTAL);
  for (const auto& b : last_run) EXPECT_EQ(b->state(), ig::KEY_STATE_SELECTED);
  hb::trace(*board, {{3, 2}}, false);  // the finger back on the head: moved to it
  hb::touch_at("moved", hb::cell_point(*board, {3, 2}));
  EXPECT_EQ(run_text(), "h");
  EXPECT_EQ(last_step, -1);
  hb::touch_at("ended", hb::cell_point(*board, {3, 2}));
  EXPECT_EQ(board->selectedWord, "h");
  EXPECT_EQ(board->get_level_try_num(), 1);  // the first gesture was never released
  for (int x = 1; x <= 5; ++x)
    for (int y = 1; y <= 3; ++y) EXPECT_EQ(board->getBlock(x, y)->state(), ig::KEY_STATE_NORMAL);
}

TEST_F(BoardTest, ARunOfTwoOrMoreHoldsWhileTheFingerCrossesEmptyCells) {
  ASSERT_TRUE(load(letters_board("zz")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{1, 1}, {2, 1}, {2, 4}}, false);  // toward (2, 4): vertical, up to the gap
  EXPECT_EQ(run_text(), "abc");
  size_t calls = events.size();
  hb::touch_at("moved", hb::cell_point(*board, {2, 5}));
  hb::touch_at("moved", hb::cell_point(*board, {6, 1}));
  EXPECT_EQ(events.size(), calls);                        // empty cells one after another: nothing recomputed
  hb::touch_at("moved", hb::cell_point(*board, {4, 1}));  // a block again: horizontal from the head
  EXPECT_EQ(run_text(), "adgj");
  hb::touch_at("ended", hb::cell_point(*board, {4, 1}));
  EXPECT_EQ(board->selectedWord, "adgj");
}

TEST_F(BoardTest, AHeadAloneIsRecomputedOnEveryMove) {
  ASSERT_TRUE(load(letters_board("zz")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{5, 3}, {6, 3}, {6, 4}, {5, 6}}, false);
  EXPECT_EQ(events, (std::vector<std::string>{"selected:1", "selected:1", "selected:1", "selected:1"}));
  hb::touch_at("ended", hb::cell_point(*board, {5, 6}));
}

TEST_F(BoardTest, ReachingTheScreenEdgeReleasesTheRunAndTheGestureCountsOnce) {
  ASSERT_TRUE(load(letters_board("adgjm")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{1, 1}, {3, 1}}, false);
  engine::Point row1 = hb::cell_point(*board, {1, 1});
  hb::touch_at("moved", {635, row1.y});  // within 10 px of the right edge
  EXPECT_EQ(board->clearedWords, (std::vector<std::string>{"adgjm"}));
  EXPECT_FALSE(board->headBlock);
  hb::touch_at("moved", hb::cell_point(*board, {1, 2}));  // back onto a block: a new run
  EXPECT_EQ(run_text(), "b");
  hb::touch_at("ended", hb::cell_point(*board, {1, 2}));
  EXPECT_EQ(board->get_level_try_num(), 1);
  EXPECT_EQ(board->clearedWords.size(), 1u);
}

TEST_F(BoardTest, TakeFocusHandsADragThatBeganElsewhereToTheBoard) {
  ASSERT_TRUE(load(letters_board("mjg")));
  ASSERT_TRUE(hb::settle(h, *board));
  // A layer above the board that claims the touch, as a layout node would, and hands it over.
  auto cover = engine::display::newRect(nullptr, 320, 480, 640, 960);
  cover->set_alpha(0.01);
  cover->add_touch_listener([this](const engine::TouchEvent& e) {
    if (e.phase == "moved") board->takeFocus(e);
    return true;
  });
  hb::touch_at("began", hb::cell_point(*board, {7, 1}));
  hb::touch_at("moved", hb::cell_point(*board, {7, 2}));
  EXPECT_TRUE(board->isFocus);
  EXPECT_FALSE(board->headBlock);
  hb::touch_at("moved", hb::cell_point(*board, {6, 1}));  // still no block: no run
  EXPECT_FALSE(board->headBlock);
  hb::touch_at("moved", hb::cell_point(*board, {5, 1}));
  hb::touch_at("moved", hb::cell_point(*board, {3, 1}));
  EXPECT_EQ(run_text(), "mjg");
  hb::touch_at("ended", hb::cell_point(*board, {3, 1}));
  EXPECT_EQ(board->clearedWords, (std::vector<std::string>{"mjg"}));
  EXPECT_EQ(board->get_level_try_num(), 1);
  EXPECT_FALSE(board->isFocus);
}

TEST_F(BoardTest, FocusRectConfinesWhereARunStartsAndGrows) {
  ASSERT_TRUE(load(letters_board("ad")));
  ASSERT_TRUE(hb::settle(h, *board));
  engine::Point a = hb::cell_point(*board, {1, 1});
  board->focusRect = gameengine::FocusRect{a.x - 33, a.y - 33, a.x + 33, a.y + 33};
  hb::trace(*board, {{3, 1}}, false);  // outside: the board holds the touch, no head
  EXPECT_TRUE(board->isFocus);
  EXPECT_FALSE(board->headBlock);
  hb::touch_at("moved", {a.x + 29, a.y});  // inside, 4 px from the edge: within the 5 px inset
  EXPECT_FALSE(board->headBlock);
  hb::touch_at("moved", a);
  ASSERT_TRUE(board->headBlock);
  hb::touch_at("moved", hb::cell_point(*board, {2, 1}));  // outside: ignored
  EXPECT_EQ(run_text(), "a");
  hb::touch_at("ended", hb::cell_point(*board, {2, 1}));
  EXPECT_EQ(board->selectedWord, "a");
  EXPECT_TRUE(board->clearedWords.empty());
}

TEST_F(BoardTest, RmvFocusReleasesTheRunWithoutATry) {
  ASSERT_TRUE(load(letters_board("adgjm")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{1, 1}, {5, 1}}, false);
  board->rmvFocus();
  EXPECT_EQ(board->clearedWords, (std::vector<std::string>{"adgjm"}));
  EXPECT_FALSE(board->isFocus);
  hb::touch_at("ended", hb::cell_point(*board, {5, 1}));
  EXPECT_EQ(board->get_level_try_num(), 0);
}

TEST_F(BoardTest, TouchesWhileBlocksMoveAreDroppedWhole) {
  ASSERT_TRUE(load(hb::record({"abc", "def"}, "ad")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{1, 1}, {2, 1}});
  EXPECT_EQ(board->get_level_try_num(), 1);
  hb::touch_at("began", hb::cell_point(*board, {1, 2}));  // on b, before the fade ends
  ASSERT_TRUE(board->headBlock);
  for (int i = 0; i < 30 && !board->isBlocksMoving; ++i) h.frames(1);
  ASSERT_TRUE(board->isBlocksMoving);
  EXPECT_TRUE(hb::touch_at("ended", hb::cell_point(*board, {1, 2})));  // consumed, nothing else
  EXPECT_EQ(board->get_level_try_num(), 1);
  EXPECT_TRUE(board->isFocus);
  EXPECT_EQ(board->headBlock->letter(), 'b');
  ASSERT_TRUE(hb::settle(h, *board));
  // The next gesture begins on an empty cell and so goes on from the old head (b, fallen to
  // row 1) toward the last cell accepted, (1, 2), where c now stands.
  hb::trace(*board, {{5, 5}});
  EXPECT_EQ(board->selectedWord, "bc");
  EXPECT_EQ(board->get_level_try_num(), 2);
  EXPECT_FALSE(board->isFocus);
}

TEST_F(BoardTest, ATouchOnAnEmptyCellCountsATryAndNothingElse) {
  ASSERT_TRUE(load(letters_board("ad")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{6, 6}});
  EXPECT_EQ(board->get_level_try_num(), 1);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(board->clearedWords.empty());
}

// ---------------------------------------------------------------- clearing

TEST_F(BoardTest, ClearsInTheCallbackOrderAndCompletesOnTheLastWord) {
  ASSERT_TRUE(load(hb::record({"AB", "C"}, "AC,B")));
  ASSERT_TRUE(hb::settle(h, *board));
  BlockPtr a = board->getBlock(1, 1), b = board->getBlock(1, 2);
  hb::trace(*board, {{1, 1}, {2, 1}});
  EXPECT_EQ(events, (std::vector<std::string>{"selected:1", "selected:2", "selected:2", "before", "clear",
                                              "selected:end"}));
  EXPECT_EQ(a->state(), ig::KEY_STATE_CLEAR);
  EXPECT_FALSE(board->getBlock(2, 1));  // emptied at once ...
  EXPECT_EQ(board->getBlock(1, 2), b);  // ... and nothing falls before the fade ends
  h.advance_ms(300);
  EXPECT_EQ(a->alpha(), 0);
  EXPECT_EQ(a->xScale(), 1.2);
  EXPECT_EQ(board->getBlock(1, 1), b);
  ASSERT_TRUE(hb::settle(h, *board));
  expect_settled_pictures();

  events.clear();
  hb::trace(*board, {{1, 1}});
  EXPECT_EQ(events, (std::vector<std::string>{"selected:1", "selected:1", "selected:1", "before", "clear",
                                              "selected:end", "complete"}));
  EXPECT_EQ(board->clearedWords, (std::vector<std::string>{"AC", "B"}));
  EXPECT_EQ(board->get_level_try_num(), 2);
  EXPECT_TRUE(board->chkClear());
}

TEST_F(BoardTest, ACallbackThatFailsDoesNotStopTheRelease) {
  ASSERT_TRUE(load(hb::record({"A"}, "A")));
  ASSERT_TRUE(hb::settle(h, *board));
  board->onClear = [](gameengine&) { throw std::runtime_error("scene failed"); };
  hb::trace(*board, {{1, 1}});
  EXPECT_EQ(events.back(), "complete");
  EXPECT_FALSE(board->headBlock);
  auto log = engine::Files::read(tiltmoss::log::_getErrorLogFile());
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("scene failed"), std::string::npos);
}

TEST_F(BoardTest, AWrongRunGoesBackToNormal) {
  ASSERT_TRUE(load(hb::record({"AB", "C"}, "AC,B")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{2, 1}, {1, 1}});  // CA: the reversal of a word is not a word
  EXPECT_EQ(board->selectedWord, "CA");
  EXPECT_TRUE(board->clearedWords.empty());
  EXPECT_EQ(board->getBlock(1, 1)->state(), ig::KEY_STATE_NORMAL);
  EXPECT_EQ(board->getBlock(2, 1)->state(), ig::KEY_STATE_NORMAL);
  EXPECT_EQ(events.back(), "selected:end");
}

TEST_F(BoardTest, ColumnsCloseOverTheFramesAfterTwoQuickClears) {
  // A, D, E, B, F, C on row 1; DE and then F go before their fades end: the grid passes through
  // [A, -, -, B, -, C], which one rebuild cannot fully close.
  ASSERT_TRUE(load(hb::record({"A", "D", "E", "B", "F", "C"}, "DE,F")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{2, 1}, {3, 1}});
  hb::trace(*board, {{5, 1}});
  EXPECT_EQ(board->clearedWords, (std::vector<std::string>{"DE", "F"}));
  ASSERT_TRUE(hb::settle(h, *board));
  EXPECT_EQ(columns(), (std::vector<std::string>{"A", "B", "C", "", "", "", "", ""}));
  expect_settled_pictures();
}

TEST_F(BoardTest, ThePlainTraceCallPlaysTheSameRules) {
  ASSERT_TRUE(load(hb::record({"AB", "C"}, "AC,B")));
  ASSERT_TRUE(hb::settle(h, *board));
  board->trace({{1, 1}, {2, 1}});
  ASSERT_TRUE(hb::settle(h, *board));
  board->trace({{1, 1}});
  EXPECT_EQ(events.back(), "complete");
  EXPECT_EQ(board->get_level_try_num(), 2);
}

// ---------------------------------------------------------------- hints

TEST_F(BoardTest, HintsNameTheBlocksOfTheNextWord) {
  ASSERT_TRUE(load(hb::record(
      {"CAT", "DOG"}, "CAT,DOG",
      {hb::node("1,1,1,1,2", {hb::node("2,1,1,1,1")}), hb::node("1,2,1,1,1", {hb::node("2,1,1,1,2")})})));
  ASSERT_TRUE(hb::settle(h, *board));
  auto& rnd = h.rt().service<engine::Random>();
  rnd.set_seed(11);
  gameengine::HintRecord first = board->getHint();
  rnd.set_seed(11);
  EXPECT_EQ(board->getHint().word, first.word);  // the same seed gives the same pick
  EXPECT_EQ(first.ret, ig::GAME_WORD_ORDER_CORRECT);
  std::string letters;
  for (const auto& b : first.blocks) letters.push_back(b->letter());
  EXPECT_EQ(letters, first.word);
  EXPECT_EQ(first.offsetX, 198);

  hb::trace(*board, {{1, 1}, {1, 3}});  // CAT
  ASSERT_TRUE(hb::settle(h, *board));
  gameengine::HintRecord next = board->getHint();
  EXPECT_EQ(next.ret, ig::GAME_WORD_ORDER_CORRECT);
  EXPECT_EQ(next.word, "DOG");
  ASSERT_EQ(next.blocks.size(), 3u);
  EXPECT_EQ(next.blocks[0]->pos(), (Cell{1, 1}));

  board->clearedWords.push_back("CAT");  // a word cleared a second time leaves the tree
  gameengine::HintRecord off = board->getHint();
  EXPECT_EQ(off.ret, ig::GAME_WORD_ORDER_INCORRECT);
  EXPECT_EQ(off.errorWord, "CAT");
  EXPECT_TRUE(off.blocks.empty());
}

// ---------------------------------------------------------------- letter blocks

TEST(KeyImage, LetterFrames) {
  struct Case {
    char letter;
    int frame;
  } cases[] = {{'A', 10}, {'S', 28}, {'T', 1}, {'Z', 7}, {'a', 10}};
  for (const Case& c : cases) EXPECT_EQ(game::key_image::letter_frame(c.letter), c.frame) << c.letter;
}

TEST_F(BoardTest, KeyImageShowsTheLetterAsGivenAndTheFrameOfItsState) {
  ASSERT_TRUE(load(hb::record({"a"}, "a")));
  BlockPtr a = board->getBlock(1, 1);
  EXPECT_EQ(a->sp()->label()->text(), "a");
  EXPECT_EQ(a->sp()->shownFrame(), 10);
  a->setState(ig::KEY_STATE_SELECTED);
  EXPECT_EQ(a->sp()->shownFrame(), 30);
  a->setState(ig::KEY_STATE_HINT);
  EXPECT_EQ(a->sp()->shownFrame(), 29);
  EXPECT_EQ(a->sp()->label()->fillColor().r, 1);  // white on the hint key of this game type
  a->setState(ig::KEY_STATE_NORMAL);
  EXPECT_EQ(a->sp()->shownFrame(), 10);
  EXPECT_EQ(a->sp()->label()->fillColor().r, 0);
}

// The hint key's letter is white where the key art is dark, black elsewhere.
TEST(KeyImage, HintLabelColourByGameType) {
  struct Case {
    const char* app;
    double label;  // red channel of the letter's colour: 1 white, 0 black
  } cases[] = {{"stonebloom", 1}, {"bellpath", 1}, {"rainglass", 0}, {"shellcove", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    harness::Harness h(board_options(c.app));
    progress_test::add_sections();
    h.rt().service<engine::Stage>().set_content_size(640, 960);
    auto board = gameengine::create(hb::record({"a"}, "a"));
    ASSERT_TRUE(board);
    board->init(kLayerX, kLayerY);
    BlockPtr a = board->getBlock(1, 1);
    a->setState(ig::KEY_STATE_HINT);
    EXPECT_EQ(a->sp()->shownFrame(), 29);
    EXPECT_EQ(a->sp()->label()->fillColor().r, c.label);
    a->setState(ig::KEY_STATE_NORMAL);
    EXPECT_EQ(a->sp()->label()->fillColor().r, 0);
    board->uninit();
  }
}

class RainglassBoardTest : public BoardTest {
 protected:
  RainglassBoardTest() : BoardTest("rainglass") {}
};

TEST_F(RainglassBoardTest, HintLabelStaysBlack) {
  ASSERT_TRUE(load(hb::record({"a"}, "a")));
  BlockPtr a = board->getBlock(1, 1);
  a->setState(ig::KEY_STATE_HINT);
  EXPECT_EQ(a->sp()->shownFrame(), 29);
  EXPECT_EQ(a->sp()->label()->fillColor().r, 0);
}

TEST_F(BoardTest, ABlockStepsTowardItsCellAtMost25PxPerAxis) {
  ASSERT_TRUE(load(hb::record({"A"}, "A")));
  BlockPtr a = board->getBlock(1, 1);
  engine::Point at = board->getDisplayPosition(1, 1);
  a->set_x(at.x - 30);
  a->set_y(at.y - 60);
  std::vector<std::pair<double, double>> steps;
  while (a->on_frame()) steps.push_back({a->x() - at.x, a->y() - at.y});
  EXPECT_EQ(steps, (std::vector<std::pair<double, double>>{{-5, -35}, {0, -10}, {0, 0}}));
}

TEST_F(BoardTest, AClearedBlockNeverChangesStateAgain) {
  ASSERT_TRUE(load(hb::record({"AB"}, "A")));
  ASSERT_TRUE(hb::settle(h, *board));
  BlockPtr a = board->getBlock(1, 1);
  a->clear();
  h.frames(3);
  a->setState(ig::KEY_STATE_NORMAL);
  EXPECT_EQ(a->state(), ig::KEY_STATE_CLEAR);
  h.advance_ms(300);
  EXPECT_EQ(a->alpha(), 0);  // the fade went on
}

TEST_F(BoardTest, ASelectedHintLosesItsWobble) {
  ASSERT_TRUE(load(hb::record({"AB"}, "A")));
  ASSERT_TRUE(hb::settle(h, *board));
  BlockPtr a = board->getBlock(1, 1), b = board->getBlock(1, 2);
  h.rt().service<engine::Random>().set_seed(5);
  a->setState(ig::KEY_STATE_HINT);
  b->setState(ig::KEY_STATE_HINT);
  EXPECT_EQ(board->child(board->numChildren() - 1), b);  // a hinted block comes to the front
  h.advance_ms(400);
  // Each wobble drew its own step times, so the two are out of step.
  EXPECT_NE(a->rotation(), b->rotation());
  EXPECT_NE(a->rotation(), 0);
  a->setState(ig::KEY_STATE_SELECTED);
  EXPECT_EQ(a->rotation(), 0);
  EXPECT_EQ(a->xScale(), 1);
  EXPECT_EQ(a->yScale(), 1);
  EXPECT_EQ(a->sp()->shownFrame(), 30);
  double r = a->rotation();
  h.advance_ms(200);
  EXPECT_EQ(a->rotation(), r);
}

TEST_F(BoardTest, AHintedBlockComesToTheFrontOfTheBoard) {
  ASSERT_TRUE(load(hb::record({"ABC"}, "A")));
  ASSERT_TRUE(hb::settle(h, *board));
  BlockPtr a = board->getBlock(1, 1);
  ASSERT_NE(board->child(board->numChildren() - 1), a);
  a->setState(ig::KEY_STATE_HINT);
  EXPECT_EQ(board->child(board->numChildren() - 1), a);
}

// The wobble's two steps last 100 ms plus a draw from 1 to 100 each, drawn when it starts. A
// step's length is read off the linear swing of the rotation one frame into it: 4 degrees
// out in step 1, 8 degrees across in step 2.
TEST_F(BoardTest, TheHintWobbleStepsLastAHundredMsPlusTheirDraws) {
  ASSERT_TRUE(load(hb::record({"AB"}, "A")));
  ASSERT_TRUE(hb::settle(h, *board));
  BlockPtr a = board->getBlock(1, 1);
  auto& rnd = h.rt().service<engine::Random>();
  for (uint64_t seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    a->setState(ig::KEY_STATE_NORMAL);
    rnd.set_seed(seed);
    const double r1 = static_cast<double>(rnd.range(1, 100));
    const double r2 = static_cast<double>(rnd.range(1, 100));
    rnd.set_seed(seed);
    double t = h.rt().now_ms();
    a->setState(ig::KEY_STATE_HINT);
    h.frames(1);
    EXPECT_NEAR(4 * (h.rt().now_ms() - t) / a->rotation(), 100 + r1, 0.01);
    for (int i = 0; i < 20 && a->rotation() != 4; ++i) h.frames(1);
    ASSERT_EQ(a->rotation(), 4);
    EXPECT_DOUBLE_EQ(a->xScale(), 1.2);
    t = h.rt().now_ms();
    h.frames(1);
    EXPECT_NEAR(8 * (h.rt().now_ms() - t) / (4 - a->rotation()), 100 + r2, 0.01);
    for (int i = 0; i < 20 && a->rotation() != -4; ++i) h.frames(1);
    EXPECT_EQ(a->rotation(), -4);
    EXPECT_DOUBLE_EQ(a->xScale(), 1);
  }
}

// A touch that begins on the board also reaches what lies beneath it.
TEST_F(BoardTest, TheBeganTouchIsPassedOnBeneathTheBoard) {
  auto under = engine::display::newRect(nullptr, 320, 480, 640, 960);
  std::vector<std::string> phases;
  under->add_touch_listener([&phases](const engine::TouchEvent& e) {
    phases.push_back(e.phase);
    return true;
  });
  under->toBack();
  ASSERT_TRUE(load(letters_board("ad")));
  ASSERT_TRUE(hb::settle(h, *board));
  hb::trace(*board, {{1, 1}, {2, 1}});
  EXPECT_EQ(phases, std::vector<std::string>{"began"});  // the rest of the gesture is the board's
  EXPECT_EQ(board->clearedWords, (std::vector<std::string>{"ad"}));
}

}  // namespace

namespace {

// With the key sheet present the keys are sprites of its frames: letter frame, 30, 29.
TEST(KeySheet, BlocksShowTheSheetFramesOfTheirStates) {
  harness::TempDir res;
  std::filesystem::create_directories(res.path() + "/res/images");
  std::filesystem::create_directories(res.path() + "/apps/stonebloom/tiltmoss_app/dat");
  engine::Files::write_atomic(res.path() + "/res/images/keys.png",
                              fixture::make_png(680, 204, [](int, int) { return 0xFFFFFFFFu; }));
  engine::Files::write_atomic(res.path() + "/apps/stonebloom/tiltmoss_app/dat/appcfg_google.jsn",
                              R"({"gametype": "stonebloom"})");
  harness::Options o;
  o.resource_dir = res.path();
  harness::Harness h(o);
  h.rt().service<engine::Stage>().set_content_size(640, 960);
  auto board = gameengine::create(hb::record({"TA"}, "TA"));
  ASSERT_TRUE(board);
  ASSERT_TRUE(board->keySheet);
  EXPECT_EQ(board->keySheet->frame_count(), 30);
  board->init(264, 860);
  BlockPtr t = board->getBlock(1, 1), a = board->getBlock(1, 2);
  ASSERT_TRUE(t->sp()->sprite());
  EXPECT_EQ(t->sp()->sprite()->sheetFrame(), 1);
  EXPECT_EQ(a->sp()->sprite()->sheetFrame(), 10);
  a->setState(ig::KEY_STATE_SELECTED);
  EXPECT_EQ(a->sp()->sprite()->sheetFrame(), 30);
  a->setState(ig::KEY_STATE_HINT);
  EXPECT_EQ(a->sp()->sprite()->sheetFrame(), 29);
  a->setState(ig::KEY_STATE_NORMAL);
  EXPECT_EQ(a->sp()->sprite()->sheetFrame(), 10);
  board->uninit();
}

}  // namespace
