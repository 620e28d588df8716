// The level tool's word budget: no stage asks for more words than the generator can serve, and
// a level that would (a longer tour) is refused at once with the reason.
#include <gtest/gtest.h>

#include <string>

#include "content.h"
#include "support/harness.h"

namespace {

TEST(LevelgenBudget, StagesStayWithinTheBudget) {
  for (int stage : {1, 10, 11, 12, 50, 1000}) {
    EXPECT_LE(levelgen::words_for_stage(stage), levelgen::kMaxWordsPerLevel) << stage;
    EXPECT_GE(levelgen::words_for_stage(stage), 3) << stage;
  }
}

TEST(LevelgenBudget, ALevelPastTheBudgetIsRefusedWithTheReason) {
  struct Case {
    int tour_steps;
    bool refused_for_budget;
  };
  for (const Case& c : {Case{levelgen::kMaxWordsPerLevel, false}, Case{levelgen::kMaxWordsPerLevel + 1, true},
                        Case{14, true}}) {
    SCOPED_TRACE(c.tour_steps);
    auto plan = levelgen::plan_for("stonebloom");
    ASSERT_TRUE(plan);
    plan->tour_steps = c.tour_steps;
    plan->stages = 1;
    // No words at all: a level within the budget fails for want of words instead.
    levelgen::Content content(*plan, {}, {});
    harness::TempDir out;
    std::string error;
    EXPECT_FALSE(content.write_level_file(1, out.path(), &error));
    EXPECT_EQ(error.find("at most " + std::to_string(levelgen::kMaxWordsPerLevel)) != std::string::npos,
              c.refused_for_budget)
        << error;
  }
}

}  // namespace
