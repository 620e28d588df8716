// Lives through the framework's start-up on the virtual clock: counted, spent, refilled over
// time and across restarts, shown on per-scene labels, announced as the framework event
// "lives" and mirrored by the lives-full notification.
#include "tiltmoss/progress/mgr_lives.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/files.h"
#include "engine/local_notifications.h"
#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/ui_label.h"

namespace {

using engine::json;
namespace lives = tiltmoss::mgr_lives;

// One start of the framework with the given lives parameters and saved app values; seconds_away
// moves the wall clock as if the app had been closed that long since the saved state was made.
class LivesRun {
 public:
  // The files, the clock shift and the listener all come before init, because init loads the
  // settings and may already refill lives and announce the change. With a reused folder, params
  // and app are ignored and the files of the earlier run stand.
  explicit LivesRun(const json& params, const json& app = nullptr, const std::string& profile = "android",
                    const std::string& reuse = "", int64_t seconds_away = 0)
      : h(make_options(profile, reuse)) {
    if (reuse.empty()) {
      // The parameter file is named after the store target, and the simulator profile uses the
      // apple one.
      h.write_document(profile == "simulator" ? "appparams_apple.jsn" : "appparams_google.jsn",
                       params.dump());
      if (!app.is_null()) h.write_document("app.jsn", app.dump());
    }
    h.rt().virtual_clock()->shift_epoch(seconds_away);
    // Other phases travel under the same event name, so they are filtered out here and the tests
    // can count lives events exactly.
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e.value("phase", "") == "lives") events.push_back(e);
    });
    tiltmoss::load_root().init(nullptr);
  }

  int64_t now() { return h.rt().clock().epoch_seconds(); }
  const std::vector<engine::ScheduledNotification>& notifications() {
    return h.rt().service<engine::LocalNotifications>().scheduled();
  }
  json saved(const char* key) { return tiltmoss::mod_data::get("app", key); }

  harness::Harness h;
  std::vector<json> events;

 private:
  static harness::Options make_options(const std::string& profile, const std::string& reuse) {
    harness::Options o;
    o.profile = profile;
    o.reuse_data_dir = reuse;
    return o;
  }
};

const json kFiveEveryTenMinutes = {{"lives_max", 5}, {"lives_refilltime", 600}};

TEST(Lives, ComeBackWithTheTimeAwayAndScheduleTheFullNotification) {
  // The saved time lies 1500 s back. Two whole periods of 600 s give 2 + 2 = 4 lives, and the
  // remaining 300 s stay credited to the next life, which is why the new saved time is 300 s
  // before now and not now itself.
  LivesRun r(kFiveEveryTenMinutes, {{"lives", 2}, {"lives_time", 1798286400 - 1500}});
  EXPECT_EQ(lives::get_lives(), 4);
  EXPECT_FALSE(lives::is_lives_full());
  EXPECT_EQ(r.saved("lives"), 4);
  EXPECT_EQ(r.saved("lives_time"), r.now() - 300);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0],
            (json{{"name", "tiltmossEvent"}, {"phase", "lives"}, {"type", "change"}, {"is_full", false}}));
  // Scheduled as refill period x lives missing, with the language text and the first badge.
  ASSERT_EQ(r.notifications().size(), 1u);
  // One life is missing, so the delay is 1 x 600; the 300 s already waited are not taken off.
  EXPECT_EQ(r.notifications()[0].delay_seconds, 600);
  EXPECT_EQ(r.notifications()[0].content,
            (json{{"alert", tiltmoss::mgr_lang::getString("txt_notif_full_lives")},
                  {"sound", "alarm.caf"},
                  {"badge", 1}}));
  EXPECT_EQ(r.notifications()[0].content["alert"], "Your lives are full again. Come back and play!");
}

TEST(Lives, SpentLivesAreSavedAndRefillAcrossARestart) {
  std::string dir;
  {
    LivesRun first(kFiveEveryTenMinutes);
    EXPECT_EQ(lives::get_lives(), 5);
    EXPECT_TRUE(lives::is_lives_full());
    EXPECT_TRUE(first.notifications().empty());
    ASSERT_EQ(first.events.size(), 1u);
    EXPECT_EQ(first.events[0]["is_full"], true);

    EXPECT_TRUE(lives::consume_lives());
    first.h.advance_ms(100 * 1000);
    EXPECT_TRUE(lives::consume_lives());
    EXPECT_EQ(lives::get_lives(), 3);
    // One event per change, and the notification replaced each time.
    ASSERT_EQ(first.events.size(), 3u);
    EXPECT_EQ(first.events[2]["is_full"], false);
    ASSERT_EQ(first.notifications().size(), 1u);
    // Two lives are missing, so 2 x 600 = 1200, although 100 s of the current period have passed.
    EXPECT_EQ(first.notifications()[0].delay_seconds, 1200);
    // The period runs from the first spend.
    EXPECT_EQ(first.saved("lives"), 3);
    EXPECT_EQ(first.saved("lives_time"), first.now() - 100);
    dir = first.h.data_dir();
    // The first run's harness removes the folder when it goes, after the second run.
    first.h.stop();
    // The parameters are null because the first run's parameter file is still in the reused
    // folder. At least two whole periods have gone by, so the 3 saved lives reach the maximum of
    // 5.
    LivesRun second(nullptr, nullptr, "android", dir, 100 + 1200 + 250);
    // 1400 s into the period: two lives back, 200 s into the next one.
    EXPECT_EQ(lives::get_lives(), 5);
    EXPECT_TRUE(lives::is_lives_full());
    EXPECT_EQ(second.saved("lives"), 5);
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0]["is_full"], true);
    EXPECT_TRUE(second.notifications().empty());
  }
}

TEST(Lives, LabelsCountDownEverySecondAndShowFullWhenTheLifeComesBack) {
  // 295 s of the 600 s period are used up, which leaves 305 s, shown as 05:05.
  LivesRun r(kFiveEveryTenMinutes, {{"lives", 4}, {"lives_time", 1798286400 - 295}});
  auto count = tiltmoss::ui_label::newLabel({{"text", ""}});
  auto wait = tiltmoss::ui_label::newLabel({{"text", ""}});
  lives::set_lives_count_and_time_label("scn_menu", count, wait);
  // Shown at once, without waiting for the next tick.
  EXPECT_EQ(count->getText(), "4");
  EXPECT_EQ(wait->getText(), "05:05");
  r.h.advance_ms(1000);
  EXPECT_EQ(wait->getText(), "05:04");
  // Drops the start-up event, so the count below covers the refill alone.
  r.events.clear();
  // 304 s are left at this point, so 305 s carry the run just past the refill.
  r.h.advance_ms(305 * 1000);
  EXPECT_EQ(count->getText(), "5");
  EXPECT_EQ(wait->getText(), "Full");
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0]["is_full"], true);
  EXPECT_TRUE(r.notifications().empty());

  // A spend shows on the next tick; a scene that hands in no labels is no longer refreshed.
  EXPECT_TRUE(lives::consume_lives());
  r.h.advance_ms(1000);
  EXPECT_EQ(count->getText(), "4");
  // The spend from full started a new period: 600 - 1 = 599 s.
  EXPECT_EQ(wait->getText(), "09:59");
  // The test still holds the label, so an unchanged text shows that refreshing stopped, not that
  // the label went away.
  lives::set_lives_count_and_time_label("scn_menu", nullptr, nullptr);
  r.h.advance_ms(3000);
  EXPECT_EQ(wait->getText(), "09:59");
}

TEST(Lives, WaitsOfAnHourOrMoreShowTheirMinutesWithinTheHour) {
  // With no saved time the wait starts in full: 3605 s is one hour and 5 s. The hour is left out
  // of the text, giving 00:05.
  LivesRun r({{"lives_max", 3}, {"lives_refilltime", 3605}}, {{"lives", 0}});
  auto wait = tiltmoss::ui_label::newLabel({{"text", ""}});
  lives::set_lives_count_and_time_label("scn_map", nullptr, wait);
  EXPECT_EQ(wait->getText(), "00:05");
}

TEST(Lives, RemovedLabelsAreSkippedAndAMissingSceneNameIsLogged) {
  LivesRun r(kFiveEveryTenMinutes, {{"lives", 1}});
  auto count = tiltmoss::ui_label::newLabel({{"text", "x"}});
  auto wait = tiltmoss::ui_label::newLabel({{"text", ""}});
  lives::set_lives_count_and_time_label("scn_game", count, wait);
  // Removed from the display and released while still registered for the scene. The refresh has to
  // pass over it and still update the other label: 600 - 2 = 598 s, or 09:58.
  count->removeSelf();
  count.reset();
  r.h.advance_ms(2000);
  EXPECT_EQ(wait->getText(), "09:58");

  lives::set_lives_count_and_time_label(std::nullopt, wait, wait);
  auto log = engine::Files::read(tiltmoss::log::_getErrorLogFile()).value_or("");
  EXPECT_NE(log.find("mgr_lives   scn_name is nil"), std::string::npos);
}

TEST(Lives, SpendingAndAddingStayWithinNoneAndTheMaximum) {
  LivesRun r(kFiveEveryTenMinutes, {{"lives", 0}});
  // Start-up has announced its own change already, so the refused spend is measured against this
  // count.
  size_t events = r.events.size();
  EXPECT_FALSE(lives::consume_lives());
  EXPECT_EQ(lives::get_lives(), 0);
  EXPECT_EQ(r.events.size(), events);

  EXPECT_TRUE(lives::add_lives(2));
  EXPECT_EQ(lives::get_lives(), 2);
  EXPECT_EQ(r.saved("lives"), 2);
  // 2 + 10 is cut to the maximum of 5. The result is true because the count changed; once it
  // stands at 5, a further add changes nothing and returns false.
  EXPECT_TRUE(lives::add_lives(10));
  EXPECT_EQ(lives::get_lives(), 5);
  EXPECT_FALSE(lives::add_lives());
  EXPECT_FALSE(lives::add_lives(1));
  EXPECT_TRUE(lives::consume_lives());
  // Without an argument one life is enough to go from 4 back to 5.
  EXPECT_TRUE(lives::add_lives());
  EXPECT_EQ(lives::get_lives(), 5);
  EXPECT_EQ(r.saved("lives"), 5);
  EXPECT_EQ(r.events.back()["is_full"], true);
  EXPECT_TRUE(r.notifications().empty());
}

TEST(Lives, ASpendAfterALongFullSpellIsNotRefilledAtOnce) {
  LivesRun r(kFiveEveryTenMinutes);
  // Six whole periods pass while the lives are full. The spend has to begin its period at the
  // present moment; counted from an older start, the spent life would come back on the next
  // refresh.
  r.h.advance_ms(3600 * 1000);
  EXPECT_TRUE(lives::consume_lives());
  EXPECT_EQ(lives::get_lives(), 4);
  EXPECT_EQ(r.saved("lives_time"), r.now());
}

TEST(Lives, WithoutARefillPeriodStartUpWritesAndSendsNothing) {
  // Refilling needs both numbers: the rows lack the period, lack the maximum, have a period of
  // zero, or give the maximum as text. Each time the 2 saved lives are kept as they are.
  for (const json& params : {json{{"lives_max", 5}}, json{{"lives_refilltime", 600}},
                             json{{"lives_max", 5}, {"lives_refilltime", 0}},
                             json{{"lives_max", "five"}, {"lives_refilltime", 600}}}) {
    SCOPED_TRACE(params.dump());
    LivesRun r(params, {{"lives", 2}});
    EXPECT_EQ(lives::get_lives(), 2);
    EXPECT_TRUE(r.saved("lives_time").is_null());
    EXPECT_TRUE(r.events.empty());
    // Lets the once-a-second refresh run too, so the check is not limited to start-up.
    r.h.advance_ms(5000);
    EXPECT_EQ(lives::get_lives(), 2);
    EXPECT_TRUE(r.events.empty());
  }
}

TEST(Lives, WithoutARefillPeriodASpendIsStillSavedAndAnnounced) {
  std::string dir;
  {
    LivesRun first(json{{"lives_max", 5}});
    EXPECT_TRUE(lives::consume_lives());
    EXPECT_EQ(first.events.size(), 1u);
    // No period: no moment at which the lives would be full.
    EXPECT_TRUE(first.notifications().empty());
    dir = first.h.data_dir();
    first.h.stop();
    // A whole day away brings nothing back: 5 - 1 = 4 stays.
    LivesRun second(nullptr, nullptr, "android", dir, 86400);
    EXPECT_EQ(lives::get_lives(), 4);
  }
}

TEST(Lives, ANewRefillPeriodTakesEffectAtTheNextRefresh) {
  LivesRun r(kFiveEveryTenMinutes, {{"lives", 3}});
  auto wait = tiltmoss::ui_label::newLabel({{"text", ""}});
  lives::set_lives_count_and_time_label("scn_menu", nullptr, wait);
  EXPECT_EQ(wait->getText(), "10:00");
  lives::backdoor_set_lives_refilltime(60);
  r.h.advance_ms(1000);
  // The new period applies to the wait already running, which keeps its start: 60 - 1 = 59 s.
  EXPECT_EQ(wait->getText(), "00:59");
  // Completes the 60 s, so 3 lives become 4. One is still missing, and 1 x 60 gives the new
  // notification delay.
  r.h.advance_ms(59 * 1000);
  EXPECT_EQ(lives::get_lives(), 4);
  EXPECT_EQ(r.notifications().at(0).delay_seconds, 60);
}

TEST(Lives, TheSimulatorSchedulesNoNotification) {
  LivesRun r(kFiveEveryTenMinutes, {{"lives", 1}}, "simulator");
  EXPECT_EQ(lives::get_lives(), 1);
  // The change is announced as usual, so the empty list below is due to the profile and not to a
  // refresh that did not happen.
  EXPECT_EQ(r.events.size(), 1u);
  EXPECT_TRUE(r.notifications().empty());
}

}  // namespace

namespace {

TEST(Lives, AFailingEventListenerLeavesTheNotificationReplaced) {
  harness::Harness h;
  h.write_document("appparams_google.jsn", json({{"lives_max", 5}, {"lives_refilltime", 600}}).dump());
  // Added before init, so it throws on the start-up announcement as well as on the spend. Neither
  // may stop the start, the saving of the count or the scheduling: 5 - 1 = 4 lives, and one
  // missing life gives 600 s.
  h.rt().service<engine::Events>().add_listener("tiltmossEvent",
                                                [](const json&) { throw std::runtime_error("x"); });
  tiltmoss::load_root().init(nullptr);
  EXPECT_TRUE(lives::consume_lives());
  auto& scheduled = h.rt().service<engine::LocalNotifications>().scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].delay_seconds, 600);
  EXPECT_EQ(tiltmoss::mod_data::get("app", "lives"), 4);
}

}  // namespace
