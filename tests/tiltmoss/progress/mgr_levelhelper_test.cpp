/*
 * Drives the level counters and level events on a running harness, then checks the stored settings
 * and the simulator's event log. The settings sections must be added before ml::init, since the
 * counters live in them; tests then call the level functions directly instead of running the full
 * start-up. The runs read one shared fixture catalogue but keep separate data folders, unless a
 * test passes a folder for reuse to imitate a restart.
 */
#include "tiltmoss/progress/mgr_levelhelper.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/mod_log_event.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/progress_sections.h"

namespace {

namespace lh = tiltmoss::mgr_levelhelper;
namespace ml = tiltmoss::mgr_level;
using tiltmoss::mod_data::get;

harness::Options options(const std::string& reuse = "") {
  // Static, so the fixture is copied once and its path stays valid after this function returns,
  // while harnesses are still reading from it.
  static const progress_test::FixtureResources catalogue("tiltmoss/fixtures/catalogue");
  harness::Options o;
  o.resource_dir = catalogue.path();
  o.reuse_data_dir = reuse;
  return o;
}

TEST(LevelCounters, StartsAndClearsAreCountedAndKeptAcrossARestart) {
  // Declared outside the inner block so the folder outlives the first harness and the second one
  // can load the files it saved.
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
  // Level 7 had two clears before the restart and gets one more here, hence 3; level 3 keeps its
  // 1. Level ids are text keys because JSON object names are strings.
  EXPECT_EQ(get("sys", "timesoflevel"), (engine::json{{"7", 3}, {"3", 1}}));
  EXPECT_EQ(get("sys", "level_completes"), 4);
}

// A run in the desktop simulator, where debug mode writes every event to a file.
class LevelEvents : public ::testing::Test {
 protected:
  // The harness member is built before this body runs, so the modules below initialise against a
  // running simulator profile.
  LevelEvents() : h(simulator()) {
    progress_test::add_sections();
    tiltmoss::syscfg::init();
    tiltmoss::mod_log_event::init();
    ml::init();
  }
  static harness::Options simulator() {
    harness::Options o = options();
    o.profile = "simulator";
    return o;
  }
  // The events logged so far, one "name field=value,..." a line.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    std::string text = h.read_document("debug_log_event.log").value_or("");
    // Takes the text up to each CRLF and goes on two characters past it; a last piece without a
    // line end is not returned.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      out.push_back(text.substr(at, end - at));
    return out;
  }
  harness::Harness h;
};

TEST_F(LevelEvents, FirstClearLogsTheFirstTimeEventBeforeTheOrdinaryOne) {
  ml::set_current_levelid(7);
  ml::level_begin();
  ml::set_level_clear(7, 1);
  ml::set_level_clear(7, 1);
  EXPECT_EQ(events(), (std::vector<std::string>{"LevelStart level_id=7", "LevelCompleteFT level_id=7",
                                                "LevelComplete level_id=7,times=1",
                                                "LevelComplete level_id=7,times=2"}));
}

TEST_F(LevelEvents, ClearsUnderTheBackdoorAreCountedAndLoggedAlike) {
  tiltmoss::mod_data::set("app", "backdoorclear", 1);
  ml::set_level_clear(3, 1);
  tiltmoss::mod_data::set("app", "backdoorclear", nullptr);
  EXPECT_EQ(events(),
            (std::vector<std::string>{"LevelCompleteFT level_id=3", "LevelComplete level_id=3,times=1"}));
  EXPECT_EQ(get("sys", "level_completes"), 1);
  EXPECT_EQ(get("sys", "timesoflevel"), (engine::json{{"3", 1}}));
}

TEST_F(LevelEvents, ToolUseSetsClickedAndLogsUse) {
  tiltmoss::mod_data::set("sys", "max_level", 4);
  EXPECT_FALSE(ml::clicked());
  lh::click_tools(nullptr, "hint", true);
  EXPECT_TRUE(ml::clicked());
  // Reset, so that the next check proves click_hint sets the flag itself.
  ml::set_clicked(false);
  ml::click_hint();
  EXPECT_TRUE(ml::clicked());
  std::vector<std::string> logged = events();
  // One event from click_tools and one from click_hint; both carry the max_level of 4 stored
  // above.
  ASSERT_EQ(logged.size(), 2u);
  for (const std::string& line : logged) {
    EXPECT_EQ(line.rfind("Use ", 0), 0u) << line;
    EXPECT_NE(line.find("itemname=hint"), std::string::npos) << line;
    EXPECT_NE(line.find("max_level=4"), std::string::npos) << line;
    EXPECT_NE(line.find("playsecond="), std::string::npos) << line;
  }
}

TEST(LevelCounters, UnknownLevelsCountNothing) {
  harness::Harness h(options());
  progress_test::add_sections();
  ml::init();
  ml::set_level_clear(42, 1);
  // Null rather than 0: the refused clear does not even create the counters.
  EXPECT_TRUE(get("sys", "level_completes").is_null());
  EXPECT_TRUE(get("sys", "timesoflevel").is_null());
}

}  // namespace
