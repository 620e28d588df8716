// The game network over the simulated store service: the login at the start event, the
// achievement of a level per store column, the score of 10 per cleared level, the leaderboards
// view, and the reports that send nothing when nobody is logged in.
#include "tiltmoss/online/mgr_gamenetworks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/game_network.h"
#include "support/harness.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace gn = tiltmoss::mgr_gamenetworks;

TEST(GameNetwork, LogsInAtStartAndReportsLevelsScoresAndTheBoard) {
  harness::Options o;
  o.profile = "ios";
  o.start_game = true;
  harness::Harness h(o);
  auto& net = h.rt().service<engine::GameNetwork>();
  ASSERT_EQ(net.calls_of("init", "gamecenter").size(), 1u);
  EXPECT_FALSE(gn::loggedIntoGC());  // the answer comes through the frame loop
  h.frames(2);
  ASSERT_TRUE(gn::loggedIntoGC());

  // A level id matches a record's level compared as text, given as a number or as text.
  for (const engine::json& level : {engine::json(10), engine::json("10"), engine::json(10.0)}) {
    SCOPED_TRACE(level.dump());
    const size_t before = net.calls_of("request", "unlockAchievement").size();
    EXPECT_TRUE(gn::onLevelComplete(level));
    auto unlocks = net.calls_of("request", "unlockAchievement");
    ASSERT_EQ(unlocks.size(), before + 1);
    EXPECT_EQ(unlocks.back().params["achievement"], (engine::json{{"identifier", "com.tiltmoss.level10"},
                                                                  {"percentComplete", 100},
                                                                  {"showsCompletionBanner", true}}));
  }
  EXPECT_FALSE(gn::onLevelComplete(11));  // no achievement for that level
  EXPECT_EQ(net.calls_of("request", "unlockAchievement").size(), 3u);

  // A cleared level posts 10 for every cleared level, the one just cleared included.
  namespace lv = tiltmoss::mgr_level;
  lv::set_level_clear(1, 1);
  lv::set_level_clear(2, 1);
  lv::level_complete(3);
  auto scores = net.calls_of("request", "setHighScore");
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores.back().params["localPlayerScore"],
            (engine::json{{"category", "com.tiltmoss.stonebloom.levels"}, {"value", 30}}));

  EXPECT_TRUE(gn::showBoard());
  EXPECT_EQ(net.calls_of("show", "leaderboards").size(), 1u);
}

TEST(GameNetwork, NothingIsSentWithoutALogin) {
  struct Case {
    const char* profile;
    const char* app;
    const char* column;
    const char* level10;
  };
  const Case cases[] = {
      {"android", "stonebloom", "achievement_google", "level_10"},  // Android never logs in
      {"amazon", "stonebloom", "achievement_amazon", "level_10"},
      {"simulator", "shellcove", "achievement_apple", "com.tiltmoss.level10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.app);
    harness::Options o;
    o.profile = c.profile;
    o.app = c.app;
    o.start_game = true;
    harness::Harness h(o);
    h.frames(3);
    EXPECT_EQ(gn::achievement_field(), c.column);
    EXPECT_EQ(gn::achievement_for_level(10), c.level10);
    EXPECT_FALSE(gn::loggedIntoGC());
    EXPECT_FALSE(gn::onLevelComplete(10));
    EXPECT_FALSE(gn::setScore(10));
    EXPECT_FALSE(gn::showBoard());
    EXPECT_TRUE(h.rt().service<engine::GameNetwork>().calls().empty());
  }
}

TEST(GameNetwork, AFailedLoginRunsTheWaitingFailureOnceAndStaysLoggedOut) {
  harness::Options o;
  o.profile = "ios";
  o.start_game = true;
  harness::Harness h(o);
  h.frames(2);
  ASSERT_TRUE(gn::loggedIntoGC());
  int ok = 0, failed = 0;
  gn::checkGameCenterLogin([&] { ++ok; }, [&] { ++failed; });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(failed, 0);

  auto& net = h.rt().service<engine::GameNetwork>();
  net.set_login_succeeds(false);
  gn::login();
  h.frames(2);
  EXPECT_FALSE(gn::loggedIntoGC());
  EXPECT_EQ(failed, 1);  // the waiting failure callback, dropped once run
  gn::login();
  h.frames(2);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(gn::showBoard());
  EXPECT_TRUE(net.calls_of("show", "leaderboards").empty());
}

TEST(GameNetwork, AFailingLoginCallbackIsLoggedUnderItsName) {
  harness::Options o;
  o.profile = "ios";  // the error log lies in the documents folder
  o.start_game = true;
  harness::Harness h(o);
  h.frames(2);
  ASSERT_TRUE(gn::loggedIntoGC());
  auto throws = [] { throw std::runtime_error("callback broke"); };
  // Logged in: the success callback runs at once; the failure one waits for a failed login.
  gn::checkGameCenterLogin(throws, throws);
  std::string log = h.read_document("error.log").value_or("");
  EXPECT_NE(log.find("GameCenterEnd Success callback"), std::string::npos) << log;
  EXPECT_EQ(log.find("GameCenterEnd Failure callback"), std::string::npos) << log;
  h.rt().service<engine::GameNetwork>().set_login_succeeds(false);
  gn::login();
  h.frames(2);
  log = h.read_document("error.log").value_or("");
  EXPECT_NE(log.find("GameCenterEnd Failure callback"), std::string::npos) << log;
  EXPECT_FALSE(gn::loggedIntoGC());
  // Logged out: the success callback waits for the next login that succeeds.
  auto count = [](const std::string& text, const std::string& name) {
    size_t n = 0;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) ++n;
    return n;
  };
  const size_t successes = count(log, "GameCenterEnd Success callback");
  h.rt().service<engine::GameNetwork>().set_login_succeeds(true);
  gn::checkGameCenterLogin(throws, nullptr);
  gn::login();
  h.frames(2);
  EXPECT_TRUE(gn::loggedIntoGC());
  log = h.read_document("error.log").value_or("");
  EXPECT_EQ(count(log, "GameCenterEnd Success callback"), successes + 1) << log;
}

TEST(GameNetwork, TheSimulatorAlertsInsteadOfSending) {
  harness::Options o;
  o.profile = "simulator";
  o.start_game = true;
  harness::Harness h(o);
  h.frames(2);
  EXPECT_FALSE(gn::onLevelComplete(10));
  EXPECT_FALSE(gn::setScore(100));
  // The test alerts come through the alert queue, one after another, over whatever was open.
  std::vector<std::string> titles;
  auto& alerts = h.rt().service<engine::Alerts>();
  for (int i = 0; i < 8; ++i) {
    h.advance_ms(300);
    if (const auto* top = alerts.top()) {
      titles.push_back(top->title);
      alerts.press(1);
    }
  }
  EXPECT_NE(std::find(titles.begin(), titles.end(), "com.tiltmoss.level10 Complete!"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "100 Record!"), titles.end());
  EXPECT_TRUE(h.rt().service<engine::GameNetwork>().calls().empty());
}

}  // namespace
