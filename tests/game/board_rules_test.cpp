// The rules of play on the plain grid: runs, word check, gravity and closing, records, hints.
#include "game/board_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "game/board_model.h"
#include "game/info_game.h"
#include "support/board_helpers.h"

namespace {

using game::BoardGrid;
using game::BoardModel;
using game::Cell;
namespace rules = game::board_rules;
namespace hint = game::board_hint;
namespace ig = game::info_game;
using harness::board::map_from_columns;
using harness::board::node;
using harness::board::record;
using harness::board::tree;

BoardGrid grid_of(const std::vector<std::string>& columns) {
  BoardGrid g;
  rules::place_map(g, map_from_columns(columns));
  return g;
}

// Columns listed from row 1 up, "" for an empty column: what a test reads back off the grid.
std::vector<std::string> columns_of(const BoardGrid& g) {
  std::vector<std::string> out;
  for (int x = 1; x <= BoardGrid::kWidth; ++x) {
    std::string col;
    // Empty rows below a block come out as '@' and those above the top block are trimmed, so a
    // floating block still shows: blocks on rows 1 and 3 read "A@B".
    for (int y = 1; y <= BoardGrid::kHeight; ++y) col.push_back(g.occupied(x, y) ? g.at(x, y).letter : '@');
    while (!col.empty() && col.back() == '@') col.pop_back();
    out.push_back(col);
  }
  return out;
}

TEST(BoardRules, SelectRunFollowsAxisAndStopsAtGaps) {
  // Row 2 holds blocks in columns 1 to 5 and 7; column 3 is three blocks tall.
  BoardGrid g = grid_of({"abc", "def", "ghi", "jkl", "mno", "", "pqr"});
  struct Case {
    Cell target;
    std::vector<Cell> run;
    bool horizontal;
    // Screen direction of the run: 1 for right or down, -1 for left or up, since row 1 is at the
    // bottom. A target on the head itself counts as vertical with -1, not as a tie.
    int step;
  } cases[] = {
      {{5, 3}, {{3, 2}, {4, 2}, {5, 2}}, true, 1},   // |dy| 1 < |dx| 2
      {{4, 3}, {{3, 2}, {4, 2}}, true, 1},           // a tie is horizontal
      {{3, 6}, {{3, 2}, {3, 3}}, false, -1},         // (3, 4) is empty: no jump over the gap
      {{3, 2}, {{3, 2}}, false, -1},                 // back on the head
      {{1, 1}, {{3, 2}, {2, 2}, {1, 2}}, true, -1},  // the target's row plays no part
      {{3, 1}, {{3, 2}, {3, 1}}, false, 1},          // down the board is down the screen
      {{8, 2}, {{3, 2}, {4, 2}, {5, 2}}, true, 1},   // column 6 is empty: (7, 2) is never reached
      {{0, 2}, {{3, 2}, {2, 2}, {1, 2}}, true, -1},  // off the grid
      {{3, 40}, {{3, 2}, {3, 3}}, false, -1},
  };
  for (const Case& c : cases) {
    rules::Run run = rules::select_run(g, {3, 2}, c.target.x, c.target.y);
    SCOPED_TRACE(testing::Message() << "target " << c.target.x << "," << c.target.y);
    EXPECT_EQ(run.cells, c.run);
    EXPECT_EQ(run.horizontal, c.horizontal);
    EXPECT_EQ(run.step, c.step);
  }
  // The text follows the order of the cells given, not the grid's: row 2 of columns 3, 2 and 1
  // holds h, e and b.
  EXPECT_EQ(rules::run_text(g, {{3, 2}, {2, 2}, {1, 2}}), "heb");
}

TEST(BoardRules, CheckAnswerIsExactAndKeepsEmptyPieces) {
  std::vector<std::string> words = rules::split_words("CAT,,DOG");
  ASSERT_EQ(words, (std::vector<std::string>{"CAT", "", "DOG"}));
  // The match takes the whole word as traced: other case, reversed letters and a prefix all fail.
  EXPECT_TRUE(rules::check_answer(words, "CAT"));
  EXPECT_FALSE(rules::check_answer(words, "cat"));
  EXPECT_FALSE(rules::check_answer(words, "TAC"));
  EXPECT_FALSE(rules::check_answer(words, "CA"));
}

TEST(BoardRules, RebuildLetsBlocksFallLowerFirst) {
  BoardGrid g = grid_of({"A@@B@C", "@@D"});
  std::vector<std::pair<int, Cell>> moves;
  // The callback gets a block's id and its landing cell. A does not move and is not reported; B
  // falls from row 4 to 2 before C falls from row 6 to 3, which keeps their order in the column.
  rules::rebuild(g, [&](int id, Cell, Cell to) { moves.push_back({id, to}); });
  EXPECT_EQ(columns_of(g), (std::vector<std::string>{"ABC", "D", "", "", "", "", "", ""}));
  // Ids follow the map order: A 1, B 2, C 3, D 4.
  std::vector<std::pair<int, Cell>> want = {{2, {1, 2}}, {3, {1, 3}}, {4, {2, 1}}};
  EXPECT_EQ(moves, want);
}

TEST(BoardRules, RebuildClosesColumnsAndLeavesOneGapForTheNextRebuild) {
  // Columns [A, -, -, B, -, C], C a single block on row 1.
  BoardGrid g = grid_of({"A", "", "", "B", "", "C"});
  // B goes from column 4 to 2 and C from 6 to 4. Both shift by the width of the first gap, so the
  // gap between them stays, now at column 3, until another call.
  rules::rebuild(g);
  EXPECT_EQ(columns_of(g), (std::vector<std::string>{"A", "B", "", "C", "", "", "", ""}));
  rules::rebuild(g);
  EXPECT_EQ(columns_of(g), (std::vector<std::string>{"A", "B", "C", "", "", "", "", ""}));
}

TEST(BoardRules, RebuildClosesAnEmptyFirstColumn) {
  BoardGrid g = grid_of({"", "XY", "@Z"});
  // One call does both steps here: Z falls from row 2 to row 1, and both columns move one to the
  // left. The count shows that no block was lost on the way.
  rules::rebuild(g);
  EXPECT_EQ(columns_of(g), (std::vector<std::string>{"XY", "Z", "", "", "", "", "", ""}));
  EXPECT_EQ(g.count(), 3);
}

TEST(BoardRules, ParseRecordRefusesWhatTheBoardCannotPlay) {
  const std::string map = map_from_columns({"CAT"});
  struct Case {
    const char* name;
    engine::json rec;
  } bad[] = {
      {"absent", nullptr},
      {"not an object", engine::json::array({1, 2})},
      {"no map", {{"words", "CAT"}}},
      {"short map", {{"map", map.substr(1)}, {"words", "CAT"}}},
      {"long map", {{"map", map + "@"}, {"words", "CAT"}}},
      {"map not text", {{"map", 88}, {"words", "CAT"}}},
      {"no words", {{"map", map}}},
      {"empty words", {{"map", map}, {"words", ""}}},
      {"answer tree not a list", {{"map", map}, {"words", "CAT"}, {"ans", "x"}}},
  };
  for (const Case& c : bad) {
    std::string why;
    EXPECT_FALSE(rules::parse_record(c.rec, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  // The reason pointer may be left out, and so may the answer tree: a missing one comes back as an
  // array, while one of another type is refused above.
  auto ok = rules::parse_record({{"map", map}, {"words", "CAT"}});
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->ans.is_array());
}

TEST(BoardRules, DeadBoardTestReadsWordsBothWaysInEveryDirection) {
  BoardGrid g = grid_of({"C", "A", "T"});
  EXPECT_TRUE(rules::check_cell_via_word_dir(g, 1, 1, "CAT", ig::WORD_DIR_RIGHT));
  EXPECT_TRUE(rules::check_cell_via_word_dir(g, 3, 1, "TAC", ig::WORD_DIR_LEFT));
  EXPECT_FALSE(rules::check_cell_via_word_dir(g, 1, 1, "CAT", ig::WORD_DIR_UP));
  EXPECT_FALSE(rules::check_cell_via_word_dir(g, 1, 1, "CAT", 7));
  EXPECT_TRUE(rules::check_cell(g, 3, 1, {"CAT"}));  // read backwards from its last letter
  // True means that no listed word can be found on the grid. CAT is there, so the missing DOG does
  // not matter, and an empty word does not count as a move.
  EXPECT_FALSE(rules::chk_no_more_move(g, {"DOG", "CAT"}));
  EXPECT_TRUE(rules::chk_no_more_move(g, {"DOG", ""}));
}

// CAT in column 1 and DOG in column 2, both reading up; either can go first.
engine::json cat_dog() {
  // In a node the first number is the depth, the next two are the column and row of the first
  // letter, and the last is the word, counted from 1 at the end of the list: of CAT,DOG, 1 is DOG
  // and 2 is CAT. Nodes below the roots give places after columns have closed, so DOG after CAT
  // starts at (1, 1) instead of (2, 1).
  return record({"CAT", "DOG"}, "CAT,DOG",
                {node("1,1,1,1,2", {node("2,1,1,1,1")}), node("1,2,1,1,1", {node("2,1,1,1,2")})});
}

TEST(BoardModel, PlaysALevelToTheEnd) {
  BoardModel m;
  ASSERT_TRUE(m.load(cat_dog()));
  BoardModel::Trace t = m.trace({1, 3}, {1, 1});  // from the last letter: TAC is no word
  EXPECT_EQ(t.word, "TAC");
  EXPECT_FALSE(t.cleared);
  t = m.trace({1, 1}, {1, 3});
  EXPECT_TRUE(t.cleared);
  EXPECT_EQ(m.grid().to_map(), map_from_columns({"DOG"}));  // the emptied column closed
  EXPECT_FALSE(m.complete());
  EXPECT_FALSE(m.trace({5, 5}, {5, 7}).cleared);  // no block under the head
  EXPECT_TRUE(m.trace({1, 1}, {1, 3}).cleared);
  EXPECT_TRUE(m.complete());
  EXPECT_EQ(m.clearedWords(), (std::vector<std::string>{"CAT", "DOG"}));
}

TEST(BoardModel, ReversedWordMatchesOnlyWhenItIsAWordToo) {
  BoardModel m;
  ASSERT_TRUE(m.load(record({"TOP"}, "POT,TOP")));
  BoardModel::Trace t = m.trace({1, 3}, {1, 1});
  EXPECT_EQ(t.word, "POT");
  EXPECT_TRUE(t.cleared);
  // The level is over because the board is empty; TOP itself was never cleared.
  EXPECT_TRUE(m.complete());
}

TEST(BoardHint, FindsAWordOfTheRootListWithItsCellsFirstLetterFirst) {
  BoardModel m;
  ASSERT_TRUE(m.load(record({"CAT"}, "CAT", {node("1,1,1,1,1")})));
  engine::Random rnd(1);
  hint::Result r = m.hint(rnd);
  EXPECT_EQ(r.ret, ig::GAME_WORD_ORDER_CORRECT);
  EXPECT_EQ(r.word, "CAT");
  EXPECT_FALSE(r.errorWord);
  EXPECT_EQ(r.cells, (std::vector<Cell>{{1, 1}, {1, 2}, {1, 3}}));
}

TEST(BoardHint, SeededPickIsRepeatableAndReachesEveryNode) {
  BoardModel m;
  ASSERT_TRUE(m.load(cat_dog()));
  std::set<std::string> seen;
  for (uint64_t seed = 0; seed < 16; ++seed) {
    // Two generators with the same seed, since a shared one would have moved on by the second
    // call.
    engine::Random a(seed), b(seed);
    hint::Result ra = m.hint(a), rb = m.hint(b);
    EXPECT_EQ(ra.word, rb.word);
    EXPECT_EQ(ra.ret, ig::GAME_WORD_ORDER_CORRECT);
    seen.insert(ra.word);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"CAT", "DOG"}));
}

TEST(BoardHint, WalksTheClearedWords) {
  engine::json ans = cat_dog()["ans"];
  std::vector<std::string> words = {"CAT", "DOG"};
  BoardGrid dog_left = grid_of({"DOG"});
  engine::Random rnd(3);
  struct Case {
    const char* name;
    std::vector<std::string> cleared;
    BoardGrid grid;
    int ret;
    std::string word;
    std::optional<std::string> errorWord;
    size_t cells;
  } cases[] = {
      {"followed", {"CAT"}, dog_left, ig::GAME_WORD_ORDER_CORRECT, "DOG", std::nullopt, 3},
      {"reversed match is followed", {"TAC"}, dog_left, ig::GAME_WORD_ORDER_CORRECT, "DOG", std::nullopt, 3},
      {"cleared twice leaves the tree",
       {"CAT", "CAT"},
       dog_left,
       ig::GAME_WORD_ORDER_INCORRECT,
       "DOG",
       "CAT",
       0},
      {"not in the root list", {"COW"}, dog_left, ig::GAME_WORD_ORDER_INCORRECT, "", "COW", 0},
      {"a cell of the word is empty", {"CAT"}, grid_of({"DO"}), ig::GAME_WORD_WRONG_CHOICE, "CAT", "CAT", 0},
  };
  for (Case& c : cases) {
    // The walk goes down one level per cleared word. A second CAT is not among the children of the
    // first, so it becomes the error word, and DOG, the word expected there, is reported without
    // cells. With DOG's third cell empty, the last cleared word is reported as both.
    hint::Result r = hint::find(ans, words, c.cleared, c.grid, rnd);
    EXPECT_EQ(r.ret, c.ret) << c.name;
    if (std::string(c.name) != "not in the root list") {
      EXPECT_EQ(r.word, c.word) << c.name;
    }
    EXPECT_EQ(r.errorWord, c.errorWord) << c.name;
    EXPECT_EQ(r.cells.size(), c.cells) << c.name;
  }
}

TEST(BoardHint, FollowsTheFirstOfTwoNodesWithTheSameWord) {
  // Two CAT nodes: the first leads to DOG at (1, 1), the second to DOG at (2, 1).
  engine::json ans = tree({node("1,1,1,1,2", {node("2,1,1,1,1")}), node("1,1,1,1,2", {node("2,2,1,1,1")})});
  // DOG stands in both columns, so either branch could be shown, and the first cell tells which
  // CAT node was followed.
  BoardGrid g = grid_of({"DOG", "DOG"});
  for (uint64_t seed = 0; seed < 8; ++seed) {
    engine::Random rnd(seed);
    hint::Result r = hint::find(ans, {"CAT", "DOG"}, {"CAT"}, g, rnd);
    // Stops here on a failed hint, before front() is called on an empty list.
    ASSERT_EQ(r.ret, ig::GAME_WORD_ORDER_CORRECT);
    EXPECT_EQ(r.cells.front(), (Cell{1, 1}));
  }
}

TEST(BoardHint, EmptyListsAndBadNodesGiveNothingToShow) {
  engine::Random rnd(0);
  BoardGrid g = grid_of({"CAT"});
  hint::Result r = hint::find(engine::json::array(), {"CAT"}, {}, g, rnd);
  EXPECT_EQ(r.ret, ig::GAME_WORD_ORDER_INCORRECT);
  EXPECT_TRUE(r.cells.empty());
  r = hint::find(tree({node("1,1,1,1,1", {})}), {"CAT"}, {"CAT"}, g, rnd);
  EXPECT_EQ(r.ret, ig::GAME_WORD_ORDER_INCORRECT);
  EXPECT_TRUE(r.cells.empty());
  // A node whose place cannot be read, or whose index names no word, matches nothing.
  for (const char* dat : {"1,1,1", "1,1,x,1,1", "1,1,1,1,9", "1,1,1,1,0"}) {
    // The cleared CAT needs a node to follow. With this one unusable the walk stops at the root,
    // even though a good child hangs below it.
    r = hint::find(tree({node(dat, {node("2,1,1,1,1")})}), {"CAT"}, {"CAT"}, g, rnd);
    EXPECT_EQ(r.ret, ig::GAME_WORD_ORDER_INCORRECT) << dat;
    // With nothing cleared the node is picked rather than matched, so the same defect shows up as
    // a wrong choice instead of a wrong order. The list has one word, so both 9 and 0 are out of
    // range.
    r = hint::find(tree({node(dat)}), {"CAT"}, {}, g, rnd);
    EXPECT_EQ(r.ret, ig::GAME_WORD_WRONG_CHOICE) << dat;
  }
}

}  // namespace
