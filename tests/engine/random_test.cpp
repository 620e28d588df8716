/*
 * Pins the seeded generator's exact first draws, then checks that equal seeds repeat and that
 * ranges keep their bounds and spread evenly. Every generator starts from a literal seed, so a
 * failure repeats on each run. Drawing advances the state, so adding or reordering draws changes
 * the values that follow.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

// The shipped levels are made from these sequences: any change to the arithmetic changes every
// level, so the first draws are pinned.
TEST(Random, KnownSequencesForFixedSeeds) {
  engine::Random r(12345);
  std::vector<uint32_t> bits;
  for (int i = 0; i < 4; ++i) bits.push_back(r.next_u32());
  EXPECT_EQ(bits, (std::vector<uint32_t>{1411482639u, 3165192603u, 3360792183u, 2433038347u}));

  engine::Random q(7);
  std::vector<int64_t> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(q.range(1, 10000));
  EXPECT_EQ(draws, (std::vector<int64_t>{5048, 2493, 923, 6713, 6893, 5980}));
}

TEST(Random, SameSeedSameRunAndReseedRestarts) {
  engine::Random a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.next_u32();
    EXPECT_EQ(x, b.next_u32());
    // Seeds 99 and 100 may agree on single draws; one difference in the hundred is enough.
    differs |= x != c.next_u32();
  }
  EXPECT_TRUE(differs);
  a.set_seed(99);
  engine::Random fresh(99);
  EXPECT_EQ(a.next_u32(), fresh.next_u32());
}

TEST(Random, RangeStaysInsideAndReachesBothEnds) {
  struct Case {
    int64_t lo, hi;
  } cases[] = {{1, 6}, {0, 1}, {-5, 5}, {1, 10000}, {INT64_MIN, INT64_MAX}, {0, (int64_t{1} << 40)}};
  engine::Random r(3);
  for (const auto& c : cases) {
    bool lo_seen = false, hi_seen = false;
    for (int i = 0; i < 20000; ++i) {
      int64_t v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      lo_seen |= v == c.lo;
      hi_seen |= v == c.hi;
    }
    // Subtracting as unsigned keeps the full 64-bit range from overflowing. Both ends are demanded
    // only of the narrow ranges, since 20000 draws would rarely hit them in the wide ones.
    if (static_cast<uint64_t>(c.hi) - static_cast<uint64_t>(c.lo) < 100) {
      EXPECT_TRUE(lo_seen) << c.lo;
      EXPECT_TRUE(hi_seen) << c.hi;
    }
  }
  EXPECT_EQ(r.range(4, 4), 4);
  // A range whose upper end is below its lower one gives the lower.
  EXPECT_EQ(r.range(9, 2), 9);
}

TEST(Random, SmallRangesAreEvenlySpread) {
  engine::Random r(11);
  std::map<int64_t, int> counts;
  const int n = 60000;
  for (int i = 0; i < n; ++i) ++counts[r.range(1, 3)];
  // Each value should come up about 20000 times, give or take 2000.
  for (auto& [v, k] : counts) EXPECT_NEAR(k, n / 3, n / 30) << v;
  for (int i = 0; i < 1000; ++i) {
    double u = r.unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

}  // namespace
