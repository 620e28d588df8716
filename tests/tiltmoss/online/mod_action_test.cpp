// Message boxes from the queue, one at a time through the alert queue, and the commands of
// their buttons: rewards, never-show-again, store links, callbacks, the back key's answer.
#include "tiltmoss/online/mod_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/analytics_plugin.h"
#include "engine/events.h"
#include "engine/http.h"
#include "engine/system_browser.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

using engine::json;
namespace act = tiltmoss::mod_action;

// The buttons are numbered from 1 in the order given, and one with an empty command gets a title
// but no command key. The extra fields are merged last, so they can replace a field set before. By
// default extra is a null json, not an object, and nothing is merged.
json box(const std::string& name, std::vector<std::pair<std::string, std::string>> buttons, json extra = {}) {
  json b = {{"type", "msgbox"}, {"title", "T " + name}, {"content", "C"}};
  // An empty name leaves the key out, which gives a box that is not compared with others as a
  // duplicate.
  if (!name.empty()) b["name"] = name;
  int k = 1;
  for (auto& [title, cmd] : buttons) {
    b["button" + std::to_string(k) + "_title"] = title;
    if (!cmd.empty()) b["button" + std::to_string(k) + "_cmd"] = cmd;
    ++k;
  }
  if (extra.is_object())
    for (auto& [key, v] : extra.items()) b[key] = v;
  return b;
}

// The listener is added after the root's setup and collects each "tiltmossEvent" in order, so
// tests can look back at what was announced.
struct Actions : ::testing::Test {
  Actions() {
    tiltmoss::load_root().init(nullptr);
    h.rt().service<engine::Events>().add_listener("tiltmossEvent",
                                                  [this](const json& e) { events.push_back(e); });
  }
  engine::Alerts& alerts() { return h.rt().service<engine::Alerts>(); }
  // This is more than a query: it moves the clock by 200 ms so that a queued box can open. Those
  // 200 ms count towards the waits in the tests, and some tests call it just for them.
  std::string shown() {
    h.advance_ms(200);
    return alerts().top() ? alerts().top()->title : "";
  }
  double hints() { return tiltmoss::mod_bag::bag_get_var("hint").value_or(0); }
  // An event without a phase reads as an empty text and so matches none of the phases that the
  // tests ask for.
  std::vector<json> phases(const std::string& phase) {
    std::vector<json> out;
    for (auto& e : events)
      if (e.value("phase", "") == phase) out.push_back(e);
    return out;
  }

  harness::Harness h;
  std::vector<json> events;
};

TEST_F(Actions, BoxesShowOneAtATimeAndTheNextFollowsASecondLater) {
  // Five boxes go in and four stay.
  act::run_actions(json::array({box("a", {{"OK", ""}}), box("a", {{"OK", ""}}), box("b", {{"OK", ""}}),
                                box("", {{"OK", ""}}), box("", {{"OK", ""}})}));
  EXPECT_EQ(act::get_actions().size(), 4u);  // the second "a" was a duplicate; nameless boxes never are
  EXPECT_EQ(shown(), "T a");
  ASSERT_EQ(phases("alert_show").size(), 1u);
  EXPECT_EQ(phases("alert_show")[0]["type"], "a");
  alerts().press(1);
  EXPECT_EQ(shown(), "");
  // Together with the 200 ms inside shown(), 1100 ms have passed since the press, just over the
  // second between two boxes.
  h.advance_ms(900);
  EXPECT_EQ(alerts().top()->title, "T b");
  // A box stays in the queue while its alert is open, so the 3 are "b" and the two nameless ones.
  EXPECT_EQ(act::get_actions().size(), 3u);
}

TEST_F(Actions, ARewardGrowsItsCounterAndTellsEveryone) {
  const double before = hints();
  // The arguments are the amount, the word shown in the message and the name of the counter that
  // grows.
  act::run_reward_action(5, "hints", "hint");
  EXPECT_EQ(shown(), "Reward");
  EXPECT_EQ(alerts().top()->message, "You received 5 hints!");
  alerts().press(1);
  EXPECT_EQ(hints(), before + 5);
  auto done = phases("tad");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["type"], "task_done");
  EXPECT_EQ(done[0]["reward_count"], 5);
  // The grant is also recorded for the analytics, as the newest record in the queue.
  EXPECT_EQ(tiltmoss::gta_uploader::log_list().back()["e"], "item_got");
  EXPECT_EQ(tiltmoss::gta_uploader::log_list().back()["v3"], 3);
}

// The reward command's value is the amount (further parts ignored); without one the counter grows
// by its own step of 1.
TEST_F(Actions, ARewardCommandGrowsItsCounterByItsValueOrByOne) {
  struct Case {
    const char* cmd;
    double grows;
  };
  int n = 0;
  for (const Case c : {Case{"reward,5", 5}, Case{"reward", 1}, Case{"reward,3,7", 3}}) {
    SCOPED_TRACE(c.cmd);
    const double before = hints();
    // Each pass uses a new name, r0 to r2, so that no box can be taken for a duplicate of an
    // earlier one.
    act::run_action(box("r" + std::to_string(n++), {{"OK", c.cmd}}, {{"reward_var", "hint"}}));
    ASSERT_NE(shown(), "");
    alerts().press(1);
    EXPECT_EQ(hints(), before + c.grows);
    // This outlasts the second that follows a closed box, so the next pass starts with an idle
    // queue.
    h.advance_ms(1200);
  }
}

TEST_F(Actions, RewardsThatCannotBeGrantedGrantNothing) {
  const double before = hints();
  // Two different reasons are tried: an amount that is not a number, and then a valid amount with
  // no reward_var to grow.
  act::run_action(box("x", {{"OK", "reward,lots"}}, {{"reward_var", "hint"}}));
  shown();
  alerts().press(1);
  act::run_action(box("y", {{"OK", "reward,2"}}));  // no counter named
  h.advance_ms(1200);
  alerts().press(1);
  EXPECT_EQ(hints(), before);
  EXPECT_TRUE(phases("tad").empty());
  h.advance_ms(1200);
  EXPECT_TRUE(act::get_actions().empty());  // both ended normally
}

TEST_F(Actions, NoshowSkipsTheBoxFromThenOn) {
  act::run_action(box("n", {{"Never", "noshow"}}, {{"id", 42}}));
  shown();
  alerts().press(1);
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "noshow_msgbox_42"), 1);
  h.advance_ms(1200);
  // The first box has another name but the same id 42, so the skip depends on the id.
  act::run_actions(json::array({box("n2", {{"OK", ""}}, {{"id", 42}}), box("next", {{"OK", ""}})}));
  EXPECT_EQ(shown(), "");  // skipped at once...
  h.advance_ms(1000);
  EXPECT_EQ(alerts().top()->title, "T next");  // ...and the next box a second later
}

TEST_F(Actions, TheBackKeyAnswersWithTheFirstOrSecondCommand) {
  struct Case {
    int buttons;
    const char* expect_var;
  };
  // The rewards of 1, 10 and 100 show which command ran. One or two buttons give 1, the first
  // command, and three buttons give 10, the second.
  for (const Case c : {Case{1, "one"}, Case{2, "one"}, Case{3, "two"}}) {
    SCOPED_TRACE(c.buttons);
    std::vector<std::pair<std::string, std::string>> b = {
        {"A", "reward,1"}, {"B", "reward,10"}, {"C", "reward,100"}};
    // The list is cut to the wanted number of buttons, so each case keeps the first ones with
    // their commands.
    b.resize(c.buttons);
    const double before = hints();
    act::run_action(box("back" + std::to_string(c.buttons), b, {{"reward_var", "hint"}}));
    shown();
    ASSERT_NE(alerts().top(), nullptr);
    alerts().cancelAlert(alerts().top()->id);
    EXPECT_EQ(hints() - before, std::string(c.expect_var) == "one" ? 1 : 10);
    h.advance_ms(1200);
  }
}

TEST_F(Actions, LinkCommandsOpenTheStoreThroughTheLinkEndpoint) {
  act::run_action(box("u", {{"Update", "updateapp"}, {"Get", "installapp,77"}, {"Rate", "rate"}},
                      {{"adid", 9}, {"ad_method", "m1"}}));
  shown();
  // The second button carries "installapp,77", so the link must ask for app 77. The separate box
  // further down then tests the rate command.
  alerts().press(2);
  h.advance_ms(1200);
  act::run_action(box("r", {{"Rate", "rate"}}, {{"adid", 9}}));
  shown();
  alerts().press(1);
  const auto& opened = h.rt().service<engine::SystemBrowser>().opened();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0].find("/l/?"), std::string::npos);
  EXPECT_NE(opened[0].find("ta=77"), std::string::npos);
  EXPECT_NE(opened[0].find("ad=9"), std::string::npos);
  EXPECT_NE(opened[0].find("am=m1"), std::string::npos);
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "rated"), 1);
}

// The query of a link the system browser opened, as pairs.
std::map<std::string, std::string> link_query(const std::string& url) {
  // Each pair is split at its first "=", so "ad=9" gives "9" under "ad". Pairs without that sign
  // are left out, a link without a "?" gives an empty map, and the values are not decoded.
  std::map<std::string, std::string> out;
  const size_t q = url.find('?');
  if (q == std::string::npos) return out;
  for (const std::string& pair :
       tiltmoss::mod_utils::split("&", url.substr(q + 1)).value_or(std::vector<std::string>{})) {
    const size_t eq = pair.find('=');
    if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  return out;
}

// Each link command: the app the link endpoint is asked for, with which advert id and method,
// and the log event it sends first.
TEST_F(Actions, EachLinkCommandAsksTheEndpointForItsAppAndLogsItsClick) {
  struct Case {
    const char* cmd;
    const char *ad, *ta, *am;
    const char* log_name;  // "" for none
    const char* log_aid;
  };
  // The table stores pointers into this text, so it must live as long as the cases do.
  const std::string own = engine::text_of(tiltmoss::get_app_info("aid"));
  // Both updateapp rows expect advert id 0 and no method although the box carries 9 and "m1". The
  // other two commands pass the box's values on.
  const Case cases[] = {
      {"updateapp", "0", own.c_str(), "", "", ""},
      {"updateapp,ignored", "0", own.c_str(), "", "", ""},
      {"installapp,77", "9", "77", "m1", "Message", "77"},
      {"rate", "9", own.c_str(), "m1", "Rate", own.c_str()},
  };
  auto& plugin = h.rt().service<engine::AnalyticsPlugin>();
  auto& browser = h.rt().service<engine::SystemBrowser>();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    const size_t opened_before = browser.opened().size(), logged_before = plugin.logged().size();
    act::run_action(box("link" + std::to_string(n++), {{"Go", c.cmd}},
                        {{"adid", 9}, {"ad_tag", "msg"}, {"ad_method", "m1"}}));
    ASSERT_NE(shown(), "");
    alerts().press(1);
    ASSERT_EQ(browser.opened().size(), opened_before + 1);
    const std::string url = browser.opened().back();
    EXPECT_NE(url.find("/l/?"), std::string::npos) << url;
    auto q = link_query(url);
    EXPECT_EQ(q["ad"], c.ad);
    EXPECT_EQ(q["ta"], c.ta);
    EXPECT_EQ(q["am"], c.am);
    // This takes just the entries logged during this pass, so a click logged by an earlier row
    // cannot satisfy the check.
    std::vector<engine::AnalyticsPlugin::Logged> logs(plugin.logged().begin() + logged_before,
                                                      plugin.logged().end());
    auto it = std::find_if(logs.begin(), logs.end(), [&](const auto& l) { return l.name == c.log_name; });
    if (*c.log_name) {
      ASSERT_NE(it, logs.end());
      // The app id is copied from the entry itself, so this comparison does not depend on whether
      // it is a number or a text. The next line checks its value as text.
      EXPECT_EQ(it->params,
                json({{"adid", 9}, {"ad_tag", "msg"}, {"ad_method", "m1"}, {"aid", it->params["aid"]}}));
      EXPECT_EQ(engine::text_of(it->params["aid"]), c.log_aid);
    } else {
      // Other events may be logged here, but neither of the two link events.
      for (const auto& l : logs) EXPECT_TRUE(l.name != "Message" && l.name != "Rate") << l.name;
    }
    h.advance_ms(1200);
  }
}

// The k-th button shown runs the k-th command, whatever slots the titles came from.
TEST_F(Actions, TheShownButtonsRunTheCommandsInTheirOrder) {
  const double before = hints();
  // The box is written out by hand because the helper numbers its buttons without gaps. The second
  // button shown is "Three", from slot 3, yet pressing it runs button2_cmd and adds 10.
  json b = {{"type", "msgbox"},
            {"name", "gap"},
            {"title", "Gap"},
            {"button1_title", "One"},
            {"button3_title", "Three"},
            {"button1_cmd", "reward,1"},
            {"button2_cmd", "reward,10"},
            {"button3_cmd", "reward,100"},
            {"reward_var", "hint"}};
  act::run_action(b);
  ASSERT_EQ(shown(), "Gap");
  EXPECT_EQ(alerts().top()->buttons, (std::vector<std::string>{"One", "Three"}));
  alerts().press(2);
  EXPECT_EQ(hints(), before + 10);
}

// On the Amazon store the rate command also grants the action's reward, in a box of its own that
// follows a second after the rate box closed.
TEST(ActionsOnAmazon, RateWithARewardQueuesTheRewardBox) {
  harness::Options o;
  o.profile = "amazon";
  harness::Harness h(o);
  tiltmoss::load_root().init(nullptr);
  auto& alerts = h.rt().service<engine::Alerts>();
  const double before = tiltmoss::mod_bag::bag_get_var("hint").value_or(0);
  act::run_action(box("rate", {{"Rate", "rate"}},
                      {{"adid", 3}, {"reward_count", 2}, {"reward_name", "hints"}, {"reward_var", "hint"}}));
  h.advance_ms(200);
  ASSERT_NE(alerts.top(), nullptr);
  ASSERT_TRUE(alerts.press(1));
  EXPECT_EQ(h.rt().service<engine::SystemBrowser>().opened().size(), 1u);
  EXPECT_EQ(tiltmoss::mod_data::get("sys", "rated"), 1);
  // After 900 ms there must still be no box, and after 300 ms more, 1200 in all, the reward box is
  // open. The two checks enclose the one-second wait.
  h.advance_ms(900);
  EXPECT_EQ(alerts.top(), nullptr);
  h.advance_ms(300);
  ASSERT_NE(alerts.top(), nullptr);
  EXPECT_EQ(alerts.top()->title, "Reward");
  ASSERT_TRUE(alerts.press(1));
  EXPECT_EQ(tiltmoss::mod_bag::bag_get_var("hint").value_or(0), before + 2);
}

TEST_F(Actions, ACallbackRunsTheFunctionOfItsButton) {
  int ran = 0;
  // The functions are keyed by button number, counted from 1. The one for button 1 throws, so
  // running the wrong function would not go unnoticed.
  act::run_action(box("cb", {{"No", ""}, {"Yes", "callback"}}), false,
                  {{2, [&ran] { ++ran; }}, {1, [] { throw std::runtime_error("not this one"); }}});
  shown();
  alerts().press(2);
  EXPECT_EQ(ran, 1);
  act::run_action(box("cb2", {{"Boom", "callback"}}), false,
                  {{1, [] { throw std::runtime_error("caught"); }}});
  h.advance_ms(1200);
  alerts().press(1);
  h.advance_ms(1200);
  EXPECT_TRUE(act::get_actions().empty());  // a failing callback still ends its action
}

TEST_F(Actions, OtherTypesAreDroppedInsteadOfJammingTheQueue) {
  // The unknown type costs no waiting time: the box behind it is open within the 200 ms of
  // shown(), whereas a box skipped by "noshow" still takes up its second.
  act::run_actions(json::array({json{{"type", "survey"}, {"name", "s"}}, box("after", {{"OK", ""}})}));
  EXPECT_EQ(shown(), "T after");
}

TEST_F(Actions, AFailingAlertListenerHoldsNeitherTheBoxNorTheQueue) {
  // A listener of "alert_show" that fails keeps neither this box nor the next from opening.
  bool fail = true;
  // The flag is captured by reference, so the test can switch the failure off before the second
  // box is due.
  h.rt().service<engine::Events>().add_listener("tiltmossEvent", [&fail](const json& e) {
    if (fail && e.value("phase", "") == "alert_show") throw std::runtime_error("listener broke");
  });
  act::run_action(box("loud", {{"OK", ""}}), false);
  ASSERT_EQ(shown(), "T loud");
  fail = false;
  act::run_action(box("next", {{"OK", ""}}), false);  // waits its turn
  EXPECT_EQ(shown(), "T loud");
  alerts().press(1);
  h.advance_ms(1000);
  EXPECT_EQ(shown(), "T next");
}

// Where no back key can dismiss a box, a box the service sends without buttons must still
// close: the platform's alert offers its "OK", the box's (absent) first command runs, and the
// box behind it follows.
TEST(ActionsFromTheService, ABoxWithoutButtonsClosesByItsOKAndTheNextBoxFollows) {
  // Both profiles run the whole path, from the service's answer to an empty queue, each with its
  // own server and harness.
  for (const char* profile : {"ios", "simulator"}) {
    SCOPED_TRACE(profile);
    harness::LoopbackServer server;
    const json answer = {
        {"actions",
         json::array({{{"type", "msgbox"}, {"name", "bare"}, {"title", "Bare"}, {"content", "No buttons"}},
                      box("next", {{"Take", "reward,2"}}, {{"reward_var", "hint"}})})}};
    server.answer({200, answer.dump()});
    harness::Options o;
    o.profile = profile;
    harness::Harness h(o);
    // The configuration with the server's address is written before the root is set up and the
    // application start is announced.
    h.write_document("appcfg_apple.jsn", json{{"service_url", server.url()}}.dump());
    tiltmoss::load_root().init(nullptr);
    h.system_event("applicationStart");
    h.advance_ms(2100);
    // The request goes to a real local server, which does not follow the virtual clock. The test
    // therefore waits for the transfer itself and then runs a frame before it looks for the box.
    ASSERT_TRUE(h.rt().service<engine::Http>().wait_transfers(10000));
    h.frames(1);
    h.advance_ms(200);
    auto& alerts = h.rt().service<engine::Alerts>();
    ASSERT_NE(alerts.top(), nullptr);
    EXPECT_EQ(alerts.top()->title, "Bare");
    EXPECT_EQ(alerts.top()->buttons, std::vector<std::string>{"OK"});
    ASSERT_TRUE(alerts.press(1));
    h.advance_ms(1200);
    ASSERT_NE(alerts.top(), nullptr);
    EXPECT_EQ(alerts.top()->title, "T next");
    const double before = tiltmoss::mod_bag::bag_get_var("hint").value_or(0);
    ASSERT_TRUE(alerts.press(1));
    EXPECT_EQ(tiltmoss::mod_bag::bag_get_var("hint").value_or(0), before + 2);
    h.advance_ms(1200);
    EXPECT_TRUE(act::get_actions().empty());
    EXPECT_EQ(alerts.top(), nullptr);
  }
}

TEST_F(Actions, HeldActionsWaitForTheNextRun) {
  // With the second argument true the box is queued but not shown. The resume event is what starts
  // the next run.
  act::run_actions(json::array({box("held", {{"OK", ""}})}), true);
  EXPECT_EQ(shown(), "");
  h.system_event("applicationResume");
  h.advance_ms(1000);
  EXPECT_EQ(shown(), "T held");
  h.system_event("applicationResume");  // while a box shows: nothing changes
  h.advance_ms(1200);
  EXPECT_EQ(alerts().open().size(), 1u);
}

}  // namespace
