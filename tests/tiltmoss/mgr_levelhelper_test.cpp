/*
 * Checks that level starts, level clears and the highest cleared level are counted in the "sys"
 * section, and that using a tool sets the clicked mark. Each test opens a run on the fixture
 * catalogue, adds the sections and then calls ml::init() before it counts anything. One test opens
 * a second run on the same data folder to see that the counts carry on.
 */
#include "tiltmoss/mgr_levelhelper.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "tiltmoss/mgr_level.h"
#include "tiltmoss/mod_data.h"
#include "tiltmoss/mod_utils.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace lh = tiltmoss::mgr_levelhelper;
namespace ml = tiltmoss::mgr_level;
using tiltmoss::mod_data::get;

harness::Options options(const std::string& reuse = "") {
  // Static, so the fixture folder is made once and outlives the runs that read it.
  static const progress_test::FixtureResources catalogue("tiltmoss/fixtures/catalogue");
  harness::Options o;
  o.resource_dir = catalogue.path();
  o.reuse_data_dir = reuse;
  return o;
}

TEST(LevelCounters, StartsAndClearsAreCountedAndKeptAcrossARestart) {
  harness::TempDir data;
  {
    harness::Harness h(options(data.path()));
    progress_test::add_sections();
    ml::init();
    ml::level_begin();
    ml::level_begin();
    EXPECT_EQ(get("sys", "level_begins"), 2);
    ml::set_level_clear(7, 1);
    ml::set_level_clear(7, 1);
    ml::set_level_clear(3, 1);
    EXPECT_EQ(get("sys", "level_completes"), 3);
    EXPECT_EQ(get("sys", "max_level"), 7);  // a lower level later leaves it
  }
  harness::Harness h(options(data.path()));
  progress_test::add_sections();
  ml::init();
  EXPECT_EQ(tiltmoss::mod_utils::get_max_level(), 7);
  ml::set_level_clear(7, 1);
  // Level 7 was cleared twice before the restart and once after it, hence 3.
  EXPECT_EQ(get("sys", "timesoflevel"), (engine::json{{"7", 3}, {"3", 1}}));
  EXPECT_EQ(get("sys", "level_completes"), 4);
}

TEST(LevelCounters, ToolUseSetsClicked) {
  harness::Harness h(options());
  progress_test::add_sections();
  ml::init();
  EXPECT_FALSE(ml::clicked());
  lh::click_tools("", "hint", true);
  EXPECT_TRUE(ml::clicked());
  ml::set_clicked(false);
  ml::click_hint();
  EXPECT_TRUE(ml::clicked());
}

TEST(LevelCounters, UnknownLevelsCountNothing) {
  harness::Harness h(options());
  progress_test::add_sections();
  ml::init();
  // Level 42 is unknown here, so neither counter is even created.
  ml::set_level_clear(42, 1);
  EXPECT_TRUE(get("sys", "level_completes").is_null());
  EXPECT_TRUE(get("sys", "timesoflevel").is_null());
}

}  // namespace
