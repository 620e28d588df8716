#include "game/obj_map.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/random.h"

namespace {

using namespace game::obj_map;

std::vector<WordItem> items(const std::vector<std::string>& words) {
  return *make_word_items(words);
}

// Lays word `w` of the list into g by hand, with the generator's cell fields.
void lay(Grid& g, const std::vector<WordItem>& ws, int w, int x, int y, Axis dir) {
  const auto& t = ws[w].word;
  for (int i = 1; i <= static_cast<int>(t.size()); ++i) {
    int cx = dir == Axis::HORIZONTAL ? x + i - 1 : x;
    int cy = dir == Axis::HORIZONTAL ? y : y - i + 1;
    g[cx - 1][cy - 1] = Cell{w, t[i - 1], i, dir};
  }
}

std::string column(const Grid& g, int x) {
  std::string s;
  for (int y = 1; y <= kMapHeight; ++y) s += g[x - 1][y - 1].empty() ? '.' : g[x - 1][y - 1].letter;
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

int letters(const Grid& g) {
  int n = 0;
  for (const auto& col : g)
    for (const auto& c : col) n += !c.empty();
  return n;
}

TEST(ObjMapInput, WordListsThatWouldConfuseTheRecordAreRejected) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
  } cases[] = {{{"cat", "dog"}, true},  {{}, false},     {{"cat", ""}, false}, {{"cat", "cat"}, false},
               {{"c,t", "dog"}, false}, {{"c@t"}, false}};
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(make_word_items(c.words, &why).has_value(), c.ok) << why;
  }
  Outcome o = Outcome::OK;
  std::vector<WordItem> twice = {{"cat", {'c', 'a', 't'}}, {"cat", {'c', 'a', 't'}}};
  EXPECT_EQ(ObjMap::create(twice, 1, {}, &o), nullptr);
  EXPECT_EQ(o, Outcome::BAD_INPUT);
}

TEST(ObjMapPlacement, CheckPlaceByTheColumnsItUses) {
  auto ws = items({"abcd", "xy", "longerword", "twelveletter"});
  ObjMap m(ws);
  Grid g{};
  lay(g, ws, 0, 2, 1, Axis::HORIZONTAL);                                        // row 1, columns 2..5
  for (int y = 2; y <= 10; ++y) g[6][y - 1] = Cell{1, 'q', 1, Axis::VERTICAL};  // column 7 rows 1..10 hold
  g[6][0] = Cell{1, 'q', 1, Axis::VERTICAL};
  m.set_map(g);
  struct Case {
    int word, x, y;
    Axis dir;
    PlaceCheck want;
  } cases[] = {
      {1, 1, 1, Axis::HORIZONTAL, PlaceCheck::VALID},     // row 1 needs no support
      {1, 7, 1, Axis::HORIZONTAL, PlaceCheck::VALID},     // column 7 then holds 11
      {1, 6, 2, Axis::HORIZONTAL, PlaceCheck::INMIDAIR},  // (6, 1) is empty
      {1, 2, 2, Axis::HORIZONTAL, PlaceCheck::VALID},     // on top of the word
      {1, 4, 3, Axis::HORIZONTAL, PlaceCheck::INMIDAIR},
      {0, 5, 1, Axis::HORIZONTAL, PlaceCheck::VALID},    // columns 5..8
      {0, 6, 1, Axis::HORIZONTAL, PlaceCheck::INVALID},  // past column 8
      {2, 1, 1, Axis::HORIZONTAL, PlaceCheck::INVALID},  // longer than 8
      {1, 2, 2, Axis::VERTICAL, PlaceCheck::VALID},      // lowest letter on row 1, in the word
      {1, 2, 3, Axis::VERTICAL, PlaceCheck::VALID},      // lowest letter on row 2, resting on the word
      {1, 2, 4, Axis::VERTICAL, PlaceCheck::INMIDAIR},
      {1, 3, 1, Axis::VERTICAL, PlaceCheck::INVALID},  // top below its length
      {1, 7, 2, Axis::VERTICAL, PlaceCheck::INVALID},  // column 7 would overflow
      {2, 1, 10, Axis::VERTICAL, PlaceCheck::VALID},
      {3, 1, 11, Axis::VERTICAL, PlaceCheck::INVALID},  // longer than 11
  };
  for (const auto& c : cases)
    EXPECT_EQ(m.checkPlace(c.word, c.x, c.y, c.dir), c.want)
        << ws[c.word].word << " at " << c.x << "," << c.y;
  EXPECT_TRUE(m.getAvaliablePlaces(3, Axis::VERTICAL).empty());
  EXPECT_TRUE(m.getAvaliablePlaces(2, Axis::HORIZONTAL).empty());
}

TEST(ObjMapPlacement, InterlockSplitsTheLastWord) {
  // The last word: four letters on row 1 in columns 2..5, column 1 empty.
  auto ws = items({"abcd", "efgh", "ijklmn", "op", "qrs"});
  Grid g{};
  lay(g, ws, 0, 2, 1, Axis::HORIZONTAL);
  struct Case {
    int word, x, y;
    Axis dir;
    bool taken;
  } cases[] = {
      {1, 2, 1, Axis::HORIZONTAL, false},  // same start: would lift the whole word
      {1, 3, 1, Axis::HORIZONTAL, true},   // starts inside it
      {2, 1, 1, Axis::HORIZONTAL, false},  // covers it whole
      {3, 2, 2, Axis::VERTICAL, false},    // an end letter
      {3, 3, 2, Axis::VERTICAL, true},     // an inner letter
      {3, 5, 2, Axis::VERTICAL, false},
      {4, 1, 2, Axis::HORIZONTAL, false},  // nothing of it below: no decision
      {3, 1, 2, Axis::VERTICAL, false},    // only empty cells
  };
  for (const auto& c : cases) {
    ObjMap m(ws);
    m.set_map(g);
    m.set_last_word(Placement{Axis::HORIZONTAL, 2, 1, 0});
    m.seed(7);  // the first draw (5048) leaves the ordinary rule in charge
    EXPECT_EQ(m.checkOverlay({c.dir, c.x, c.y, c.word}), c.taken)
        << ws[c.word].word << " at " << c.x << "," << c.y;
  }
  ObjMap first(ws);
  first.seed(7);
  EXPECT_FALSE(first.checkOverlay({Axis::HORIZONTAL, 1, 1, 0}));  // no last word
}

TEST(ObjMapPlacement, InterlockThroughAVerticalWordAndPastOthers) {
  auto ws = items({"abc", "xyz", "de", "fgh"});
  Grid g{};
  lay(g, ws, 0, 1, 1, Axis::HORIZONTAL);  // row 1, columns 1..3
  lay(g, ws, 1, 2, 4, Axis::VERTICAL);    // on its b: column 2, rows 2..4, top letter x
  struct Case {
    int word, x, y;
    Axis dir;
    bool taken;
  } cases[] = {
      {2, 2, 3, Axis::HORIZONTAL, true},   // through y, an inner letter
      {2, 2, 4, Axis::HORIZONTAL, false},  // through x, the top letter
      {2, 2, 2, Axis::HORIZONTAL, false},  // through z, the lowest letter
      {2, 1, 1, Axis::HORIZONTAL, false},  // another word's letter on row 1
      {3, 1, 2, Axis::HORIZONTAL, false},  // its second letter on z, the lowest letter
  };
  for (const auto& c : cases) {
    ObjMap m(ws);
    m.set_map(g);
    m.set_last_word(Placement{Axis::VERTICAL, 2, 4, 1});
    m.seed(7);
    EXPECT_EQ(m.checkOverlay({c.dir, c.x, c.y, c.word}), c.taken) << c.x << "," << c.y;
  }
  // A letter of another word above row 1: the rule looks up its column for the last word.
  auto hs = items({"abcd", "ef", "xyz", "uv"});
  Grid h{};
  lay(h, hs, 0, 1, 1, Axis::HORIZONTAL);  // row 1
  lay(h, hs, 1, 2, 2, Axis::HORIZONTAL);  // "ef" on row 2, columns 2..3
  lay(h, hs, 2, 2, 3, Axis::HORIZONTAL);  // "xyz" on row 3, columns 2..4: the last word
  for (auto [x, taken] : {std::pair{3, true}, std::pair{2, false}}) {
    ObjMap m(hs);
    m.set_map(h);
    m.set_last_word(Placement{Axis::HORIZONTAL, 2, 3, 2});
    m.seed(7);
    // "uv" standing in column x on row 1..2 meets f or e, and above it y (inner) or x (an end).
    EXPECT_EQ(m.checkOverlay({Axis::VERTICAL, x, 2, 3}), taken) << x;
  }
}

// The alternative rule lets a word across the last one's direction through any letter of a
// word of two or more letters.
TEST(ObjMapPlacement, TheAlternativeInterlockCrossesAnyLongerWord) {
  auto ws = items({"abc", "q", "de", "xyz"});
  Grid g{};
  lay(g, ws, 0, 1, 1, Axis::HORIZONTAL);  // row 1, columns 1..3
  lay(g, ws, 1, 5, 1, Axis::HORIZONTAL);  // a word of one letter in column 5
  lay(g, ws, 2, 6, 2, Axis::VERTICAL);    // column 6, rows 1..2
  const Placement across_abc{Axis::HORIZONTAL, 1, 1, 0}, down_de{Axis::VERTICAL, 6, 2, 2};
  struct Case {
    std::optional<Placement> last;
    Placement place;
    bool taken;
    const char* why;
  } cases[] = {
      {std::nullopt, {Axis::VERTICAL, 1, 3, 3}, false, "no last word"},
      {across_abc, {Axis::HORIZONTAL, 2, 1, 3}, false, "the last word's direction, over bc"},
      {across_abc, {Axis::VERTICAL, 1, 3, 3}, true, "through a of abc"},
      {across_abc, {Axis::VERTICAL, 5, 3, 3}, false, "only a word of one letter"},
      {across_abc, {Axis::VERTICAL, 6, 3, 3}, true, "through de, not the last word"},
      {across_abc, {Axis::VERTICAL, 8, 3, 3}, false, "empty cells only"},
      {down_de, {Axis::HORIZONTAL, 4, 1, 3}, true, "across q and e"},
  };
  for (const auto& c : cases) {
    ObjMap m(ws);
    m.set_map(g);
    m.set_last_word(c.last);
    EXPECT_EQ(m.checkOverlay2(c.place), c.taken) << c.why;
  }
}

// A draw from 1 to 10000 below 10 hands the decision to the alternative rule.
TEST(ObjMapPlacement, ADrawBelowTenUsesTheAlternativeInterlock) {
  auto ws = items({"abc", "xyz"});
  Grid g{};
  lay(g, ws, 0, 1, 1, Axis::HORIZONTAL);
  // Down through a, an end letter of the last word: the ordinary rule refuses, the other takes it.
  const Placement down_through_a{Axis::VERTICAL, 1, 3, 1};
  auto seed_drawing = [](int64_t wanted) {
    for (uint64_t s = 0;; ++s) {
      engine::Random r(s);
      if (r.range(1, 10000) == wanted) return s;
    }
  };
  struct Case {
    int64_t draw;
    bool taken;
  } cases[] = {{1, true}, {9, true}, {10, false}, {5000, false}};
  for (const auto& c : cases) {
    ObjMap m(ws);
    m.set_map(g);
    m.set_last_word(Placement{Axis::HORIZONTAL, 1, 1, 0});
    m.seed(seed_drawing(c.draw));
    EXPECT_EQ(m.checkOverlay(down_through_a), c.taken) << "draw " << c.draw;
  }
}

TEST(ObjMapPlacement, PushingColumnsLosesNoLetters) {
  auto ws = items({"abc", "xy", "pq"});
  Grid g{};
  lay(g, ws, 0, 1, 1, Axis::HORIZONTAL);  // columns 1..3
  lay(g, ws, 1, 8, 2, Axis::VERTICAL);    // column 8, with column 4..7 empty
  ObjMap m(ws);
  m.set_map(g);
  // A vertical word into b: nothing free on the left, so the columns from 2 are pushed right,
  // into the empty column 4; column 8 keeps its word.
  EXPECT_EQ(m.canMoveHorizontal(2, 2, 2, 1, Axis::VERTICAL), MoveDir::RIGHT);
  m.placeWord(2, 2, 2, Axis::VERTICAL);
  EXPECT_EQ(column(m.map(), 1), "a");
  EXPECT_EQ(column(m.map(), 2), "qp");
  EXPECT_EQ(column(m.map(), 3), "b");
  EXPECT_EQ(column(m.map(), 4), "c");
  EXPECT_EQ(column(m.map(), 8), "yx");

  Grid h{};
  lay(h, ws, 1, 1, 2, Axis::VERTICAL);    // column 1
  lay(h, ws, 0, 3, 1, Axis::HORIZONTAL);  // columns 3..5, column 2 empty
  ObjMap left(ws);
  left.set_map(h);
  EXPECT_EQ(left.canMoveHorizontal(2, 2, 4, 1, Axis::VERTICAL), MoveDir::LEFT);
  left.placeWord(2, 4, 2, Axis::VERTICAL);
  EXPECT_EQ(column(left.map(), 1), "yx");
  EXPECT_EQ(column(left.map(), 2), "a");
  EXPECT_EQ(column(left.map(), 3), "b");
  EXPECT_EQ(column(left.map(), 4), "qp");
  EXPECT_EQ(column(left.map(), 5), "c");
  // Above row 1 letters are lifted.
  EXPECT_EQ(left.canMoveHorizontal(2, 1, 4, 2, Axis::VERTICAL), MoveDir::TOP);
}

TEST(ObjMapPlacement, ALiftThatRunsOutOfRowsCountsTheLostLetter) {
  auto ws = items({"abcdefghij", "x"});
  Grid g{};
  lay(g, ws, 0, 2, 11, Axis::VERTICAL);  // column 2, rows 2 .. 11
  // A push left a hole: row 2's letter moved down to row 1, the rows above stay full.
  g[1][0] = g[1][1];
  g[1][1] = Cell{};
  ObjMap m(ws);
  m.set_map(g);
  ASSERT_EQ(m.checkPlace(1, 2, 11, Axis::HORIZONTAL), PlaceCheck::VALID);  // 10 letters + 1 fit by count
  m.placeWord(1, 2, 11, Axis::HORIZONTAL);
  EXPECT_EQ(m.lost_letters(), 1);  // the lifted "a" had no row left
  EXPECT_EQ(letters(m.map()), 10);
  m.set_map(g);
  EXPECT_EQ(m.lost_letters(), 0);
  m.placeWord(1, 2, 2, Axis::HORIZONTAL);  // into the hole's row: room above for every lifted letter
  EXPECT_EQ(m.lost_letters(), 0);
  EXPECT_EQ(letters(m.map()), 11);
}

TEST(ObjMapHelpers, RowsCellsTopsWordsAndDirections) {
  auto ws = items({"abc", "xy"});
  Grid g{};
  lay(g, ws, 0, 1, 1, Axis::HORIZONTAL);
  lay(g, ws, 1, 5, 2, Axis::VERTICAL);
  ObjMap m(ws);
  m.set_map(g);
  EXPECT_EQ(ObjMap::gmRow(m.map(), 1),
            (std::vector<std::string>{"a", "b", "c", "   ", "y", "   ", "   ", "   "}));
  EXPECT_EQ(m.getMapCellSize(2, 1), std::make_pair(3, 1));
  EXPECT_EQ(m.getMapCellSize(5, 2), std::make_pair(1, 2));
  EXPECT_FALSE(m.getMapCellSize(4, 1));
  EXPECT_FALSE(m.getMapCellSize(9, 1));
  EXPECT_EQ(m.getMapRowSize(1), 4);
  EXPECT_EQ(m.getMapRowSize(2), 1);
  EXPECT_EQ(m.getWordTopPosition(5), 2);
  EXPECT_EQ(m.getWordTopPosition(1), 1);
  EXPECT_EQ(m.getWordTopPosition(8), 1);  // empty column
  WordItem back = ObjMap::invertWord(ws[0]);
  EXPECT_EQ(back.word, "cba");
  EXPECT_EQ(back.items, (std::vector<char>{'c', 'b', 'a'}));
  EXPECT_EQ(ObjMap::getOtherDirection(Axis::HORIZONTAL), Axis::VERTICAL);
  EXPECT_EQ(ObjMap::getOtherDirection(Axis::VERTICAL), Axis::HORIZONTAL);

  // Directions alternate: horizontal first, never three alike in a row, sometimes two.
  m.seed(7);
  std::vector<Axis> dirs;
  for (int i = 0; i < 300; ++i) dirs.push_back(m.getNextDirection());
  EXPECT_EQ(dirs[0], Axis::HORIZONTAL);
  int pairs = 0;
  for (size_t i = 2; i < dirs.size(); ++i)
    EXPECT_FALSE(dirs[i] == dirs[i - 1] && dirs[i] == dirs[i - 2]) << i;
  for (size_t i = 1; i < dirs.size(); ++i) pairs += dirs[i] == dirs[i - 1];
  EXPECT_GT(pairs, 0);
  EXPECT_LT(pairs, 100);
}

TEST(ObjMapSearch, FirstWordLiesOnRowOneAndSeedsRepeat) {
  auto ws = items({"stone", "bloom", "rain"});
  Outcome o;
  auto a = ObjMap::create(ws, 42, {}, &o);
  ASSERT_NE(a, nullptr) << outcome_name(o);
  auto b = ObjMap::create(ws, 42);
  ASSERT_NE(b, nullptr);
  int row1 = 0;
  for (int x = 1; x <= kMapWidth; ++x) {
    EXPECT_EQ(column(a->map(), x), column(b->map(), x));
    for (int y = 1; y <= kMapHeight; ++y) {
      const Cell& c = a->map()[x - 1][y - 1];
      if (c.word == 0) {
        EXPECT_EQ(c.dir, Axis::HORIZONTAL);
        if (y == 1) ++row1;
      }
    }
  }
  // The first word may be lifted by later words, but it starts out on row 1: before anything
  // else is placed its letters are all there.
  auto only = ObjMap::create(items({"stone"}), 5);
  ASSERT_NE(only, nullptr);
  int on_row1 = 0;
  for (int x = 1; x <= kMapWidth; ++x) on_row1 += !only->map()[x - 1][0].empty();
  EXPECT_EQ(on_row1, 5);
  EXPECT_GT(row1, 0);
}

TEST(ObjMapSearch, ImpossibleListsAndBudgetsReportInsteadOfHanging) {
  struct Case {
    std::vector<std::string> words;
    Budget budget;
    Outcome want;
  } cases[] = {
      {{"abcdefghi"}, {}, Outcome::NO_PLACE},           // first word longer than 8
      {{"abcdefghijkl", "ab"}, {}, Outcome::NO_PLACE},  // longer than 11
      {{"cat", "dog", "owl", "emu"}, {3, 10000}, Outcome::STEP_BUDGET},
  };
  for (const auto& c : cases) {
    Outcome o = Outcome::OK;
    EXPECT_EQ(ObjMap::create(items(c.words), 1, c.budget, &o), nullptr);
    EXPECT_EQ(o, c.want) << c.words[0];
  }
}

// The draws a generator makes after its search (directions, here) as a text of 0s and 1s.
std::string later_draws(ObjMap& m) {
  std::string s;
  for (int i = 0; i < 64; ++i) s += m.getNextDirection() == Axis::HORIZONTAL ? '0' : '1';
  return s;
}

TEST(ObjMapSearch, ASuccessfulSearchReseedsFromItsSeedSource) {
  ObjMap fresh(items({"stone"}));
  fresh.seed(777);
  const std::string from_777 = later_draws(fresh);
  // Whatever the search's own seed, the draws after a success follow the fresh seed.
  for (uint64_t seed : {1u, 42u, 9001u}) {
    SCOPED_TRACE(seed);
    int asked = 0;
    auto m = ObjMap::create(items({"stone", "bloom", "rain"}), seed, {}, nullptr, [&] {
      ++asked;
      return uint64_t{777};
    });
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(later_draws(*m), from_777);
  }
  // A failed search asks for nothing.
  int asked = 0;
  EXPECT_EQ(ObjMap::create(items({"abcdefghi"}), 1, {}, nullptr, [&] { return uint64_t(++asked); }), nullptr);
  EXPECT_EQ(asked, 0);
  // By default the seed is the clock's whole seconds.
  const auto secs = [] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
  };
  const uint64_t before = secs();
  const uint64_t got = clock_seed();
  EXPECT_GE(got, before);
  EXPECT_LE(got, secs());
}

// col 1 "c", col 2 "goda" bottom up, col 3 "t": dog (placed second) splits cat (placed first).
struct SplitFixture {
  std::vector<WordItem> ws = items({"cat", "dog"});
  ObjMap m{ws};
  SplitFixture() {
    Grid g{};
    g[0][0] = Cell{0, 'c', 1, Axis::HORIZONTAL};
    g[1][3] = Cell{0, 'a', 2, Axis::HORIZONTAL};
    g[2][0] = Cell{0, 't', 3, Axis::HORIZONTAL};
    lay(g, ws, 1, 2, 3, Axis::VERTICAL);
    m.set_map(g);
  }
};

TEST(ObjMapSolver, OneWayOnGivesAChainAndTheRecord) {
  SplitFixture f;
  Outcome o;
  auto ans = f.m.getAns("", {}, &o);
  ASSERT_TRUE(ans) << outcome_name(o);
  engine::json rec = make_record(f.m, *ans);
  EXPECT_EQ(rec["words"], "dog,cat");
  EXPECT_EQ(rec["map"].get<std::string>().size(), 88u);
  EXPECT_EQ(rec["map"].get<std::string>().substr(0, 15), "c@@@@@@@@@@goda");
  ASSERT_EQ(rec["ans"].size(), 1u);
  EXPECT_EQ(rec["ans"][0]["dat"], "1,2,3,4,2");  // dog, read down from its top
  ASSERT_EQ(rec["ans"][0]["ans"].size(), 1u);
  EXPECT_EQ(rec["ans"][0]["ans"][0]["dat"], "2,1,1,3,1");  // then cat, rightward
  EXPECT_FALSE(rec["ans"][0]["ans"][0].contains("ans"));
}

TEST(ObjMapSolver, TheClearedWordsOfTheLastSolveCanBeAskedFor) {
  SplitFixture f;
  EXPECT_FALSE(f.m.checkClearedWord("dog"));
  ASSERT_TRUE(f.m.getAns(""));
  EXPECT_TRUE(f.m.checkClearedWord("dog"));
  EXPECT_TRUE(f.m.checkClearedWord("cat"));
  EXPECT_FALSE(f.m.checkClearedWord("owl"));
}

TEST(ObjMapSolver, UnwantedWordsInEitherDirectionReject) {
  struct Case {
    std::string other;
    bool accepted;
  } cases[] = {
      {"", true},     {",,", true},       // empty pieces are no words
      {"zzz", true},  {"cat,dog", true},  // level words are never unwanted
      {"god", false},                     // dog read upward, at the start
      {"tac", false},                     // cat read leftward, once dog is gone
      {"oda", false}, {"go", false},
  };
  for (const auto& c : cases) {
    SplitFixture f;
    Outcome o;
    EXPECT_EQ(f.m.getAns(c.other, {}, &o).has_value(), c.accepted) << c.other;
    if (!c.accepted) {
      EXPECT_EQ(o, Outcome::REJECTED);
    }
  }
}

TEST(ObjMapSolver, TwoWaysOnOrAStuckBoardReject) {
  auto ws = items({"cat", "dog"});
  struct Case {
    const char* name;
    void (*build)(Grid&, const std::vector<WordItem>&);
  } cases[] = {
      {"both words free",
       [](Grid& g, const std::vector<WordItem>& w) {
         lay(g, w, 0, 1, 1, Axis::HORIZONTAL);
         lay(g, w, 1, 4, 3, Axis::VERTICAL);
       }},
      {"nothing to clear first",
       [](Grid& g, const std::vector<WordItem>& w) {
         lay(g, w, 0, 1, 1, Axis::HORIZONTAL);
         g[0][0].letter = 'x';
         lay(g, w, 1, 4, 3, Axis::VERTICAL);
         g[3][0].letter = 'x';
       }},
      {"stuck after the first word",
       [](Grid& g, const std::vector<WordItem>& w) {
         lay(g, w, 1, 1, 3, Axis::VERTICAL);
         g[1][0] = Cell{0, 'c', 1, Axis::HORIZONTAL};
         g[2][0] = Cell{0, 't', 2, Axis::HORIZONTAL};
         g[3][0] = Cell{0, 'a', 3, Axis::HORIZONTAL};
       }},
  };
  for (const auto& c : cases) {
    ObjMap m(ws);
    Grid g{};
    c.build(g, ws);
    m.set_map(g);
    Outcome o;
    EXPECT_FALSE(m.getAns("", {}, &o)) << c.name;
    EXPECT_EQ(o, Outcome::REJECTED) << c.name;
  }
}

TEST(ObjMapSolver, LastWordReadSeveralWaysFromOneCellGivesANodeForEach) {
  auto ws = items({"i"});
  ObjMap m(ws);
  Grid g{};
  g[0][0] = Cell{0, 'i', 1, Axis::HORIZONTAL};
  m.set_map(g);
  auto ans = m.getAns("");
  ASSERT_TRUE(ans);
  ASSERT_EQ(ans->size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((*ans)[i].dir, WORD_DIRS[i]);
    EXPECT_FALSE((*ans)[i].ans);
  }
}

TEST(ObjMapSolver, PackingFallsThenClosesColumns) {
  auto ws = items({"ab"});
  Grid g{};
  g[1][3] = Cell{0, 'a', 1, Axis::HORIZONTAL};  // column 2, row 4: falls to row 1
  g[4][0] = Cell{0, 'b', 2, Axis::HORIZONTAL};  // column 5: moves to column 2
  g[4][1] = Cell{0, 'c', 2, Axis::HORIZONTAL};
  ObjMap::rebuildMap(g);
  EXPECT_EQ(column(g, 1), "a");
  EXPECT_EQ(column(g, 2), "bc");
  for (int x = 3; x <= kMapWidth; ++x) EXPECT_EQ(column(g, x), "");
  EXPECT_EQ(letters(g), 3);
}

TEST(ObjMapSolver, GeneratedLevelsSolveForSomeSeeds) {
  auto ws = items({"moss", "tilt", "rain", "bell"});
  int solved = 0;
  for (uint64_t seed = 1; seed <= 200 && solved < 3; ++seed) {
    auto m = ObjMap::create(ws, seed);
    if (!m) continue;
    auto ans = m->getAns("");
    if (!ans) continue;
    ++solved;
    // A chain: one node per stage down to the last word.
    const std::vector<AnsNode>* list = &*ans;
    int depth = 0;
    while (list) {
      ASSERT_GE(list->size(), 1u);
      ++depth;
      EXPECT_EQ((*list)[0].depth, depth);
      list = (*list)[0].ans ? &*(*list)[0].ans : nullptr;
    }
    EXPECT_EQ(depth, 4);
  }
  EXPECT_GT(solved, 0);
}

}  // namespace
