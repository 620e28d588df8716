// Modules that start-up initialises, as far as they go before their own subsystems come:
// the game network's achievement column and the advert hooks (lives: mgr_lives_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;

TEST(GameNetwork, PicksTheAchievementColumnOfTheStoreTarget) {
  struct Case {
    const char* profile;
    const char* field;
    const char* level10;
  };
  for (const Case& c :
       {Case{"ios", "achievement_apple", "com.tiltmoss.level10"},
        Case{"android", "achievement_google", "level_10"}, Case{"amazon", "achievement_amazon", "level_10"},
        Case{"simulator", "achievement_apple", "com.tiltmoss.level10"}}) {
    SCOPED_TRACE(c.profile);
    harness::Options o;
    o.profile = c.profile;
    harness::Harness h(o);
    tiltmoss::load_root().init(nullptr);
    EXPECT_EQ(tiltmoss::mgr_gamenetworks::achievement_field(), c.field);
    EXPECT_EQ(tiltmoss::mgr_gamenetworks::achievement_for_level(10), c.level10);
    EXPECT_EQ(tiltmoss::mgr_gamenetworks::achievement_for_level(11), "");
    // Nobody is logged in: reports return false.
    EXPECT_FALSE(tiltmoss::mgr_gamenetworks::onLevelComplete(10));
    EXPECT_FALSE(tiltmoss::mgr_gamenetworks::setScore(100));
  }
}

TEST(GameNetwork, AHostMadeManagerIsNeitherReplacedNorInitialised) {
  harness::Harness h;
  auto& own = h.run().put("tiltmoss.mgr_gamenetworks", std::make_unique<tiltmoss::ModuleState>());
  tiltmoss::load_root().init(nullptr);
  EXPECT_TRUE(own.tk_old_mod);
  EXPECT_EQ(h.run().get("tiltmoss.mgr_gamenetworks"), &own);
}

}  // namespace
