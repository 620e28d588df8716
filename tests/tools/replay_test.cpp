#include "replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using levelgen::ReplayBoard;

// A map text from columns written bottom up ("" for an empty column).
std::string map_of(std::initializer_list<std::string> columns) {
  std::string m;
  for (const auto& c : columns) m += c + std::string(11 - c.size(), '@');
  while (m.size() < 88) m += std::string(11, '@');
  return m;
}

std::string column(const ReplayBoard& b, int x) {
  std::string s;
  for (int y = 1; y <= 11; ++y)
    if (b.at(x, y)) s += b.at(x, y);
  return s;
}

TEST(ReplayBoard, LoadRebuildsAndTracesStopAtGaps) {
  ReplayBoard b;
  EXPECT_FALSE(b.load("abc"));
  // A letter above an empty cell falls; an empty first column closes.
  ASSERT_TRUE(b.load(map_of({"", "a@b", "cde"})));
  EXPECT_EQ(column(b, 1), "ab");
  EXPECT_EQ(column(b, 2), "cde");
  EXPECT_EQ(column(b, 3), "");

  ASSERT_TRUE(b.load(map_of({"x", "abcd", "ef", "gh", "ij"})));
  struct Case {
    int hx, hy, tx, ty;
    std::string text;
  } cases[] = {
      {2, 1, 4, 2, "aeg"},   // |dy| 1 < |dx| 2: along the row
      {2, 1, 3, 2, "ae"},    // a tie is horizontal
      {2, 1, 2, 9, "abcd"},  // stops before the first empty cell
      {2, 1, 2, 1, "a"},     // back on the head
      {5, 2, 1, 2, "jhfb"},  // leftward from the head
      {2, 4, 2, 1, "dcba"},  // downward
      {6, 1, 8, 1, ""},      // no block under the head
  };
  for (const auto& c : cases)
    EXPECT_EQ(b.text(b.run(c.hx, c.hy, c.tx, c.ty)), c.text) << c.hx << "," << c.hy << " to " << c.tx << "," << c.ty;
}

TEST(ReplayBoard, ClosingColumnsTakesAsManyRebuildsAsTheBoardDoes) {
  // Columns [A, empty, empty, B, empty, C]: one rebuild moves B two columns left and C to
  // column 4; the next moves C to column 3.
  ReplayBoard b;
  ASSERT_TRUE(b.load(map_of({"a", "x", "y", "b", "z", "c"})));
  b.clear({{2, 1}, {3, 1}, {5, 1}});
  EXPECT_EQ(column(b, 1), "a");
  EXPECT_EQ(column(b, 2), "b");
  EXPECT_EQ(column(b, 3), "c");
  EXPECT_EQ(column(b, 4), "");

  ReplayBoard once;
  ASSERT_TRUE(once.load(map_of({"a", "x", "y", "b", "z", "c"})));
  once.clear({{2, 1}});  // one block, one rebuild: column 2 closes, the rest shift with it
  EXPECT_EQ(column(once, 2), "y");
  EXPECT_EQ(column(once, 5), "c");
}

TEST(ReplayRecord, PlayableAndBrokenRecords) {
  // dog (second word placed) splits cat; words lists them in reverse placing order.
  const std::string map = map_of({"c", "goda", "t"});
  auto good = engine::json{{"map", map},
                           {"words", "dog,cat"},
                           {"ans", {{{"dat", "1,2,3,4,2"}, {"ans", {{{"dat", "2,1,1,3,1"}}}}}}}};
  EXPECT_EQ(levelgen::replay_record(good), "");

  struct Case {
    const char* name;
    engine::json record;
  } cases[] = {
      {"short map", {{"map", "abc"}, {"words", "dog,cat"}, {"ans", good["ans"]}}},
      {"no words", {{"map", map}, {"ans", good["ans"]}}},
      {"empty word", {{"map", map}, {"words", "dog,,cat"}, {"ans", good["ans"]}}},
      {"wrong place", {{"map", map}, {"words", "dog,cat"}, {"ans", {{{"dat", "1,2,2,4,2"}, {"ans", good["ans"][0]["ans"]}}}}}},
      {"index names the other word",
       {{"map", map}, {"words", "dog,cat"}, {"ans", {{{"dat", "1,2,3,4,1"}, {"ans", good["ans"][0]["ans"]}}}}}},
      {"stops early", {{"map", map}, {"words", "dog,cat"}, {"ans", {{{"dat", "1,2,3,4,2"}, {"ans", engine::json::array()}}}}}},
      {"bad dat", {{"map", map}, {"words", "dog,cat"}, {"ans", {{{"dat", "1,2,x,4,2"}}}}}},
      {"leftover letters",
       {{"map", map_of({"c", "goda", "t", "q"})}, {"words", "dog,cat"}, {"ans", good["ans"]}}},
  };
  for (const auto& c : cases) EXPECT_NE(levelgen::replay_record(c.record), "") << c.name;
}

}  // namespace
