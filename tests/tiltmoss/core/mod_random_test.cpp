// The multiply-with-carry generator: its sequence from a seed, its three forms of draw, and
// lists of distinct numbers.
#include "tiltmoss/core/mod_random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/harness.h"

namespace {

namespace rnd = tiltmoss::mod_random;
using Ints = std::vector<int64_t>;

TEST(Random, ASeedFixesTheSequence) {
  harness::Harness h;
  auto g = rnd::newRandomObj(1);
  // t = 214013 x + c, x = t mod 65536, c = t div 65536, from x = 1 and c = 2531011.
  EXPECT_EQ(g->random(0), 58048);
  EXPECT_EQ(g->random(0), 22505);
  EXPECT_DOUBLE_EQ(g->random(), 49341.0 / 65536);
  g->randomseed(1);
  EXPECT_EQ(g->random(0), 58048);

  auto a = rnd::newRandomObj(987654), b = rnd::newRandomObj(987654);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a->random(0), b->random(0));
  // Without a seed, the clock time in seconds.
  a->randomseed();
  auto c = rnd::newRandomObj(h.rt().clock().epoch_seconds());
  EXPECT_EQ(a->random(0), c->random(0));
}

TEST(Random, DrawsStayInTheirRanges) {
  harness::Harness h;
  auto g = rnd::newRandomObj();
  std::set<int64_t> dice;
  for (int i = 0; i < 2000; ++i) {
    double f = g->random();
    ASSERT_GE(f, 0);
    ASSERT_LT(f, 1);
    int64_t raw = g->random(0);
    ASSERT_GE(raw, 0);
    ASSERT_LT(raw, 65536);
    int64_t n = g->random(10);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 10);
    int64_t d = g->random(1, 6);
    ASSERT_GE(d, 1);
    ASSERT_LE(d, 6);
    dice.insert(d);
  }
  EXPECT_EQ(dice.size(), 6u);
  EXPECT_EQ(g->random(5, 4), 5);
}

TEST(Random, TheModuleDrawsFromOneSharedObject) {
  harness::Harness h;
  rnd::randomseed(42);
  auto g = rnd::newRandomObj(42);
  EXPECT_EQ(rnd::random(0), g->random(0));
  EXPECT_EQ(rnd::random(3, 9), g->random(3, 9));
  EXPECT_EQ(rnd::random(), g->random());
}

TEST(Random, UniqueListsTakeEveryNumberOnceOrAllOfTheRange) {
  harness::Harness h;
  auto g = rnd::newRandomObj(7);
  EXPECT_EQ(g->random_unique_int_array(1, 5, 10), (Ints{1, 2, 3, 4, 5}));
  EXPECT_EQ(g->random_unique_int_array(1, 5, 5), (Ints{1, 2, 3, 4, 5}));
  EXPECT_TRUE(g->random_unique_int_array(1, 100, 0).empty());
  struct Case {
    int64_t lo, hi, count;
  };
  // Drawn again until new (a range over ten times the count), or taken from a pool.
  for (const Case& c : {Case{1, 100, 3}, Case{1, 20, 5}, Case{-10, 10, 20}}) {
    SCOPED_TRACE(c.hi);
    Ints got = g->random_unique_int_array(c.lo, c.hi, c.count);
    ASSERT_EQ(got.size(), static_cast<size_t>(c.count));
    EXPECT_EQ(std::set<int64_t>(got.begin(), got.end()).size(), got.size());
    for (int64_t v : got) {
      EXPECT_GE(v, c.lo);
      EXPECT_LE(v, c.hi);
    }
  }
}

TEST(Random, AskingForMoreDistinctNumbersThanOneDrawCanGiveStillEnds) {
  harness::Harness h;
  auto g = rnd::newRandomObj(3);
  // A draw reaches at most 65536 numbers of the range.
  Ints got = g->random_unique_int_array(1, 10000000, 70000);
  EXPECT_LE(got.size(), 65536u);
  EXPECT_GT(got.size(), 60000u);
  EXPECT_EQ(std::set<int64_t>(got.begin(), got.end()).size(), got.size());
}

}  // namespace
