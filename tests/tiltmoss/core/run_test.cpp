#include "tiltmoss/core/run.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

struct Counter : tiltmoss::ModuleState {
  static constexpr const char* kName = "tiltmoss.test_counter";
  int value = 0;
};
struct Other : tiltmoss::ModuleState {};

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
  harness::Harness h;
  EXPECT_EQ(tiltmoss::tk_require<Counter>().value, 0);
}

}  // namespace
