// The task wall: its filters, its positions and display modes, each task from its offer to its
// reward (the action queue, the counter, the sys keys), the touch mask with its resume and
// time-out, and the list popup with its rows, guards and ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/analytics_plugin.h"
#include "engine/display.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/native_ext.h"
#include "engine/png_fixture.h"
#include "engine/share_popup.h"
#include "engine/social_network.h"
#include "engine/stage.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/ad_fixture.h"
#include "tiltmoss/ads/mod_ad_cache.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/ads/scene_ad_task.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mod_utils_press.h"

namespace {

using engine::json;
namespace task = tiltmoss::mod_ad_task;

// Builds one task record with defaults for the fields a test does not care about. The aid is
// derived from the adid, 500 + adid as text, so adid 7 has the aid "507"; a test that marks an app
// as installed relies on that sum.
json record(int adid, const std::string& method, int priority, json extra = json::object()) {
  json r = {{"adid", adid},
            {"aid", std::to_string(500 + adid)},
            {"ad_method", method},
            {"priority", priority},
            {"loc", "*"},
            {"appname", "App " + std::to_string(adid)},
            {"img", "icon" + std::to_string(adid) + ".png"},
            {"width", 100},
            {"height", 100},
            {"reward_count", 3},
            {"reward_name", "hints"},
            {"reward_var", "hint"}};
  // Extra fields are copied last, so a key that already has a default is overwritten:
  // {"reward_count", 1} replaces the 3 above, while a new key is just added.
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

// Harness options with nothing but the profile changed; the profile decides the platform a test
// runs as.
harness::Options on(const std::string& profile) {
  harness::Options o;
  o.profile = profile;
  return o;
}

// Reduces a task list to its ids in list order, so a comparison checks the order as well as the
// members. Anything that is not an array gives an empty vector, which means an expected {} does
// not tell an empty list from a null one.
std::vector<int> adids(const json& list) {
  std::vector<int> out;
  if (list.is_array())
    for (const auto& r : list) out.push_back(r["adid"].get<int>());
  return out;
}

// The running game one test case works on. The tests build a new one for each table row, so sys
// flags, mask and queue start fresh. The constructor's listener captures this, so a Wall must stay
// where it was built and must not be copied or moved.
struct Wall {
  explicit Wall(const std::string& profile, bool phone_size = true) : h(on(profile)) {
    // The stage size is set before the root scene is initialised, so the game lays itself out for
    // 640 x 1136. The fixed touch and pixel positions in the phone tests count on that size.
    if (phone_size) engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
    // Collects the game's own report of a finished task, so a test can count grants through the
    // event as well as through the reward box and the hint counter.
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      if (e.value("phase", "") == "tad" && e.value("type", "") == "task_done") done.push_back(e);
    });
  }
  void params(const json& p) { tiltmoss::mod_data::set_all("appparams", p); }
  // Stands in for the ad service's answer: the list goes under the "task" key, which is where the
  // wall takes its records from.
  void tasks(const json& list) { tiltmoss::mod_ads::set_ads_data({{"task", list}}); }
  json sys(const std::string& k) { return tiltmoss::mod_data::get("sys", k); }
  engine::Alerts& alerts() { return h.rt().service<engine::Alerts>(); }
  // Title of the alert on top, or "" when there is none. It moves the clock on by 200 ms before it
  // looks, whether or not an alert comes, so a test that measures a delay has to count every call
  // of it.
  std::string alert_title() {
    h.advance_ms(200);
    return alerts().top() ? alerts().top()->title : "";
  }
  // A hint counter that was not set yet reads as 0. Tests therefore compare with a value taken
  // before the reward and not with a fixed total.
  double hints() { return tiltmoss::mod_bag::bag_get_var("hint").value_or(0); }
  // Presses OK on the reward box that should be on screen and reports whether it was one.
  bool take_reward() {
    // Goes through alert_title(), so the 200 ms pass here too. With another box on screen, or
    // none, nothing is pressed and the result is false; tests use that to show that no reward
    // came.
    if (alert_title() != "Reward") return false;
    // Button numbers count from 1 while the buttons vector counts from 0: press(1) answers with
    // buttons[0]. The frame after it lets the press take effect before the caller reads the
    // counter.
    alerts().press(1);
    h.frames(1);
    return true;
  }
  // Null when the list is not open, so the pointer doubles as the test for "is the list on
  // screen".
  std::shared_ptr<tiltmoss::scene_ad_task::TaskListPopup> list() {
    return std::dynamic_pointer_cast<tiltmoss::scene_ad_task::TaskListPopup>(
        tiltmoss::mgr_popup::getScene(tiltmoss::scene_ad_task::kName));
  }
  // Opens the list at the rate button's position and lets it settle.
  std::shared_ptr<tiltmoss::scene_ad_task::TaskListPopup> open_list() {
    // An empty button name, with the rate button as the position. That position opens the list
    // directly, without the display mode parameter the shop positions go by.
    task::show("", "rate_button", "rate_button");
    h.advance_ms(700);
    return list();
  }
  // The links handed to the system browser so far, oldest first; the link tasks are judged by
  // these and not by a real browser.
  std::vector<std::string> opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  // Parameters of the events sent to the analytics plugin under this name. This is a different
  // record from the one analytics() searches, and a click on a task may have to show up in both.
  std::vector<json> logged(const std::string& name) {
    std::vector<json> out;
    for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged())
      if (e.name == name) out.push_back(e.params);
    return out;
  }
  // Looks for an event name in the uploader's log. It reports presence but not the count, so it
  // cannot show that something was sent twice.
  bool analytics(const std::string& e) {
    for (const auto& r : tiltmoss::gta_uploader::log_list())
      if (r.value("e", "") == e) return true;
    return false;
  }
  // A real touch on the button, not a call of its handler, so the press guards and the touch mask
  // take part. ASSERT_TRUE on a null button leaves this helper but not the calling test, which
  // then goes on without the press.
  void press(const std::shared_ptr<engine::widget::Button>& b) {
    ASSERT_TRUE(b);
    // The wait comes before the tap: without it a press soon after another one would be swallowed
    // by the guard. It adds 1.6 s to the clock, which matters to tests that count seconds.
    h.advance_ms(1600);  // past the shared press guard of any earlier press
    harness::tap_object(h.rt(), *b);
    h.advance_ms(100);
  }

  // Initialised ahead of the constructor's body, because setting the stage size, starting the game
  // and adding the listener all need a running harness.
  harness::Harness h;
  std::vector<json> done;
};

// ---------------------------------------------------------------- the filters

TEST(TaskWallFilters, EachTaskLeavesTheListByItsOwnRule) {
  // One filter rule: the parameters and sys flags to set, and the ids that must be left, in order.
  struct Case {
    const char* name;
    const char* profile;
    json params;
    json sys;
    std::vector<int> want;
  };
  // Ids and priorities run in opposite directions, 1 with 90 down to 5 with 50, so "the first two"
  // under a limit of 2 are ids 1 and 2, those with the highest priorities.
  const json five_taps = json::array({record(1, "tap", 90), record(2, "tap", 80), record(3, "tap", 70),
                                      record(4, "tap", 60), record(5, "tap", 50)});
  // One record for each social method plus a video. Each sys flag should remove just its own
  // record: facebook_connected takes out 11, facebook_invited 12, facebook_shared 13 and
  // twitter_shared 14, while 15 stays throughout.
  const json social = json::array({record(11, "tfc", 50), record(12, "tfi", 40), record(13, "tfs", 30),
                                   record(14, "tts", 20), record(15, "tvg", 10)});
  struct Run {
    Case c;
    json list;
  };
  // The limit is tried as a number, as text and as 0, because 0 has to mean "none" and not "no
  // limit", which is what a missing parameter means. The invite rule is tried in both states:
  // unconnected it hides 12, connected it brings 12 back while 11 drops out as done.
  const Run runs[] = {
      {{"no limit keeps every install", "android", json::object(), json::object(), {1, 2, 3, 4, 5}},
       five_taps},
      {{"a limit of 2 keeps the two first", "android", {{"at_tap_max_num", 2}}, json::object(), {1, 2}},
       five_taps},
      {{"a limit in text form", "android", {{"at_tap_max_num", "3"}}, json::object(), {1, 2, 3}}, five_taps},
      {{"a limit of 0 keeps none", "android", {{"at_tap_max_num", 0}}, json::object(), {}}, five_taps},
      {{"apple offers no install", "ios", json::object(), json::object(), {}}, five_taps},
      {{"nothing done yet", "android", json::object(), json::object(), {11, 12, 13, 14, 15}}, social},
      {{"connected", "android", json::object(), {{"facebook_connected", 1}}, {12, 13, 14, 15}}, social},
      {{"invited and shared",
        "android",
        json::object(),
        {{"facebook_invited", 1}, {"facebook_shared", 1}, {"twitter_shared", 1}},
        {11, 15}},
       social},
      {{"a flag other than 1 keeps its task",
        "android",
        json::object(),
        {{"facebook_shared", 0}},
        {11, 12, 13, 14, 15}},
       social},
      {{"invite only after a connection",
        "android",
        {{"at_showfbinvite_after_connect", 1}},
        json::object(),
        {11, 13, 14, 15}},
       social},
      {{"invite offered once connected",
        "android",
        {{"at_showfbinvite_after_connect", 1}},
        {{"facebook_connected", 1}},
        {12, 13, 14, 15}},
       social},
  };
  // Each run has its own Wall, since a flag left in sys by one run would filter the list of the
  // next.
  for (const auto& run : runs) {
    SCOPED_TRACE(run.c.name);
    Wall w(run.c.profile);
    w.params(run.c.params);
    for (auto& [k, v] : run.c.sys.items()) tiltmoss::mod_data::set("sys", k, v);
    w.tasks(run.list);
    // The filters are applied at this call, so parameters, flags and records may be set in any
    // order as long as they are all set before it.
    EXPECT_EQ(adids(task::get_task_data()), run.c.want);
  }
}

TEST(TaskWallFilters, TheVideoTaskWaitsForItsInterval) {
  // Null in a field means that the value is left unset, which is a case of its own and not the
  // same as 0.
  struct Case {
    const char* name;
    json interval_param;
    json debug_interval;
    json seconds_ago;  // absent: no video watched yet
    bool offered;
  };
  // The limit is inclusive: with 600 s, a video 599 s ago still holds the task back and one 600 s
  // ago frees it. The last two rows swap the values, so that the debug interval is seen to win
  // both when it is shorter (10 against 600, 30 s ago: offered) and when it is longer (600 against
  // 10: held).
  const Case cases[] = {
      {"no video yet", 600, nullptr, nullptr, true},
      {"599 s ago", 600, nullptr, 599, false},
      {"600 s ago", 600, nullptr, 600, true},
      {"no interval", nullptr, nullptr, 5, true},
      {"the console's interval wins", 600, 10, 30, true},
      {"the console's interval holds it", 10, 600, 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wall w("android");
    json p = json::object();
    if (!c.interval_param.is_null()) p["at_vungle_interval"] = c.interval_param;
    w.params(p);
    if (!c.debug_interval.is_null())
      tiltmoss::mod_data::set("sys", "debug_interval_vungle", c.debug_interval);
    // The stored value is a moment in epoch seconds, not an age, so the case's age is subtracted
    // from the harness clock: now - 599 leaves the interval one second short.
    if (!c.seconds_ago.is_null())
      tiltmoss::mod_data::set("sys", "last_ad_vungle_time",
                              w.h.rt().clock().epoch_seconds() - c.seconds_ago.get<int64_t>());
    w.tasks(json::array({record(1, "tvg", 10)}));
    // The rule is checked twice, as the plain question and through the list, because the list has
    // to follow the same answer.
    EXPECT_EQ(task::is_show_vungle(), c.offered);
    EXPECT_EQ(task::get_task_data().size(), c.offered ? 1u : 0u);
  }
}

TEST(TaskWallFilters, TheShippedEmptyListIsEmptyAndOpensNoMessageBox) {
  Wall w("android");
  // The position is switched to the message box mode on purpose: with a mode that shows nothing,
  // the missing box would prove nothing about the empty list.
  w.params({{"at_gamefree", 1}});
  EXPECT_EQ(task::get_task_data(), json::array());
  task::show("btn", "gamefree");
  EXPECT_EQ(w.alert_title(), "");
  // The analytics event counts visits to the position, so it is sent even though there is nothing
  // to offer.
  EXPECT_EQ(w.logged("ShowTask").size(), 1u);
}

// ---------------------------------------------------------------- positions and modes

TEST(TaskWallPositions, TheRateButtonOpensTheListAtOnceAndLogsWithoutAScene) {
  Wall w("android");
  w.tasks(json::array({record(1, "tvg", 10)}));
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(tiltmoss::mod_ads::is_task_list_showed());
  // The list holds one pause on the banner while it is open. The count has to return to 0 by every
  // way out, which the tests that close the list check.
  EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 1);
  EXPECT_TRUE(w.analytics("task_show"));
  auto shows = w.logged("ShowTask");
  ASSERT_EQ(shows.size(), 1u);
  const json& fields = shows[0];
  // Without a scene the field is left out altogether, whereas an empty button name is sent as "".
  EXPECT_FALSE(fields.contains("scene_name"));
  EXPECT_EQ(fields["button_name"], "");
  EXPECT_EQ(fields["ad_tag"], "rate_button");
}

// Mode 1 shows a message box for one task, mode 2 opens the list at once, and mode 3 shows the box
// and opens the list after a "no". Absent, 0 and an unknown number such as 9 do neither.
TEST(TaskWallPositions, EachDisplayModeOfAShopPosition) {
  struct Case {
    const char* name;
    json mode;
    bool box;
    bool list_after_no;
  };
  const Case cases[] = {
      {"absent", nullptr, false, false}, {"0", 0, false, false}, {"1", 1, true, false},
      {"2 in text", "2", false, true},   {"3", 3, true, true},   {"9", 9, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wall w("android");
    json p = json::object();
    if (!c.mode.is_null()) p["at_buyfree"] = c.mode;
    w.params(p);
    // A count of 1 with the singular name selects the singular wording, "get a hint", where the
    // default record would read "get 3 hints".
    w.tasks(json::array({record(1, "tfs", 20, {{"reward_count", 1}, {"reward_name", "hint"}})}));
    task::show("btn_free", "buyfree");
    EXPECT_EQ(w.logged("ShowTask").size(), 1u);  // sent whatever the mode
    // Mode 2 is the one case written as text, which also shows that a text value is read like a
    // number. It needs its own flag because list_after_no has meaning only once a box was
    // answered.
    const bool mode_two = c.mode == "2";
    if (c.box) {
      EXPECT_EQ(w.alert_title(), "Share on Facebook");
      EXPECT_EQ(w.alerts().top()->message, "Share App 1 on Facebook and get a hint.");
      ASSERT_EQ(w.alerts().top()->buttons.size(), 2u);
      EXPECT_EQ(w.alerts().top()->buttons[0], "Later");
      // Button 1 is "Later". In mode 1 it ends the offer, in mode 3 it leads on to the list; the
      // 700 ms give a list time to open before its absence is taken as the result.
      w.alerts().press(1);  // no
      w.h.advance_ms(700);
      EXPECT_EQ(bool(w.list()), c.list_after_no);
      // The click is recorded although the answer was no.
      EXPECT_TRUE(w.analytics("task_click"));
    } else {
      EXPECT_EQ(w.alert_title(), "");
      w.h.advance_ms(700);
      EXPECT_EQ(bool(w.list()), mode_two);
    }
    // Neither declining nor opening the list may leave the touch mask up, or the player could not
    // touch what is on screen.
    EXPECT_FALSE(task::mask());
  }
}

TEST(TaskWallPositions, AnEmptyListOpensAnEmptyPopupButNoMessageBox) {
  Wall w("android");
  w.params({{"at_buyclose", 1}});
  w.tasks(json::array());
  task::show("btn_close", "buyclose");
  EXPECT_EQ(w.alert_title(), "");
  EXPECT_EQ(w.logged("ShowTask").size(), 1u);
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  // The open list with no rows still has its close button, so the player has a way out of it.
  EXPECT_EQ(popup->table()->getNumRows(), 0);
  EXPECT_TRUE(popup->close_button());
}

// ---------------------------------------------------------------- tasks, offer to reward

TEST(TaskWallTasks, AVideoInTheSimulatorIsGrantedOnceAndThenWaitsForTheInterval) {
  // The simulator profile answers the video request by itself, so the whole path from the row's
  // button to the reward runs without any event sent by the test.
  Wall w("simulator");
  w.params({{"at_vungle_interval", 600}});
  w.tasks(json::array({record(1, "tvg", 10)}));
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  ASSERT_EQ(popup->row_titles(), std::vector<std::string>{"Watch Video Ads"});
  const double before = w.hints();
  w.press(popup->row_buttons()[0]);
  // The list goes first and takes its banner pause with it; the mask covers the time until the
  // video answers, so no second task can be started by touch in between.
  EXPECT_FALSE(w.list());
  EXPECT_FALSE(tiltmoss::mod_ads::is_task_list_showed());
  EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 0);
  EXPECT_TRUE(task::mask());  // while the video is asked for
  w.h.advance_ms(400);
  EXPECT_TRUE(w.take_reward());
  // The record's reward_count, 3 by default, is what the counter gains once OK is pressed.
  EXPECT_EQ(w.hints(), before + 3);
  ASSERT_EQ(w.done.size(), 1u);
  EXPECT_EQ(w.done[0]["reward_var"], "hint");
  // The time of the video must be stored with the grant, as the interval filter reads it. The
  // window of 2 s allows for the time the test itself has let pass.
  const int64_t watched = w.sys("last_ad_vungle_time").get<int64_t>();
  EXPECT_LE(watched, w.h.rt().clock().epoch_seconds());
  EXPECT_GE(watched, w.h.rt().clock().epoch_seconds() - 2);
  EXPECT_FALSE(task::mask());
  w.h.advance_ms(3000);
  EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());  // no second grant
  EXPECT_EQ(w.alert_title(), "");
  // About 3 s have passed of the 600 s interval, so the task that was just done is held back.
  EXPECT_TRUE(task::get_task_data().empty());
}

// On a device the reward depends on the native extension's events, which the test sends by hand,
// so it can look at the state between each of them.
TEST(TaskWallTasks, AVideoOnADeviceIsGrantedOnceByTheExtensionsAnswer) {
  Wall w("android");
  auto& ext = w.h.rt().service<engine::NativeExt>();
  ext.set_rewardedvideo_loaded(true);
  w.tasks(json::array({record(1, "tvg", 10)}));
  bool called = false;
  tiltmoss::process_task(task::get_task_data()[0], [&called] { called = true; });
  EXPECT_TRUE(task::mask());
  // Long enough for the request to reach the extension; a single show call is expected, and still
  // no reward in the queue.
  w.h.advance_ms(600);
  ASSERT_EQ(ext.calls_of("ad_rewardedvideo_show").size(), 1u);
  EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());  // nothing before the answer
  ext.send_event("rewardedvideo_show", false, "vungle");
  w.h.frames(2);
  // The end of the video is what finishes the task. The same event is sent again below, and the
  // queue must still hold one action, or the player would be paid twice for one video.
  ext.send_event("rewardedvideo_hide", false, "vungle");
  w.h.frames(2);
  ext.send_event("rewardedvideo_hide", false, "vungle");  // the extension repeats its end
  w.h.frames(2);
  EXPECT_TRUE(called);
  EXPECT_EQ(tiltmoss::mod_action::get_actions().size(), 1u);
  const double before = w.hints();
  EXPECT_TRUE(w.take_reward());
  EXPECT_EQ(w.hints(), before + 3);
  // A second reward box could also come late, after the first is closed, so the test waits 3 s
  // before it looks again.
  w.h.advance_ms(3000);
  EXPECT_EQ(w.alert_title(), "");
  EXPECT_FALSE(task::mask());
}

TEST(TaskWallTasks, AVideoThatFailsGrantsNothingButStillEnds) {
  Wall w("android");
  auto& ext = w.h.rt().service<engine::NativeExt>();
  // No video is ready: the task has to fail in a way the player can see and leave nothing locked.
  ext.set_rewardedvideo_loaded(false);
  w.tasks(json::array({record(1, "tvg", 10)}));
  bool called = false;
  task::process_task(task::get_task_data()[0], [&called] { called = true; });
  w.h.advance_ms(600);
  // The callback runs on failure too, so it means "the task has ended" and must not be used as a
  // sign of success.
  EXPECT_TRUE(called);
  EXPECT_EQ(w.alert_title(), "Not Available");
  w.alerts().press(1);
  w.h.advance_ms(300);
  // The mask must be gone once the box is closed; a mask kept after a failed video would block the
  // game.
  EXPECT_FALSE(task::mask());
  EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
}

TEST(TaskWallTasks, AnInstallAsksFirstOpensItsLinkAndKeepsTheMaskUntilTheReturn) {
  Wall w("android");
  w.tasks(json::array({record(7, "tap", 10, {{"appname", "Pebble Garden"}})}));
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  // The record's app name appears in the row, the question and its text, so one override is enough
  // to check all three.
  EXPECT_EQ(popup->row_titles(), std::vector<std::string>{"Install Pebble Garden"});
  w.press(popup->row_buttons()[0]);
  EXPECT_EQ(w.alert_title(), "Install Pebble Garden");
  EXPECT_EQ(w.alerts().top()->message, "Install Pebble Garden from the store and get 3 hints.");
  EXPECT_TRUE(w.list());  // still open while it asks
  EXPECT_TRUE(w.opened().empty());
  // OK is what starts the task: the list closes, the link is opened and the mask goes up. Up to
  // then the browser has not been called.
  w.alerts().press(1);
  w.h.frames(2);
  EXPECT_FALSE(w.list());
  ASSERT_EQ(w.opened().size(), 1u);
  // The link must carry the record's id and method, as these tell which offer was followed.
  EXPECT_NE(w.opened()[0].find("/l/"), std::string::npos);
  EXPECT_NE(w.opened()[0].find("ad=7"), std::string::npos);
  EXPECT_NE(w.opened()[0].find("am=tap"), std::string::npos);
  EXPECT_TRUE(w.analytics("task_install_click"));
  ASSERT_TRUE(task::mask());
  EXPECT_TRUE(task::resume_listener_registered());
  // No reward from the wall: the service lists the app as installed later.
  EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
  w.h.system_event("applicationSuspend");
  // The 5 s away stay below the 10 s after which the mask would lift by itself, so what is seen
  // below is the effect of the resume and not of the time-out.
  w.h.advance_ms(5000);
  w.h.system_event("applicationResume");
  // The listener goes at the resume itself, while the mask stays for about another second: still
  // up after 900 ms, gone after 1100 ms.
  EXPECT_FALSE(task::resume_listener_registered());
  w.h.advance_ms(900);
  EXPECT_TRUE(task::mask());
  w.h.advance_ms(200);
  EXPECT_FALSE(task::mask());
  // 507 is 500 + 7, the record's aid. Once it is among the installed apps the offer leaves the
  // list.
  tiltmoss::mod_data::set("sys", "aids", "507");
  EXPECT_TRUE(task::get_task_data().empty());
}

// Covers the player who never leaves the game, so that no resume comes to lift the mask.
TEST(TaskWallTasks, TheMaskOfALinkTaskLiftsAfterItsTimeOutWhenNoResumeFollows) {
  struct Case {
    json param;
    double seconds;
  };
  // A number and a number in text are both taken as seconds. A missing value, a text that is no
  // number and a negative number all fall back to 10, so a bad parameter can neither lift the mask
  // at once nor keep it for good.
  const Case cases[] = {{nullptr, 10}, {3, 3}, {"4", 4}, {"nonsense", 10}, {-1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param.dump());
    Wall w("android");
    if (!c.param.is_null()) w.params({{"at_mask_timeout", c.param}});
    w.tasks(json::array({record(7, "tap", 10)}));
    auto popup = w.open_list();
    ASSERT_TRUE(popup);
    w.h.advance_ms(1600);
    // Calls the popup's method directly, which skips the confirmation box and starts the mask at a
    // known moment. The wait for the press guard comes before this and so does not count towards
    // the time-out.
    popup->task(task::task_data()[0]);
    ASSERT_TRUE(task::mask());
    // Looks 100 ms on either side of the limit: with 3 s the mask must be up at 2900 ms and gone
    // at 3100 ms.
    w.h.advance_ms(c.seconds * 1000 - 100);
    EXPECT_TRUE(task::mask());
    // The mask swallows touches meanwhile.
    EXPECT_TRUE(harness::tap_at(w.h.rt(), 320, 568));
    w.h.advance_ms(200);
    EXPECT_FALSE(task::mask());
    EXPECT_FALSE(task::resume_listener_registered());
    // The same touch that was swallowed a moment ago now meets nothing, so the mask is gone as a
    // touch target and not only as a flag.
    EXPECT_FALSE(harness::tap_at(w.h.rt(), 320, 568));
  }
}

TEST(TaskWallTasks, OneResumeListenerServesEveryWaitingTaskAndGoesWithTheMask) {
  Wall w("android");
  // Priority 10 puts adid 7 at index 0 and priority 5 puts adid 8 at index 1; the calls below pick
  // the tasks by these indexes.
  w.tasks(json::array({record(7, "tap", 10), record(8, "tap", 5)}));
  task::show("", "rate_button");
  w.h.advance_ms(700);
  ASSERT_TRUE(w.list());
  w.list()->task(task::task_data()[0]);
  ASSERT_TRUE(task::resume_listener_registered());
  w.h.advance_ms(600);
  task::show("", "rate_button");
  w.h.advance_ms(700);
  ASSERT_TRUE(w.list());
  // The second link task starts while the first is still waiting for its return. It must not leave
  // a listener of its own behind.
  w.list()->task(task::task_data()[1]);
  EXPECT_TRUE(task::resume_listener_registered());
  EXPECT_EQ(w.opened().size(), 2u);
  // One resume has to serve both tasks: a listener left over from either would still be registered
  // after it.
  w.h.system_event("applicationResume");
  EXPECT_FALSE(task::resume_listener_registered());
  w.h.advance_ms(1100);
  EXPECT_FALSE(task::mask());
  // A later task waits again with a listener of its own; a resume without a waiting task
  // changes nothing.
  w.h.system_event("applicationResume");
  w.h.advance_ms(1100);
  EXPECT_FALSE(task::mask());
  task::show("", "rate_button");
  w.h.advance_ms(700);
  w.list()->task(task::task_data()[0]);
  EXPECT_TRUE(task::resume_listener_registered());
  // Hiding the mask by hand is the other way the wait ends, and it must take the listener along,
  // or a later resume would act for a task that is over.
  task::mask_hide();
  EXPECT_FALSE(task::resume_listener_registered());
}

TEST(TaskWallTasks, TheRateTaskOnAmazonIsGrantedAfterTheReturnAndThenLeavesTheList) {
  Wall w("amazon");
  // The record's aid, 999, differs from the game's own on purpose. The saved reward and the opened
  // link must both carry the game's own id, because it is this game that gets rated.
  w.tasks(json::array({record(3, "trw", 10, {{"aid", "999"}})}));
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  ASSERT_EQ(popup->row_titles().size(), 1u);
  EXPECT_EQ(popup->row_titles()[0].rfind("Rate ", 0), 0u);
  w.press(popup->row_buttons()[0]);
  EXPECT_TRUE(w.list());  // the rate button acts 500 ms later
  w.h.advance_ms(600);
  EXPECT_FALSE(w.list());
  EXPECT_TRUE(w.analytics("task_rate_click"));
  // The flag is set when the button acts, before the player has come back; the reward is kept
  // apart from it, in rewardaction_data.
  EXPECT_EQ(w.sys("rated"), 1);
  const json saved = w.sys("rewardaction_data");
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["aid"], tiltmoss::get_app_info("aid"));
  ASSERT_EQ(w.opened().size(), 1u);
  EXPECT_NE(w.opened()[0].find("ta=" + tiltmoss::get_app_info("aid").get<std::string>()), std::string::npos);
  EXPECT_TRUE(task::mask());
  EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());  // not before the return
  const double before = w.hints();
  // The return is what pays out. Until this event the queue is empty and the reward exists only as
  // saved data.
  w.h.system_event("applicationResume");
  w.h.advance_ms(400);
  EXPECT_TRUE(w.take_reward());
  EXPECT_EQ(w.hints(), before + 3);
  // The saved reward is cleared with the grant, so the data no longer holds anything to pay out.
  EXPECT_TRUE(w.sys("rewardaction_data").is_null());
  // With the 400 ms and the reward box's own waiting time, this passes the second for which the
  // mask outlives a resume.
  w.h.advance_ms(1000);
  EXPECT_FALSE(task::mask());
  EXPECT_TRUE(task::get_task_data().empty());
}

// The result event is sent by the test itself here, without an answer from the share popup, which
// isolates the rule that turns a result into a grant.
TEST(TaskWallTasks, AShareIsGrantedOnlyWhenItsResultSaysSent) {
  struct Case {
    const char* profile;
    const char* method;
    const char* service;
    const char* action;
    bool granted;
  };
  const Case cases[] = {
      {"ios", "tts", "twitter", "cancelled", false},     {"ios", "tts", "twitter", "sent", true},
      {"ios", "tfs", "facebook", "Error", false},        {"ios", "tfs", "facebook", "sent", true},
      {"android", "tfs", "facebook", "cancelled", true},  // every Facebook result on Android
      {"android", "tts", "twitter", "cancelled", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.method + " " + c.action);
    Wall w(c.profile);
    w.tasks(json::array({record(4, c.method, 10)}));
    // A "sent" that arrives before any share task has started, as from a share made elsewhere in
    // the game, must not earn a reward.
    tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(
        {{"name", "tiltmossEvent"}, {"phase", "tshare"}, {"service_name", c.service}, {"action", "sent"}});
    EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());  // no share task waits yet
    // The mask is raised first so that its fall can be seen: a share task lifts it when it starts,
    // as the player has to touch the share dialog.
    task::mask_show();
    task::process_task(task::get_task_data()[0]);
    EXPECT_TRUE(task::processing_task());
    EXPECT_FALSE(task::mask());
    tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(
        {{"name", "tiltmossEvent"}, {"phase", "tshare"}, {"service_name", c.service}, {"action", c.action}});
    // Any result ends the waiting, granted or not; otherwise a later share would be paid on behalf
    // of this task.
    EXPECT_FALSE(task::processing_task());
    const std::string key = std::string(c.service) + "_shared";
    if (c.granted) {
      // The flag and the grant go together. It is also what takes the task off the list, so a
      // refused share leaves its task on offer.
      EXPECT_EQ(w.sys(key), 1);
      const double before = w.hints();
      EXPECT_TRUE(w.take_reward());
      EXPECT_EQ(w.hints(), before + 3);
      EXPECT_TRUE(task::get_task_data().empty());
    } else {
      EXPECT_TRUE(w.sys(key).is_null());
      EXPECT_EQ(w.alert_title(), "");
      EXPECT_EQ(task::get_task_data().size(), 1u);
    }
  }
}

TEST(TaskWallTasks, TheMessageBoxOfARateTaskSharesTheRatingPromptsQueueKey) {
  Wall w("amazon");
  w.params({{"at_gamefree", 1}});
  w.tasks(json::array({record(3, "trw", 10)}));
  // Puts a rating prompt into the queue first. The task's own box uses the same name, "rate", so
  // it must not be queued beside the prompt.
  tiltmoss::mod_action::run_action(
      {{"type", "msgbox"}, {"name", "rate"}, {"title", "Rate us"}, {"content", "C"}, {"button1_title", "OK"}},
      true);
  task::show("", "gamefree");
  // Still one action, and it is the earlier prompt with its own title: the newcomer is dropped and
  // does not replace it.
  ASSERT_EQ(tiltmoss::mod_action::get_actions().size(), 1u);
  EXPECT_EQ(tiltmoss::mod_action::get_actions()[0]["title"], "Rate us");
}

TEST(TaskWallTasks, YesInTheMessageBoxRunsTheTaskHalfASecondLaterUnderTheMask) {
  Wall w("android");
  w.params({{"at_pointfree", 3}});
  w.tasks(json::array({record(7, "tap", 10, {{"appname", "Pebble Garden"}})}));
  task::show("", "pointfree");
  EXPECT_EQ(w.alert_title(), "Try Pebble Garden");
  EXPECT_EQ(w.alerts().top()->buttons[1], "Install");
  // Button 2 is "Install", the "yes". The mask and the resume listener are there at once, though
  // the link is not opened yet, so no touch gets through in the gap.
  w.alerts().press(2);
  EXPECT_TRUE(task::mask());
  EXPECT_TRUE(task::resume_listener_registered());
  // Brackets the delay of half a second: nothing after 400 ms, the link after 600 ms.
  w.h.advance_ms(400);
  EXPECT_TRUE(w.opened().empty());
  w.h.advance_ms(200);
  ASSERT_EQ(w.opened().size(), 1u);
  // The mode here is 3, in which the list follows a "no"; a "yes" must not bring it up as well.
  EXPECT_FALSE(w.list());  // "yes" opens no list
  auto clicks = w.logged("ClickTask");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0]["ad_tag"], "pointfree");
}

TEST(TaskWallTasks, ConnectingIsGrantedOnceTheLoginSucceeds) {
  using Outcome = engine::SocialNetwork::LoginOutcome;
  // All three outcomes run through the same steps, and only the success may change the flag, the
  // counter and the list.
  for (Outcome outcome : {Outcome::kLogin, Outcome::kFailed, Outcome::kCancelled}) {
    const bool ok = outcome == Outcome::kLogin;
    SCOPED_TRACE(static_cast<int>(outcome));
    Wall w("ios");
    w.h.rt().service<engine::SocialNetwork>().set_login_outcome(outcome);
    w.tasks(json::array({record(2, "tfc", 10), record(3, "tfi", 5)}));
    // With this parameter the invite stays hidden until a connection, which is why two records
    // give a list of one row.
    w.params({{"at_showfbinvite_after_connect", 1}});
    auto popup = w.open_list();
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->row_titles(), std::vector<std::string>{"Connect to Facebook"});
    const double before = w.hints();
    w.press(popup->row_buttons()[0]);
    w.h.advance_ms(600);  // the connect button acts 500 ms later
    EXPECT_FALSE(w.list());
    EXPECT_EQ(w.h.rt().service<engine::SocialNetwork>().calls_of("login").size(), 1u);
    w.h.advance_ms(500);
    // The mask must be gone whatever the outcome, as a failed or cancelled login has no reward box
    // to follow it.
    EXPECT_FALSE(task::mask());
    if (ok) {
      EXPECT_EQ(w.sys("facebook_connected"), 1);
      EXPECT_TRUE(w.take_reward());
      EXPECT_EQ(w.hints(), before + 3);
      // Gone from the list; the invite task comes in once connected.
      EXPECT_EQ(adids(task::get_task_data()), std::vector<int>{3});
    } else {
      EXPECT_TRUE(w.sys("facebook_connected").is_null());
      EXPECT_EQ(w.alert_title(), "");
      // After a failure the connect task is still offered, so the player can try again.
      EXPECT_EQ(adids(task::get_task_data()), std::vector<int>{2});
    }
  }
}

TEST(TaskWallTasks, AnInviteIsGrantedWhenTheDialogWasSent) {
  using Outcome = engine::SocialNetwork::DialogOutcome;
  // Closing and cancelling are separate outcomes of the dialog, and both count as not sent.
  for (Outcome outcome : {Outcome::kCompleted, Outcome::kCancelled, Outcome::kClosed, Outcome::kFailed}) {
    const bool ok = outcome == Outcome::kCompleted;
    SCOPED_TRACE(static_cast<int>(outcome));
    Wall w("android");
    w.h.rt().service<engine::SocialNetwork>().set_dialog_outcome(outcome);
    w.tasks(json::array({record(3, "tfi", 5)}));
    auto popup = w.open_list();
    ASSERT_TRUE(popup);
    w.press(popup->row_buttons()[0]);
    w.h.advance_ms(600);
    w.h.advance_ms(500);  // the login the dialog needs first, then the dialog
    // The dialog is opened once in every case; the outcome decides the grant and not whether the
    // dialog was reached.
    EXPECT_EQ(w.h.rt().service<engine::SocialNetwork>().calls_of("showDialog").size(), 1u);
    EXPECT_FALSE(task::mask());
    if (ok) {
      EXPECT_EQ(w.sys("facebook_invited"), 1);
      EXPECT_TRUE(w.take_reward());
      EXPECT_TRUE(task::get_task_data().empty());
    } else {
      EXPECT_TRUE(w.sys("facebook_invited").is_null());
      EXPECT_EQ(w.alert_title(), "");
      EXPECT_EQ(task::get_task_data().size(), 1u);
    }
  }
}

// The same rule as for the bare result events, this time by the whole path: row button, share
// popup, its answer, the event made from it, the grant.
TEST(TaskWallTasks, ASharePostedThroughTheSharePopupIsGranted) {
  struct Case {
    const char* profile;
    const char* method;
    const char* service;
    const char* answer;
    bool granted;
  };
  const Case cases[] = {
      {"ios", "tts", "twitter", "sent", true},
      {"ios", "tts", "twitter", "cancelled", false},
      {"ios", "tfs", "facebook", "sent", true},
      {"android", "tfs", "facebook", "cancelled", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.method + " " + c.answer);
    Wall w(c.profile);
    w.tasks(json::array({record(4, c.method, 10)}));
    auto popup = w.open_list();
    ASSERT_TRUE(popup);
    w.press(popup->row_buttons()[0]);
    w.h.advance_ms(600);
    auto& share = w.h.rt().service<engine::SharePopup>();
    ASSERT_EQ(share.open().size(), 1u);
    // The share popup is open and the task waits for it. The flag must fall with the answer, even
    // a "cancelled".
    EXPECT_TRUE(task::processing_task());
    const double before = w.hints();
    ASSERT_TRUE(share.answer(c.answer));
    w.h.advance_ms(200);  // the share's event comes 100 ms after its answer
    EXPECT_FALSE(task::processing_task());
    if (c.granted) {
      EXPECT_EQ(w.sys(std::string(c.service) + "_shared"), 1);
      EXPECT_TRUE(w.take_reward());
      EXPECT_EQ(w.hints(), before + 3);
    } else {
      EXPECT_EQ(w.alert_title(), "");
      EXPECT_EQ(w.hints(), before);
    }
  }
}

TEST(TaskWallTasks, TheSimulatorsShareAlertDecidesTheShare) {
  // Button 1 is YES and must grant; button 2 is NO and must leave both the counter's reward box
  // and the twitter_shared flag untouched.
  for (int button : {1, 2}) {
    SCOPED_TRACE(button);
    Wall w("simulator");
    w.tasks(json::array({record(4, "tts", 10)}));
    task::process_task(task::get_task_data()[0]);
    EXPECT_EQ(w.alert_title(), "twitter share simulator");
    w.alerts().press(button);  // YES, NO
    w.h.advance_ms(200);
    EXPECT_EQ(w.take_reward(), button == 1);
    EXPECT_EQ(w.sys("twitter_shared").is_null(), button != 1);
  }
}

// ---------------------------------------------------------------- the list popup

TEST(TaskWallList, RowsShowTheirTitlesRewardsAndButtonsAndTheScreenLooksFinished) {
  Wall w("android");
  // The priorities fall from 90 to 30, so the rows are expected in the order of the ids. The two
  // app names test the shortening: the first is cut at its " - ", the second, with 44 characters,
  // keeps its first 30 and gets "..." after them.
  w.tasks(json::array({record(1, "tvg", 90),
                       record(2, "tap", 80, {{"appname", "Moonlit Harbour - Relaxing Word Puzzles"}}),
                       record(3, "tap", 70, {{"appname", "An Extremely Long Application Name For Words"}}),
                       record(4, "tfc", 60, {{"reward_count", 1}, {"reward_name", "hint"}}),
                       record(5, "tfs", 50), record(6, "tts", 40), record(7, "tfi", 30)}));
  // The two promoted apps' icons, as a download would have cached them.
  for (auto [name, colour] : {std::pair{"icon2.png", 0xEF476FFFu}, std::pair{"icon3.png", 0x2A9D8FFFu}}) {
    auto path = tiltmoss::mod_ad_cache::get_cache_image_pathfull(name);
    ASSERT_TRUE(path);
    // The cache folder may not exist yet in a new harness, so the part of the path before the last
    // slash is created before the file is written.
    engine::Files::make_dirs(path->substr(0, path->rfind('/')));
    // A plain copy for the lambda to capture, as the loop's colour is a structured binding.
    const uint32_t c = colour;
    ASSERT_TRUE(engine::Files::write_atomic(*path, fixture::make_png(100, 100, [c](int x, int y) {
      // Draws a pale disc of radius 30 on the given colour. The icon's top-left is at (30, 15) in
      // its row and the second row starts at y = 100 + 130, so the pixel read at (35, 250) is (5,
      // 5) in the picture. There dx and dy are -45, and 4050 is not below 900: it shows the
      // background colour, which tells this icon from any other.
      const int dx = x - 50, dy = y - 50;
      return dx * dx + dy * dy < 30 * 30 ? 0xFFF8ECFFu : c;
    })));
  }
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->table()->getNumRows(), 7);
  EXPECT_EQ(popup->row_titles(),
            (std::vector<std::string>{"Watch Video Ads", "Install Moonlit Harbour",
                                      "Install An Extremely Long Application ...", "Connect to Facebook",
                                      "Share via Facebook", "Share via Twitter", "Invite Friends"}));
  // A row without a button would leave a null entry, which the later taps by index could not use.
  for (const auto& b : popup->row_buttons()) EXPECT_TRUE(b);
  EXPECT_EQ(popup->row_buttons()[0]->getLabel(), "Play");
  EXPECT_EQ(popup->row_buttons()[3]->getLabel(), "Connect");
  w.h.advance_ms(200);  // the cached icons arrive 100 ms after their rows
  auto shot = harness::keep_screenshot(w.h.rt(), "task_wall.png");
  ASSERT_TRUE(shot);
  // The title bar's card face, a grey row under it, the close button's dark disc.
  EXPECT_TRUE(harness::near_colour(harness::pixel_at(*shot, 100, 20, 640, 1136), {0xFF, 0xF8, 0xEC}, 20));
  // The rows start at y = 100, so y = 110 is just inside the first one.
  EXPECT_TRUE(harness::near_colour(harness::pixel_at(*shot, 320, 110, 640, 1136), {233, 233, 233}, 12));
  EXPECT_TRUE(harness::near_colour(harness::pixel_at(*shot, 570, 50, 640, 1136), {0x07, 0x3B, 0x4C}, 30));
  // The install row's icon: the cached picture's colour at its edge, its top-left at (30, 15).
  EXPECT_TRUE(
      harness::near_colour(harness::pixel_at(*shot, 35, 100 + 130 + 20, 640, 1136), {0xEF, 0x47, 0x6F}, 20));
}

TEST(TaskWallList, OnATabletTheListFillsTheScreen) {
  // The tablet keeps the stage size of its profile, so the expected positions are computed from
  // the content size and not written as fixed numbers.
  Wall w("tablet", false);
  w.tasks(json::array({record(1, "tvg", 90), record(4, "tfc", 60), record(5, "tfs", 50), record(6, "tts", 40),
                       record(7, "tfi", 30, {{"reward_count", 1}, {"reward_name", "hint"}})}));
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  auto shot = harness::keep_screenshot(w.h.rt(), "task_wall_tablet.png");
  ASSERT_TRUE(shot);
  // The close button in the top-right corner, the card's face at the bottom below the rows.
  auto b = popup->close_button()->contentBounds();
  // Compares the button's centre, 50 in from the right edge, so the check does not depend on the
  // button's own width.
  EXPECT_NEAR((b.xMin + b.xMax) / 2, W - 50, 1);
  EXPECT_TRUE(harness::near_colour(harness::pixel_at(*shot, W / 2, H - 40, W, H), {0xFF, 0xF8, 0xEC}, 20));
  auto last = popup->row_buttons().back()->contentBounds();
  EXPECT_LT(last.xMax, W);
  // All five rows must end above the strip where the card's face was sampled, at H - 40.
  EXPECT_LT(last.yMax, H - 50);
}

TEST(TaskWallList, TheBackKeyClosesWithoutTheCallbackAndTheCloseButtonRunsIt) {
  for (bool by_button : {false, true}) {
    SCOPED_TRACE(by_button ? "close button" : "back key");
    Wall w("android");
    w.tasks(json::array({record(1, "tfs", 10)}));
    int closed = 0;
    // The fourth argument is the callback for closing. It counts its calls, so a double call would
    // fail as well as a missing one.
    task::show("", "rate_button", nullptr, [&closed] { ++closed; });
    w.h.advance_ms(700);
    auto popup = w.list();
    ASSERT_TRUE(popup);
    if (by_button)
      w.press(popup->close_button());
    else
      w.h.back_key();
    w.h.advance_ms(700);
    EXPECT_FALSE(w.list());
    EXPECT_FALSE(tiltmoss::mod_ads::is_task_list_showed());
    EXPECT_EQ(tiltmoss::mod_ads::banner_pause_count(), 0);
    // Both ways close the list and release the banner, but the back key skips the callback; code
    // that relies on it hears nothing of a back key.
    EXPECT_EQ(closed, by_button ? 1 : 0);
  }
}

TEST(TaskWallList, ASecondPressWithinTheRowGuardIsIgnored) {
  Wall w("ios");
  w.tasks(json::array({record(1, "tfc", 20), record(2, "tvg", 10)}));
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  ASSERT_EQ(popup->row_buttons().size(), 2u);
  w.press(popup->row_buttons()[0]);  // connect acts 500 ms later
  // Taps directly and not through press(), whose 1.6 s wait would outlast the guard. This touch
  // comes about 100 ms after the first, inside the 500 ms before the connect button acts.
  harness::tap_object(w.h.rt(), *popup->row_buttons()[1]);
  w.h.frames(1);
  EXPECT_EQ(w.logged("ClickTask").size(), 0u);
  // Past the delay, just the first press has become a click; had the second one got through, the
  // video's click would be in the log too.
  w.h.advance_ms(600);
  auto clicks = w.logged("ClickTask");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0]["ad_method"], "tfc");
  EXPECT_FALSE(w.analytics("task_videoad_click"));
}

TEST(TaskWallList, ATouchOnARowStartsItsTask) {
  Wall w("android");
  w.tasks(json::array({record(5, "tfs", 10)}));
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  // Rows count from 1, unlike the row_buttons() vector, so the single row is index 1.
  auto row = popup->table()->getRowAtIndex(1);
  ASSERT_TRUE(row);
  w.h.advance_ms(1600);
  // The first row starts at y = 100 and is 130 high, so 100 + 65 is its middle; x = 200 lies on
  // the title.
  harness::tap_at(w.h.rt(), 200, 100 + 65);  // on the row's title, away from its button
  w.h.advance_ms(100);
  EXPECT_FALSE(w.list());
  // A share task waits for its result from the moment it starts, so this flag shows that the touch
  // really started the task and did not just close the list.
  EXPECT_TRUE(task::processing_task());
  EXPECT_EQ(w.logged("ClickTask").size(), 1u);
}

// ---------------------------------------------------------------- the simulator's fixture

TEST(TaskWallFixture, TheShippedFixtureFillsTheWallInTheSimulator) {
  Wall w("simulator");
  // Loads the records from the source tree and not from a test's own list, so this test also fails
  // when the fixture's files no longer suit the wall.
  ASSERT_TRUE(tiltmoss::ad_fixture::load(harness::source_dir() + "/dev/ad_fixture").ok);
  EXPECT_EQ(task::get_task_data().size(), 5u);
  auto popup = w.open_list();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->row_titles(),
            (std::vector<std::string>{"Watch Video Ads", "Connect to Facebook", "Share via Facebook",
                                      "Share via Twitter", "Invite Friends"}));
  ASSERT_TRUE(harness::keep_screenshot(w.h.rt(), "task_wall_fixture.png"));
  const double before = w.hints();
  w.press(popup->row_buttons()[0]);
  w.h.advance_ms(500);
  EXPECT_EQ(w.alert_title(), "Reward");
  // The fixture's video is worth a single hint, which shows the singular wording of the reward box
  // and must move the counter by exactly 1.
  EXPECT_EQ(w.alerts().top()->message, "You received 1 hint!");
  EXPECT_TRUE(w.take_reward());
  EXPECT_EQ(w.hints(), before + 1);
}

// ---------------------------------------------------------------- texts

TEST(TaskWallTexts, EveryLanguageFileHoldsEveryTaskText) {
  const std::vector<std::string> files = {
      "tiltmoss/lang/clang.jsn",          "tiltmoss_app/lang/clang.jsn",
      "tiltmoss_app/lang/lang.jsn",       "tiltmoss_app/lang/lang_en.jsn",
      "tiltmoss_app/lang/lang_apple.jsn", "tiltmoss_app/lang/lang_google.jsn",
      "tiltmoss_app/lang/lang_amazon.jsn"};
  std::vector<std::string> keys;
  // Eight methods with six parts each give 48 keys, and the five for the install confirmation make
  // 53, which are looked up in all seven files.
  for (const char* m : {"tap", "trw", "tvg", "tfs", "tfc", "tfi", "tts", "rrw"})
    for (const char* part : {"_title", "_content", "_yes_button", "_no_button", "_title_pl", "_content_pl"})
      keys.push_back(std::string("task_") + m + part);
  for (const char* part : {"_title", "_content", "_button", "_title_pl", "_content_pl"})
    keys.push_back(std::string("task_tap_confirm") + part);
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    // A file that cannot be opened leaves the text empty, which is not valid JSON, so the
    // assertion on the table also catches a missing file. The trace names the file at fault.
    std::ifstream in(harness::resource_dir() + "/" + f);
    std::stringstream text;
    text << in.rdbuf();
    auto table = engine::parse_json(text.str());
    ASSERT_TRUE(table && table->is_object());
    for (const auto& k : keys) {
      // A missing key ends the whole test here, because reading its value below would have nothing
      // to read; an empty text is only noted and the search goes on.
      ASSERT_TRUE(table->contains(k)) << k;
      const std::string v = (*table)[k].get<std::string>();
      EXPECT_FALSE(v.empty()) << k;
      // A plural text has to say how many, so its content needs the {reward_count} placeholder.
      // Titles and singular contents are exempt, as they may read "get a hint".
      if (k.ends_with("_pl") && k.find("content") != std::string::npos) {
        EXPECT_NE(v.find("{reward_count}"), std::string::npos) << k;
      }
    }
  }
  // A message box's words with the placeholders filled.
  Wall w("android");
  // A count of 2 selects the plural text, and both placeholders are filled from the record: "get 2
  // coins".
  w.tasks(json::array({record(9, "tvg", 10, {{"reward_count", 2}, {"reward_name", "coins"}})}));
  w.params({{"at_buyfree", 1}});
  task::show("", "buyfree");
  EXPECT_EQ(w.alert_title(), "Watch a Video");
  EXPECT_EQ(w.alerts().top()->message, "Watch a short video and get 2 coins.");
}

}  // namespace
