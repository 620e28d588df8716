// Play sessions and play time on the virtual clock, the reward replay and the router of
// session answers.
#include <gtest/gtest.h>

#include <string>

#include "engine/alert.h"
#include "engine/events.h"
#include "engine/http.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_private.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
using tiltmoss::mod_data::get;

json sys(const std::string& key) {
  return get("sys", key);
}

// A started app: root, init and the platform's start event.
struct Started {
  harness::Harness h;
  // Init on a fresh folder counts the first opening and the start event counts a second, so tests
  // built on this begin with open_times at 2.
  explicit Started(harness::Options o = {}) : h(o) {
    tiltmoss::load_root().init(nullptr);
    h.system_event("applicationStart");
  }
};

TEST(Sessions, ShortAbsenceContinuesTheSessionLongerOneStartsANewOne) {
  harness::LoopbackServer server;  // answers each session request, so none is retried
  harness::Harness h;
  // Written before init, which loads it, so the session requests go to the loopback server.
  h.write_document("appcfg_google.jsn", json{{"service_url", server.url()}}.dump());
  tiltmoss::load_root().init(nullptr);
  // Every new session asks again, however recent the last answer.
  tiltmoss::mod_data::set("appparams", "send_request_interval_min", 0);
  h.system_event("applicationStart");
  EXPECT_EQ(sys("open_times"), 2);
  // The session request falls due 2 s after the session starts, so 3 s are enough to send it.
  h.advance_ms(3000);
  // The transfer has to be finished, and a frame run, before the clock moves on; otherwise an open
  // request could disturb the session counts below.
  ASSERT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
  h.frames(1);
  ASSERT_EQ(sys("play_sessions"), 1);

  h.system_event("applicationSuspend");
  // 60 s away stays within the session, while the 121 s further down end it. Both counters are
  // checked, since a new session raises open_times at once and play_sessions with its request.
  h.advance_ms(60000);
  h.system_event("applicationResume");
  h.advance_ms(3000);
  EXPECT_EQ(sys("open_times"), 2);
  EXPECT_EQ(sys("play_sessions"), 1);

  h.system_event("applicationSuspend");
  h.advance_ms(121000);
  h.system_event("applicationResume");
  EXPECT_EQ(sys("open_times"), 3);
  // Just past the 2 s delay of the new session's request, which is what raises play_sessions.
  h.advance_ms(2100);
  EXPECT_EQ(sys("play_sessions"), 2);
}

TEST(Sessions, SuspendAddsThePlayTimeOfTheSession) {
  Started s;
  auto& h = s.h;
  // A starting value other than zero shows that the 30 s are added to the total and do not replace
  // it: 100 + 30 = 130.
  tiltmoss::mod_data::set("sys", "playseconds", 100);
  h.advance_ms(30000);
  h.system_event("applicationSuspend");
  EXPECT_EQ(sys("playseconds"), 130);
  EXPECT_EQ(sys("time_suspend"), sys("time_session_start").get<int64_t>() + 30);
  // Time away does not count; the resume restarts the play-time clock.
  h.advance_ms(50000);
  h.system_event("applicationResume");
  h.advance_ms(10000);
  h.system_event("applicationSuspend");
  // Only the 10 s since the resume are added to 130; counting from the session start would have
  // included the 50 s away.
  EXPECT_EQ(sys("playseconds"), 140);
}

TEST(Sessions, ASessionOnALaterUtcDayRecordsThatDay) {
  Started s;
  auto& h = s.h;
  EXPECT_EQ(sys("last_open_date"), "20261226");
  h.system_event("applicationSuspend");
  // Moves the wall clock a full day while the app is suspended, so the resume both starts a new
  // session and falls on the next UTC date.
  h.rt().virtual_clock()->shift_epoch(24 * 3600);
  h.system_event("applicationResume");
  EXPECT_EQ(sys("last_open_date"), "20261227");
}

TEST(Sessions, AnEventForTheSceneAndPopupsReachesTheCurrentSceneThenEachOpenPopup) {
  Started s;
  std::vector<std::string> got;
  tiltmoss::tiltmoss_private::dispatchEventtoSceneandPopup(
      json{{"name", "probe"}});  // no scene yet: popups only
  auto& sm = s.h.rt().service<engine::SceneManager>();
  sm.register_scene("scn_probe", [&](const std::string& name) {
    auto scene = std::make_shared<engine::Scene>(name);
    scene->handlers["probe"] = [&](const json& e) { got.push_back("scene:" + e.value("v", "")); };
    return scene;
  });
  sm.gotoScene("scn_probe", json::object());
  // The scene has to be the current one before the probe is sent, or only the popups would receive
  // it.
  s.h.advance_ms(600);
  for (const char* name : {"pop_a", "pop_b"}) {
    tiltmoss::mgr_popup::register_popup(name, [&got](const std::string& n) {
      auto popup = tiltmoss::mgr_popup::newDlgScene();
      // The name is captured by value because the factory's parameter is a reference that may be
      // gone when the event arrives.
      popup->handlers["probe"] = [&got, n](const json& e) { got.push_back(n + ":" + e.value("v", "")); };
      return popup;
    });
    tiltmoss::mgr_popup::show(name);
  }
  s.h.frames(2);
  int program_wide = 0;
  // Listens for the same name on the general event service. Its count stays at 0, which shows that
  // this dispatch calls the handlers directly and does not broadcast.
  s.h.rt().service<engine::Events>().add_listener("probe", [&](const json&) { ++program_wide; });
  tiltmoss::tiltmoss_private::dispatchEventtoSceneandPopup(json{{"name", "probe"}, {"v", "1"}});
  EXPECT_EQ(got, (std::vector<std::string>{"scene:1", "pop_a:1", "pop_b:1"}));
  EXPECT_EQ(program_wide, 0);
  tiltmoss::tiltmoss_private::dispatchEventtoSceneandPopup(json{{"v", "no name"}});  // nothing to deliver
  EXPECT_EQ(got.size(), 3u);
}

TEST(Sessions, AResumeWithoutAnEarlierSuspendStartsNoSession) {
  Started s;
  // 200 s would be long enough for a new session, but without a suspend there is no absence to
  // measure, so open_times stays at 2.
  s.h.advance_ms(200000);
  s.h.system_event("applicationResume");
  EXPECT_EQ(sys("open_times"), 2);
}

TEST(Sessions, AResumeOffersAPromotionAfterTheIntervalWhileTheTaskWallIsClosed) {
  struct Case {
    const char* what;
    json interval;  // app parameter "resume_interval"; null: absent
    bool wall_open;
    int away_s;
    bool offered;
  };
  // The comparison is strict: with an interval of 100, 101 s away brings the offer and exactly 100
  // s does not. A numeric text counts as its number, and an absent interval switches the offer off
  // however long the absence.
  const Case cases[] = {
      {"away longer than the interval", 100, false, 101, true},
      {"the interval as a text", "100", false, 101, true},
      {"the task wall open", 100, true, 101, false},
      {"away exactly the interval", 100, false, 100, false},
      {"no interval", nullptr, false, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Started s;
    // The chain's first form, the rating prompt, opens whenever the chain runs; opening it
    // stamps its time.
    tiltmoss::mod_ads::set_test_rate(true);
    tiltmoss::mod_data::set("appparams", "resume_interval", c.interval);
    tiltmoss::mod_ad_task::set_task_list_showed(c.wall_open);
    s.h.system_event("applicationSuspend");
    s.h.advance_ms(c.away_s * 1000.0);
    // The stamp has to be empty before the resume, so that finding one afterwards can be put down
    // to the resume.
    ASSERT_TRUE(sys("last_ad_ar_time").is_null());
    s.h.system_event("applicationResume");
    EXPECT_EQ(!sys("last_ad_ar_time").is_null(), c.offered);
  }
}

// Without a rating prompt or a message due, the chain ends at the full-screen promotion, asked
// for at the resume's own position: its show rule counts the asking there ("as_appresume_times").
TEST(Sessions, AResumeAsksForTheFullScreenPromotionAtTheResumePosition) {
  Started s;
  // Takes the whole table, changes four entries and stores it back, so the remaining parameters
  // keep their values.
  json params = tiltmoss::mod_data::get_all("appparams");
  if (!params.is_object()) params = json::object();
  params["resume_interval"] = 100;
  params["as_appresume"] = 1;
  params["as_until"] = 0;
  params["as_interval"] = 0;
  tiltmoss::mod_data::set_all("appparams", params);
  // An empty list leaves no promotion to show, yet the request is still counted at the resume
  // position.
  tiltmoss::mod_ads::set_ads_data({{"screen", json::array()}});
  s.h.system_event("applicationSuspend");
  s.h.advance_ms(101 * 1000.0);
  ASSERT_TRUE(sys("as_appresume_times").is_null());
  s.h.system_event("applicationResume");
  EXPECT_FALSE(sys("as_appresume_times").is_null());
  // No test rating was set here, so the chain passed the rating prompt without stamping its time.
  EXPECT_TRUE(sys("last_ad_ar_time").is_null());
}

TEST(Sessions, APendingRewardIsReplayedOnceAfterTheStart) {
  harness::Harness h;
  tiltmoss::load_root().init(nullptr);
  // Placed after init and before the start event, as if an earlier run had ended without granting
  // it.
  tiltmoss::mod_data::set("sys", "rewardaction_data",
                          {{"reward_count", 3}, {"reward_name", "hints"}, {"reward_var", "hint"}});
  h.system_event("applicationStart");
  // Still saved until it is granted.
  EXPECT_FALSE(sys("rewardaction_data").is_null());
  // The replay is delayed: nothing is queued at the start event itself, and one box is there 300
  // ms later.
  EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
  h.advance_ms(300);
  const auto queued = tiltmoss::mod_action::get_actions();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["reward_var"], "hint");
  EXPECT_EQ(queued[0]["reward_count"], 3);
  // The count goes into the button's command, so the press needs no other source for the amount.
  EXPECT_EQ(queued[0]["button1_cmd"], "reward,3");
  // Still saved while its box waits: a run that ends now keeps it; a resume queues no second box.
  EXPECT_FALSE(sys("rewardaction_data").is_null());
  h.system_event("applicationResume");
  h.advance_ms(1500);
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 1u);
  auto& alerts = h.rt().service<engine::Alerts>();
  ASSERT_NE(alerts.top(), nullptr);
  // The bag may already hold hints, so the grant is measured as a difference; an absent entry
  // counts as 0.
  const double before = tiltmoss::mod_bag::bag_get_var("hint").value_or(0);
  // The press is what completes the reward: it adds 3 to the bag and deletes the saved record. The
  // wait afterwards shows that the queue empties and no further box appears.
  ASSERT_TRUE(alerts.press(1));
  EXPECT_EQ(tiltmoss::mod_bag::bag_get_var("hint").value_or(0), before + 3);
  EXPECT_TRUE(sys("rewardaction_data").is_null());
  h.advance_ms(5000);
  EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
  EXPECT_EQ(alerts.top(), nullptr);
}

// ---- the response router ----

class Router : public ::testing::Test {
 protected:
  // Runs init without the start event, so no session is opened and the answers handled are the
  // ones the tests pass in.
  void SetUp() override { tiltmoss::load_root().init(nullptr); }
  void respond(const json& r) { tiltmoss::tiltmoss_private::do_response(r); }
  harness::Harness h;
};

TEST_F(Router, ParamsReplaceTheStoredAppParametersWithTheStampUnderTheVersion) {
  respond({{"params", {{"timestamp", 5}, {"au_interval", 60}}}});
  // Read from the file, not from the loaded section, to see exactly what was stored. The stamp 5
  // is renamed from "timestamp" to "timestamp_1", with the app version 1 as its suffix.
  json stored = tiltmoss::mod_utils::read_file_jsnobj("appparams_google.jsn", engine::Folder::Documents);
  EXPECT_EQ(stored, (json{{"au_interval", 60}, {"timestamp_1", 5}}));
  EXPECT_EQ(get("appparams", "au_interval"), 60);
  // Every other parameter reads its shipped default again.
  EXPECT_EQ(get("appparams", "bag_vd_hint"), 5);
  EXPECT_TRUE(get("appparams", "timestamp").is_null());
}

TEST_F(Router, AdvertListsAreOrderedByPriorityAndStored) {
  respond({{"aids", "7,9"},
           {"ads",
            {{"timestamp", 11},
             {"screen",
              {{{"adid", 1}, {"priority", "2"}},
               {{"adid", 2}, {"priority", 10}},
               {{"adid", 3}, {"priority", 2}}}}}}});
  EXPECT_EQ(sys("aids"), "7,9");
  // Higher priorities come first and are compared as numbers, so 10 goes before 2. The text "2"
  // equals the number 2, and equal entries keep the order they arrived in: the ids come out as 2,
  // 1, 3.
  json screen = get("ads", "screen");
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_EQ(screen[0]["adid"], 2);
  EXPECT_EQ(screen[1]["adid"], 1);
  EXPECT_EQ(screen[2]["adid"], 3);
  EXPECT_EQ(get("ads", "timestamp_1"), 11);
  EXPECT_TRUE(get("ads", "timestamp").is_null());
}

TEST_F(Router, RecordsMarkedNoChangeAndBadShapesLeaveTheStoredDataAlone) {
  // Stores known values first, so that a change made by one of the answers below would show.
  respond({{"params", {{"au_interval", 60}}}, {"ads", {{"screen", json::array({{{"adid", 1}}})}}}});
  for (const json& r :
       {json{{"params", {{"nc", 1}, {"au_interval", 5}}}, {"ads", {{"nc", 1}}}},
        json{{"params", "oops"}, {"ads", 3}, {"actions", "x"}}, json(nullptr), json(7), json::object()}) {
    SCOPED_TRACE(r.dump());
    respond(r);
    EXPECT_EQ(get("appparams", "au_interval"), 60);
    EXPECT_EQ(get("ads", "screen").size(), 1u);
  }
}

TEST_F(Router, ActionsRunAndTheUpdateIsHeldByItsInterval) {
  json box1 = {{"type", "msgbox"}, {"name", "a"}};
  json box2 = {{"type", "msgbox"}, {"name", "b"}};
  json update = {{"type", "msgbox"}, {"name", "update"}};
  respond({{"actions", {box1, box1, box2}}, {"update", update}});
  // The repeated box is queued once, so three actions give two entries. The update is not among
  // them, and its time is not stamped.
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 2u);
  EXPECT_TRUE(sys("last_update_time").is_null());

  // The interval arrives in the same answer as the update and already applies to it, so the
  // parameters have to be stored before the update is considered. The queue grows from 2 to 3 and
  // the time is stamped.
  respond({{"params", {{"au_interval", 60}}}, {"update", update}});
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 3u);
  EXPECT_FALSE(sys("last_update_time").is_null());
  h.advance_ms(30000);
  respond({{"update", {{"type", "msgbox"}, {"name", "update2"}}}});
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 3u);
  // 30 s after the stamp the update was held back; 30 + 31 = 61 s is past the interval of 60, so
  // it is queued now.
  h.advance_ms(31000);
  respond({{"update", {{"type", "msgbox"}, {"name", "update2"}}}});
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 4u);
}

TEST_F(Router, TheConsoleIntervalOverridesTheParameter) {
  tiltmoss::mod_data::set("sys", "debug_interval_update", 0);
  respond({{"params", {{"au_interval", 3600}}}, {"update", {{"type", "msgbox"}, {"name", "u1"}}}});
  // Sent straight after the first, far inside the 3600 s of the parameter, and still queued
  // because the console value of 0 takes precedence. The two boxes differ, so neither is dropped
  // as a duplicate.
  respond({{"update", {{"type", "msgbox"}, {"name", "u2"}}}});
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 2u);
}

}  // namespace
