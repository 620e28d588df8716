/*
 * Checks that a module state is created on first request, shared within a run and dropped by
 * unload or a new run, taking its timers along. tk_require takes no run argument, so each test
 * builds its harness first.
 */
#include "tiltmoss/core/run.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "tiltmoss/core/run_timers.h"

namespace {

struct Counter : tiltmoss::ModuleState {
  static constexpr const char* kName = "tiltmoss.test_counter";
  int value = 0;
};
// Has no kName, so the test stores it with put under a name passed explicitly.
struct Other : tiltmoss::ModuleState {};
struct Delayed : tiltmoss::ModuleState {
  static constexpr const char* kName = "tiltmoss.test_delayed";
  tiltmoss::RunTimers timers;
};

TEST(ModuleCache, LoadsOncePerRunAndUnloadsToAFreshState) {
  harness::Harness h;
  tiltmoss::tk_require<Counter>().value = 5;
  EXPECT_EQ(tiltmoss::tk_require<Counter>().value, 5);
  h.run().unload(Counter::kName);
  EXPECT_EQ(tiltmoss::tk_require<Counter>().value, 0);
}

TEST(ModuleCache, AStateOfAnotherTypeUnderTheNameIsReplaced) {
  harness::Harness h;
  h.run().put(Counter::kName, std::make_unique<Other>());
  EXPECT_EQ(tiltmoss::tk_require<Counter>().value, 0);
}

TEST(ModuleCache, AFreshRunStartsEveryModuleAfresh) {
  {
    harness::Harness h;
    tiltmoss::tk_require<Counter>().value = 7;
  }
  // The first harness ended with the block above, so the 7 stored there must not reappear.
  harness::Harness h;
  EXPECT_EQ(tiltmoss::tk_require<Counter>().value, 0);
}

TEST(RunTimers, FireOnceAndDieWithTheirModule) {
  harness::Harness h;
  int fired = 0;
  tiltmoss::tk_require<Delayed>().timers.later(100, [&] { ++fired; });
  // Due at the same 100 ms as the counting timer, so one advance to 150 covers both.
  tiltmoss::tk_require<Delayed>().timers.later(100, [] { throw std::runtime_error("boom"); });
  EXPECT_EQ(tiltmoss::tk_require<Delayed>().timers.waiting().size(), 2u);
  h.advance_ms(150);
  EXPECT_EQ(fired, 1);  // the failing one was caught and logged
  EXPECT_TRUE(tiltmoss::tk_require<Delayed>().timers.waiting().empty());
  // A repeating timer would raise the count past 1 here.
  h.advance_ms(500);
  EXPECT_EQ(fired, 1);

  // A module unloaded before its timer fires is never called back.
  tiltmoss::tk_require<Delayed>().timers.later(100, [&] { ++fired; });
  h.run().unload(Delayed::kName);
  h.advance_ms(500);
  EXPECT_EQ(fired, 1);
}

}  // namespace
