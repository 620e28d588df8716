// Level records a damaged or hostile level file can hold: answer trees nested past what a board
// allows, and cell coordinates whose arithmetic no int can hold.
#include <gtest/gtest.h>

#include <climits>

#include "game/board_model.h"
#include "game/board_rules.h"
#include "game/gameengine.h"
#include "game/info_game.h"
#include "support/board_helpers.h"

namespace {

using engine::json;
using game::BoardModel;
using game::Cell;
namespace rules = game::board_rules;
namespace ig = game::info_game;
using harness::board::node;
using harness::board::record;

// An answer tree whose first word leads to a chain of words words long.
json chain(int words) {
  json list = json::array({node("1,1,1,1,1")});
  for (int i = 1; i < words; ++i) list = json::array({node("1,1,1,1,1", {list[0]})});
  return list;
}

TEST(LevelDamage, AnswerTreesDeeperThanABoardAllowsAreRefused) {
  struct Case {
    int words;
    bool loads;
  } cases[] = {
      {1, true}, {game::BoardGrid::kCells, true}, {game::BoardGrid::kCells + 1, false}, {120, false}};
  for (const auto& c : cases) {
    json r = record({"CAT"}, "CAT");
    r["ans"] = chain(c.words);
    std::string why;
    BoardModel m;
    EXPECT_EQ(m.load(r, &why), c.loads) << c.words;
    if (!c.loads) {
      EXPECT_EQ(why, "the level record's answer tree nests deeper than a board can");
    }
    harness::Harness h;
    EXPECT_EQ(game::gameengine::create(r) != nullptr, c.loads) << c.words;
  }
}

TEST(LevelDamage, CellArithmeticOutsideTheIntRangeIsNoCell) {
  struct Case {
    int x, y, dir, i;
    std::optional<Cell> cell;
  } cases[] = {
      {1, INT_MAX, ig::WORD_DIR_UP, 1, Cell{1, INT_MAX}}, {1, INT_MAX, ig::WORD_DIR_UP, 2, std::nullopt},
      {INT_MAX, 1, ig::WORD_DIR_RIGHT, 3, std::nullopt},  {INT_MIN, 1, ig::WORD_DIR_LEFT, 2, std::nullopt},
      {1, INT_MIN, ig::WORD_DIR_DOWN, 2, std::nullopt},   {1, 1, ig::WORD_DIR_DOWN, INT_MIN, std::nullopt},
      {3, 4, ig::WORD_DIR_LEFT, 3, Cell{1, 4}},
  };
  for (const auto& c : cases) {
    auto got = rules::letter_cell(c.x, c.y, c.dir, c.i);
    EXPECT_EQ(got.has_value(), c.cell.has_value()) << c.x << "," << c.y << " dir " << c.dir << " i " << c.i;
    if (got && c.cell) {
      EXPECT_EQ(got->x, c.cell->x);
      EXPECT_EQ(got->y, c.cell->y);
    }
  }
  // A hint over a node at the edge of the int range shows nothing instead of overflowing.
  BoardModel m;
  for (const char* dat : {"1,2147483647,1,3,1", "1,1,2147483647,1,1", "1,-2147483648,1,2,1"}) {
    SCOPED_TRACE(dat);
    ASSERT_TRUE(m.load(record({"CAT"}, "CAT", {node(dat)})));
    engine::Random rnd(1);
    auto r = m.hint(rnd);
    EXPECT_TRUE(r.cells.empty());
  }
}

}  // namespace
