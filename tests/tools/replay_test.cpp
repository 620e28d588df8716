/*
 * Feeds replay_record one hand-made board that plays through and a table of broken variations on
 * it, expecting an empty string for the first and some error text for each of the others.
 */
#include "replay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A map text from columns written bottom up ("" for an empty column).
std::string map_of(std::initializer_list<std::string> columns) {
  // A board is 8 columns of 11 cells, hence 88 characters, with '@' for an empty cell. A column
  // longer than 11 would make the subtraction wrap.
  std::string m;
  for (const auto& c : columns) m += c + std::string(11 - c.size(), '@');
  while (m.size() < 88) m += std::string(11, '@');
  return m;
}

TEST(ReplayRecord, PlayableAndBrokenRecords) {
  // dog (second word placed) splits cat; words lists them in reverse placing order.
  const std::string map = map_of({"c", "goda", "t"});
  // The first dat starts at column 2, row 3 and reads d, o, g downwards; the a above then drops to
  // row 1, so the second dat reads c, a, t along the bottom. The last number counts in placing
  // order: 2 is dog, though dog stands first in words.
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
      {"wrong place",
       {{"map", map},
        {"words", "dog,cat"},
        {"ans", {{{"dat", "1,2,2,4,2"}, {"ans", good["ans"][0]["ans"]}}}}}},
      {"index names the other word",
       {{"map", map},
        {"words", "dog,cat"},
        {"ans", {{{"dat", "1,2,3,4,1"}, {"ans", good["ans"][0]["ans"]}}}}}},
      {"stops early",
       {{"map", map},
        {"words", "dog,cat"},
        {"ans", {{{"dat", "1,2,3,4,2"}, {"ans", engine::json::array()}}}}}},
      {"bad dat", {{"map", map}, {"words", "dog,cat"}, {"ans", {{{"dat", "1,2,x,4,2"}}}}}},
      {"leftover letters",
       {{"map", map_of({"c", "goda", "t", "q"})}, {"words", "dog,cat"}, {"ans", good["ans"]}}},
  };
  for (const auto& c : cases) EXPECT_NE(levelgen::replay_record(c.record), "") << c.name;
}

}  // namespace
