// Ten thousand random gestures on full boards, through the engine's touch input and the
// virtual clock: touches anywhere (off the board, at the screen's edges, over gaps, while
// blocks move), releases, cancels, unreleased fingers, focus taken and dropped. The board must
// never crash and its grid must stay consistent with its blocks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/random.h"
#include "engine/stage.h"
#include "game/gameengine.h"
#include "game/info_game.h"
#include "support/board_helpers.h"
#include "support/harness.h"

namespace {

using game::BlockPtr;
using game::Cell;
using game::gameengine;
namespace hb = harness::board;

// A full 8 x 11 board of random letters whose words are every run of two or three letters that
// can be traced on it as it is loaded, so that random traces clear words often.
engine::json full_board(engine::Random& rnd) {
  std::vector<std::string> cols(8);
  for (auto& c : cols)
    for (int y = 0; y < 11; ++y) c.push_back(static_cast<char>('a' + rnd.range(0, 5)));
  std::set<std::string> words;
  auto at = [&](int x, int y) { return cols[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)]; };
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 11; ++y)
      for (int len = 2; len <= 3; ++len) {
        std::string up, right;
        for (int i = 0; i < len; ++i) {
          if (y + i <= 11) up.push_back(at(x, y + i));
          if (x + i <= 8) right.push_back(at(x + i, y));
        }
        if (static_cast<int>(up.size()) == len) words.insert(up);
        if (static_cast<int>(right.size()) == len) words.insert(right);
      }
  std::string joined;
  for (const auto& w : words) joined += (joined.empty() ? "" : ",") + w;
  return hb::record(cols, joined);
}

void expect_consistent(const gameengine& board, int total) {
  std::set<int> ids;
  int cleared_letters = 0;
  for (const auto& w : board.clearedWords) cleared_letters += static_cast<int>(w.size());
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 11; ++y) {
      BlockPtr b = board.getBlock(x, y);
      if (!b) continue;
      ASSERT_EQ(b->pos(), (Cell{x, y}));
      ASSERT_NE(b->state(), game::info_game::KEY_STATE_CLEAR);
      ASSERT_TRUE(ids.insert(b->id()).second);
    }
  ASSERT_EQ(static_cast<int>(ids.size()) + cleared_letters, total);
}

// After the board has settled: no block above a gap, and every picture on its cell.
void expect_settled(const gameengine& board) {
  for (int x = 1; x <= 8; ++x)
    for (int y = 2; y <= 11; ++y) {
      if (board.getBlock(x, y)) {
        ASSERT_TRUE(board.getBlock(x, y - 1)) << x << "," << y;
      }
    }
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 11; ++y)
      if (BlockPtr b = board.getBlock(x, y)) {
        engine::Point at = board.getDisplayPosition(x, y);
        ASSERT_EQ(b->x(), at.x);
        ASSERT_EQ(b->y(), at.y);
      }
}

TEST(BoardSoak, TenThousandRandomGesturesKeepTheGridConsistent) {
  harness::Options o;
  o.resource_dir = harness::source_dir() + "/tests/game/fixtures/board";
  harness::Harness h(o);
  h.rt().service<engine::Stage>().set_content_size(640, 960);
  auto layer = engine::display::newGroup();
  layer->set_x(264);
  layer->set_y(860);
  engine::Random rnd(20261226);

  std::shared_ptr<gameengine> board;
  int total = 0, boards = 0, completed = 0, gestures_on_board = 0, clears = 0;
  auto fresh = [&] {
    if (board) {
      clears += static_cast<int>(board->clearedWords.size());
      board->uninit();
      board->removeSelf();
    }
    board = gameengine::create(full_board(rnd));
    ASSERT_TRUE(board);
    layer->insert(board);
    board->init(layer->x(), layer->y());
    board->onLevelComplated = [&](gameengine&) { ++completed; };
    total = 88;
    gestures_on_board = 0;
    ++boards;
    h.advance_ms(static_cast<double>(rnd.range(0, 2100)));
  };
  fresh();

  auto random_point = [&]() -> engine::Point {
    switch (rnd.range(0, 9)) {
      case 0:
        return {static_cast<double>(rnd.range(0, 640)), static_cast<double>(rnd.range(0, 960))};
      case 1:
        return {static_cast<double>(rnd.range(0, 1) ? rnd.range(0, 9) : rnd.range(631, 640)),
                static_cast<double>(rnd.range(0, 960))};
      default: {
        Cell c{static_cast<int>(rnd.range(0, 9)), static_cast<int>(rnd.range(0, 12))};
        return hb::cell_point(*board, c);
      }
    }
  };

  for (int g = 0; g < 10000; ++g) {
    hb::touch_at("began", random_point());
    int moves = static_cast<int>(rnd.range(0, 5));
    for (int m = 0; m < moves; ++m) {
      hb::touch_at("moved", random_point());
      if (rnd.range(0, 20) == 0) h.frames(1);
    }
    switch (rnd.range(0, 19)) {
      case 0:
        hb::touch_at("cancelled", random_point());
        break;
      case 1:
        board->rmvFocus();
        break;  // an advert takes the screen; the finger stays down
      case 2:
        break;  // the finger never lifts: the next began replaces it
      default:
        hb::touch_at("ended", random_point());
        break;
    }
    h.frames(static_cast<int>(rnd.range(0, 12)));
    ASSERT_NO_FATAL_FAILURE(expect_consistent(*board, total)) << "gesture " << g;
    ++gestures_on_board;
    if (board->chkClear() || gestures_on_board >= 400) {
      ASSERT_TRUE(hb::settle(h, *board, 600));
      ASSERT_NO_FATAL_FAILURE(expect_settled(*board)) << "gesture " << g;
      fresh();
    }
  }
  ASSERT_TRUE(hb::settle(h, *board, 600));
  ASSERT_NO_FATAL_FAILURE(expect_settled(*board));
  clears += static_cast<int>(board->clearedWords.size());
  // The soak is only worth its time if it cleared words and finished boards along the way.
  EXPECT_GT(clears, 500);
  EXPECT_GT(boards, 2);
  RecordProperty("boards", boards);
  RecordProperty("completed", completed);
}

}  // namespace
