// Points: spending with its report and the not-enough flow (alert, then the free page or the
// shop), the point counter, and the two point popups with every route by tap and by the back
// key: the shop's close and free buttons and its free-points row, the free page's share tiles
// on both kinds of store, its shared state, and the task wall they hand over to.
#include "tiltmoss/ads/mod_point.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/analytics_plugin.h"
#include "engine/display.h"
#include "engine/display_text.h"
#include "engine/events.h"
#include "engine/stage.h"
#include "engine/widget_button.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/ads/scene_ad_task.h"
#include "tiltmoss/ads/scene_point.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"
#include "tiltmoss/ui/mod_utils_press.h"
#include "tiltmoss/ui/scene_alert.h"

namespace {

using engine::json;
namespace point = tiltmoss::mod_point;
using tiltmoss::scene_point::kFreeName;
using tiltmoss::scene_point::kShopName;
// Held as std::string so that a braced list of these names builds the vector of popup names which
// popups() is compared with.
const std::string kTaskList = tiltmoss::scene_ad_task::kName;
const std::string kAlert = tiltmoss::scene_alert::kName;

// One record of the advert list. The aid and the priority both follow from adid: task 1 gets aid
// "701" and priority 99, task 3 gets "703" and 97, so no two tasks in a list share either.
json task(int adid, const std::string& method, int reward) {
  return {{"adid", adid},
          {"aid", std::to_string(700 + adid)},
          {"ad_method", method},
          {"priority", 100 - adid},
          {"loc", "*"},
          {"appname", "Task " + std::to_string(adid)},
          {"img", "icon.png"},
          {"width", 100},
          {"height", 100},
          {"reward_count", reward},
          {"reward_name", "points"},
          {"reward_var", "point"}};
}

// Both share tasks and an install task.
json all_tasks() {
  // The methods and rewards all differ, so a mix-up between tiles shows: 5 belongs to the Facebook
  // tile ("tfs") and 4 to the Twitter tile ("tts").
  return json::array({task(1, "tfs", 5), task(2, "tts", 4), task(3, "tap", 2)});
}

// Lets the profile be chosen inside the initializer list of Points, where the harness has to be
// built from finished options.
harness::Options on(const std::string& profile) {
  harness::Options o;
  o.profile = profile;
  return o;
}

// A started game for one case. The harness comes up first, then the stage size, the game root and
// the listener, so each test body begins with events already being recorded. The cases build a new
// one per loop pass and do not reuse counts or open popups.
struct Points {
  // The content area the game's configuration gives the profile, or 640 x 1136 when phone.
  explicit Points(const std::string& profile = "android", bool phone = true) : h(on(profile)) {
    // Set before the root is loaded and before any popup is built, so layouts are made for this
    // size. The check that a lone tile stands at x 320 relies on the width of 640.
    if (phone) engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
    // The listener keeps a pointer to this object, so a Points must stay where it was built and
    // not be copied or moved.
    h.rt().service<engine::Events>().add_listener("tiltmossEvent", [this](const json& e) {
      // Events of other phases, or with no phase at all, are passed over; the size of dispatched
      // is therefore the number of point events.
      if (e.value("phase", "") == "tpoint") dispatched.push_back(e);
    });
  }
  void params(const json& p) { tiltmoss::mod_data::set_all("appparams", p); }
  void tasks(const json& list) { tiltmoss::mod_ads::set_ads_data({{"task", list}}); }
  // Takes json so that the case tables can hand their values straight over. The stored count is
  // read back in the spending test as "bag_v_point" under "sys".
  void points(const json& n) { tiltmoss::mod_bag::bag_set_var("point", n); }
  std::vector<std::string> popups() { return harness::open_popups(); }
  // Uses up 1300 ms of game time around the tap, so tests that measure a shorter delay call
  // harness::tap_node directly. The result is false when the tap could not be made, which one shop
  // case expects.
  bool tap(const std::string& id) {
    h.advance_ms(600);  // past the press guards of earlier taps
    const bool ok = harness::tap_node(h, id);
    h.advance_ms(700);  // the effects of what it opened or closed
    return ok;
  }
  // Keeps the same waits as tap, so a route by key and a route by button are compared at the same
  // moment after the press.
  bool back() {
    h.advance_ms(600);
    const bool ok = h.back_key();
    h.advance_ms(700);
    return ok;
  }
  // Gives "" for a missing node and for one that has no text getter, as well as for a text that is
  // empty.
  std::string text_of(const std::string& id) {
    auto node = harness::find_node(h, id);
    auto* n = tiltmoss::mgr_tui::node(node);
    return n && n->getText ? n->getText() : "";
  }
  // A node that was never built and one that is hidden both count as not visible, so the checks do
  // not depend on how a screen leaves a part out.
  bool visible(const std::string& id) {
    auto node = harness::find_node(h, id);
    return node && harness::shown(*node);
  }
  // The task wall's clicks, as the analytics plugin received them.
  std::vector<std::string> clicked_methods() {
    // Kept in the order logged and with repeats, so a share that starts twice gives two entries
    // and fails a comparison with one.
    std::vector<std::string> out;
    for (const auto& e : h.rt().service<engine::AnalyticsPlugin>().logged())
      if (e.name == "ClickTask") out.push_back(e.params.value("ad_method", ""));
    return out;
  }

  // Declared ahead of dispatched, so it is constructed first; the constructor body already needs a
  // running harness.
  harness::Harness h;
  std::vector<json> dispatched;
};

// ---------------------------------------------------------------- spending

TEST(Points, SpendingTakesPointsOrRefusesAndReports) {
  // A null in have or left stands for a count that does not exist, which is a different case from
  // a count of 0.
  struct Case {
    const char* what;
    json have;  // absent: no count at all
    double spend;
    json left;
    std::vector<bool> reports;  // what the callback and the dispatch both got
    bool not_enough;
  };
  // Spending 3 from 10 leaves 7, and 3 from 3 leaves 0 and still succeeds. With 2 the spend is
  // refused and the 2 stay. Without a count nothing is reported, yet the not-enough flow still
  // runs.
  const Case cases[] = {
      {"enough", 10, 3, 7, {true}, false},
      {"exactly all", 3, 3, 0, {true}, false},
      {"short", 2, 3, 2, {false}, true},
      {"no count", nullptr, 1, nullptr, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points p;
    // With the alert switched off the flow goes straight to a popup. No task list is set here, so
    // that popup is the shop and not the free page.
    p.params({{"point_not_enough_showalert", 0}});
    // An absent count is left unset, not stored as null, so the case meets a bag that has no such
    // entry.
    if (!engine::is_absent(c.have)) p.points(c.have);
    std::vector<bool> got;
    tiltmoss::spend_point(c.spend, nullptr, [&](const json& e) {
      EXPECT_EQ(e["type"], "spend_point");
      got.push_back(e["is_succeed"].get<bool>());
    });
    // Compared before any time is advanced, which proves that the callback has run by the time
    // spend_point returns.
    EXPECT_EQ(got, c.reports);
    // Has to stop the case on a mismatch, because the loop below indexes dispatched by the
    // expected length.
    ASSERT_EQ(p.dispatched.size(), c.reports.size());
    for (size_t i = 0; i < c.reports.size(); ++i) EXPECT_EQ(p.dispatched[i]["is_succeed"], c.reports[i]);
    EXPECT_EQ(tiltmoss::mod_data::get("sys", "bag_v_point"), c.left);  // stored whole, at once
    // Time for the popup to open; in the two cases that succeed it also gives a wrongly opened one
    // the chance to appear.
    p.h.advance_ms(700);
    EXPECT_EQ(p.popups(), c.not_enough ? std::vector<std::string>{kShopName} : std::vector<std::string>{});
  }
}

TEST(Points, ThePointTitleTakesTheSingularNameForOneOnly) {
  Points p;
  tiltmoss::mod_data::set("appcfg", "reward_name", "Coin");
  tiltmoss::mod_data::set("appcfg", "reward_name_pl", "Coins");
  // The text "1" counts as one just like the number. Zero and words such as "free" take the
  // plural, and the word's own case is kept.
  const std::pair<json, const char*> cases[] = {
      {1, "1 Coin"},    {"1", "1 Coin"},        {2, "2 Coins"},         {0, "0 Coins"},
      {10, "10 Coins"}, {"free", "free Coins"}, {"FREE", "FREE Coins"},
  };
  for (const auto& [amount, title] : cases) {
    SCOPED_TRACE(amount.dump());
    EXPECT_EQ(tiltmoss::mod_point::_get_point_title(amount), title);
  }
}

TEST(Points, ACallbackThatFailsStillLetsTheEventThrough) {
  Points p;
  p.points(5);
  // The exception must not leave spend_point, or the test would end here. The point is still
  // taken, 5 - 1 = 4, and the event still reports success.
  tiltmoss::spend_point(1, nullptr, [](const json&) { throw std::runtime_error("spend handler broke"); });
  ASSERT_EQ(p.dispatched.size(), 1u);
  EXPECT_EQ(p.dispatched[0]["is_succeed"], true);
  EXPECT_EQ(tiltmoss::get_point(), 4);
}

// The same refused spend is run with three setups: the options decide the alert's text, and the
// shares already made decide which popup follows its OK button.
TEST(Points, ShortOfPointsTheAlertComesFirstThenTheFreePageOrTheShop) {
  struct Case {
    const char* what;
    json options;
    json shared;  // sys keys already set
    const char* text;
    std::string then;
  };
  const Case cases[] = {
      {"own text, free page",
       {{"lbl_not_enough", "You need 3 more points."}},
       json::object(),
       "You need 3 more points.",
       kFreeName},
      {"default text", nullptr, json::object(), "Not enough points.", kFreeName},
      {"both shared: the shop",
       nullptr,
       {{"facebook_shared", 1}, {"twitter_shared", 1}},
       "Not enough points.",
       kShopName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points p;
    p.tasks(all_tasks());
    for (auto& [k, v] : c.shared.items()) tiltmoss::mod_data::set("sys", k, v);
    p.points(0);
    std::vector<bool> got;
    // The refusal is reported at once, ahead of the alert, so a caller does not have to wait for
    // the player to answer.
    tiltmoss::spend_point(3, c.options, [&](const json& e) { got.push_back(e["is_succeed"].get<bool>()); });
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_TRUE(p.popups().empty());  // the alert waits 100 ms
    p.h.advance_ms(700);
    ASSERT_EQ(p.popups(), std::vector<std::string>{kAlert});
    EXPECT_EQ(p.text_of("lbl_content"), c.text);
    EXPECT_EQ(p.text_of("lbl_title"), "");
    ASSERT_TRUE(p.tap("btn_3"));  // OK
    // An exact match: the alert has to be gone by now, and the next popup must be the one left
    // open.
    EXPECT_EQ(p.popups(), std::vector<std::string>{c.then});
  }
}

TEST(Points, WithoutTheAlertTheFreePageOpensAtOnce) {
  Points p;
  p.tasks(all_tasks());
  p.params({{"point_not_enough_showalert", 0}});
  // The recorder fills this vector with the name and options of every show, which lets the test
  // read the call itself without waiting for the popup to appear.
  std::vector<harness::Shown> shows;
  harness::record_popup_shows(shows);
  tiltmoss::spend_point(3, nullptr);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].name, kFreeName);
  EXPECT_EQ(shows[0].options["effect"], "fromTop");
  EXPECT_EQ(shows[0].options["bgalpha"], 0.8);
  EXPECT_EQ(shows[0].options["isModal"], true);
  // The request for the free page travels inside params, next to the display options, and so
  // reaches the popup.
  EXPECT_EQ(shows[0].options["params"]["show_free"], true);
}

// ---------------------------------------------------------------- which popup show opens

TEST(Points, ShowOpensTheFreePageOnlyWhenAShareIsLeftToDo) {
  struct Case {
    const char* what;
    json params;
    json tasks;
    json shared;
    std::string opens;
  };
  // Has no "tts" task. The free page needs both share methods in the list, so this one leads to
  // the shop even though a Facebook share is still open.
  const json facebook_only = json::array({task(1, "tfs", 5)});
  const Case cases[] = {
      {"free asked, both open", {{"show_free", true}}, all_tasks(), json::object(), kFreeName},
      {"free asked, one shared", {{"show_free", true}}, all_tasks(), {{"twitter_shared", 1}}, kFreeName},
      {"free asked, both shared",
       {{"show_free", true}},
       all_tasks(),
       {{"facebook_shared", 1}, {"twitter_shared", 1}},
       kShopName},
      {"free asked, one list empty", {{"show_free", true}}, facebook_only, json::object(), kShopName},
      {"free asked, no task list", {{"show_free", true}}, nullptr, json::object(), kShopName},
      {"free not asked", nullptr, all_tasks(), json::object(), kShopName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points p;
    // Leaves the task list entirely unset for the null case, which is not the same as setting an
    // empty one.
    if (!engine::is_absent(c.tasks)) p.tasks(c.tasks);
    for (auto& [k, v] : c.shared.items()) tiltmoss::mod_data::set("sys", k, v);
    std::vector<harness::Shown> shows;
    harness::record_popup_shows(shows);
    tiltmoss::buy_point(c.params);
    p.h.advance_ms(700);
    EXPECT_EQ(p.popups(), std::vector<std::string>{c.opens});
    // One show in total: when the free page is refused, the shop is opened in its place and not
    // after it.
    ASSERT_EQ(shows.size(), 1u);
  }
  // The caller's effect and backdrop.
  Points p;
  std::vector<harness::Shown> shows;
  harness::record_popup_shows(shows);
  tiltmoss::buy_point({{"effect", "fade"}, {"bgalpha", 0.5}});
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].options["effect"], "fade");
  EXPECT_EQ(shows[0].options["bgalpha"], 0.5);
}

// ---------------------------------------------------------------- the counter

TEST(Points, TheCounterShowsTheCountAndOpensTheShop) {
  struct Case {
    const char* what;
    json have;
    json options;
    const char* text;
    bool opens_shop;
  };
  // A count of 0 and a missing count both show "+" in place of a number, and both still lead to
  // the shop. Only cannot_click takes the tap away.
  const Case cases[] = {
      {"a count", 12, nullptr, "12", true},
      {"none left", 0, nullptr, "+", true},
      {"no count", nullptr, nullptr, "+", true},
      {"not clickable", 7, {{"cannot_click", true}}, "7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points p;
    if (!engine::is_absent(c.have)) p.points(c.have);
    auto group = engine::Group::create();
    engine::display::getCurrentStage().root()->insert(group);
    // A position away from the origin, so the checks below show that the parts are placed relative
    // to the group and not to the stage.
    group->set_x(100);
    group->set_y(40);
    group->insert(engine::Group::create());  // an old counter's leftovers
    tiltmoss::point_set_label(group, c.options);
    // With the leftover child still present there would be three, so this also proves that the
    // group is emptied before it is filled.
    ASSERT_EQ(group->numChildren(), 2);  // background and count
    auto bg = group->child(0);
    auto label = std::dynamic_pointer_cast<engine::Text>(group->child(1));
    ASSERT_TRUE(bg && label);
    EXPECT_EQ(label->text(), c.text);
    // The background is anchored at its middle, so half its width is taken off to get its left
    // edge.
    EXPECT_DOUBLE_EQ(bg->x() - bg->width() / 2, 0);  // the background's corner at the group's
    EXPECT_DOUBLE_EQ(bg->y() - bg->height() / 2, 0);
    // The badge is taken to be as wide as the background is high. For a height of 40 the text may
    // start at 50 or further right, with half a unit allowed for rounding.
    EXPECT_GE(label->x() - label->width() / 2, bg->height() + 10 - 0.5);  // right of the coin badge
    harness::tap_object(p.h.rt(), *bg);
    p.h.advance_ms(700);
    EXPECT_EQ(p.popups(), c.opens_shop ? std::vector<std::string>{kShopName} : std::vector<std::string>{});
  }
}

// ---------------------------------------------------------------- the shop

TEST(Points, TheShopsRowsAndRoutes) {
  // Each case opens the same shop and differs in its switches and in the one action taken. The
  // action returns true when it went as the case expects.
  struct Case {
    const char* what;
    json params;
    bool row;                          // the free-points row is there
    std::function<bool(Points&)> act;  // a tap or the back key
    std::vector<std::string> after;    // open popups
  };
  // One switch adds the free-points row; the value 2 at the close and free positions brings up the
  // task wall list there.
  const json both = {{"at_point_free_button", 1}, {"at_pointfree", 2}, {"at_pointclose", 2}};
  // The last case negates its tap, so it succeeds when there is no row to hit, and the shop must
  // then stay open alone.
  const Case cases[] = {
      {"close, task wall list at pointclose",
       both,
       true,
       [](Points& p) { return p.tap("btn_close"); },
       {kTaskList}},
      {"close, pointclose shows nothing",
       {{"at_point_free_button", 1}, {"at_pointclose", 0}},
       true,
       [](Points& p) { return p.tap("btn_close"); },
       {}},
      {"back key, task wall list", both, true, [](Points& p) { return p.back(); }, {kTaskList}},
      {"free row opens the task wall over the shop",
       both,
       true,
       [](Points& p) { return p.tap("btn_free"); },
       {kShopName, kTaskList}},
      {"no free row without its switch",
       {{"at_pointclose", 2}},
       false,
       [](Points& p) { return !p.tap("btn_free"); },
       {kShopName}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points p;
    p.params(c.params);
    // Tasks are there in every case, so a missing row can come from its switch alone and not from
    // an empty list.
    p.tasks(all_tasks());
    p.points(25);
    tiltmoss::buy_point();
    p.h.advance_ms(700);
    ASSERT_EQ(p.popups(), std::vector<std::string>{kShopName});
    EXPECT_EQ(p.visible("btn_free"), c.row);
    EXPECT_TRUE(p.visible("btn_close"));
    EXPECT_TRUE(c.act(p));
    EXPECT_EQ(p.popups(), c.after);
  }
}

TEST(Points, TheShopHasNoFreeRowWithoutTasksAndClosesWhenATaskIsRewarded) {
  Points p;
  p.params({{"at_point_free_button", 1}});
  // The list is not empty, but the shared flag set next marks its single task as done. The row
  // therefore depends on tasks still open, not on the length of the list.
  p.tasks(json::array({task(1, "tfs", 5)}));
  tiltmoss::mod_data::set("sys", "facebook_shared", 1);  // its only task is done
  tiltmoss::buy_point();
  p.h.advance_ms(700);
  EXPECT_FALSE(p.visible("btn_free"));
  // Sent straight to the open scenes and popups in place of a real reward. The shop closes on it
  // without any tap.
  tiltmoss::mod_utils::dispatch_event_to_all_scene_and_popup(
      {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "task_done"}});
  p.h.advance_ms(700);
  EXPECT_TRUE(p.popups().empty());
}

// ---------------------------------------------------------------- the free-points page

TEST(Points, TheFreePageSharesThroughTheTaskWallAndCloses) {
  struct Case {
    const char* profile;
    const char* tile;
    const char* method;
    double delay_ms;  // before the share starts and the page goes
  };
  // On ios the share starts without a wait; on android and amazon it starts after 200 ms. Both
  // tiles and both methods appear on each side of that split.
  const Case cases[] = {
      {"ios", "btn_facebook", "tfs", 0},
      {"ios", "btn_twitter", "tts", 0},
      {"android", "btn_facebook", "tfs", 200},
      {"amazon", "btn_twitter", "tts", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.tile);
    Points p(c.profile);
    p.tasks(all_tasks());
    tiltmoss::buy_point({{"show_free", true}});
    // Longer than the usual 700 ms because the tile is tapped without the tap helper, whose wait
    // for the press guards has to be covered here.
    p.h.advance_ms(1300);
    ASSERT_EQ(p.popups(), std::vector<std::string>{kFreeName});
    EXPECT_EQ(p.text_of("lbl_facebook_reward"), "5");  // the task's reward count as it is
    EXPECT_EQ(p.text_of("lbl_twitter_reward"), "4");
    // Tapped directly: the helper would let 700 ms pass afterwards, and the 200 ms delay would be
    // over before it could be observed.
    ASSERT_TRUE(harness::tap_node(p.h, c.tile));
    p.h.frames(1);
    if (c.delay_ms > 0) {
      EXPECT_TRUE(p.clicked_methods().empty());
      p.h.advance_ms(c.delay_ms - 100);  // frames of 33 ms: the last one still short of the delay
      EXPECT_TRUE(p.clicked_methods().empty());
      ASSERT_TRUE(harness::tap_node(p.h, c.tile));  // a second tap while it waits starts nothing
    }
    // Covers the rest of the delay and the closing of the page, so both the logged click and the
    // empty popup list are final.
    p.h.advance_ms(800);
    // One entry even where the tile was tapped twice, so the second press did not start another
    // share.
    EXPECT_EQ(p.clicked_methods(), std::vector<std::string>{c.method});
    EXPECT_TRUE(p.popups().empty());
  }
}

TEST(Points, TheFreePageShowsWhatIsSharedAndCentresALoneTile) {
  struct Case {
    const char* what;
    json tasks;
    json shared;
    bool facebook_tile, twitter_tile;
    bool facebook_done, twitter_done;
  };
  const Case cases[] = {
      {"both to do", all_tasks(), json::object(), true, true, false, false},
      {"twitter shared", all_tasks(), {{"twitter_shared", 1}}, true, true, false, true},
      {"only facebook offered", json::array({task(1, "tfs", 5)}), json::object(), true, false, false, false},
      {"only twitter offered", json::array({task(2, "tts", 4)}), json::object(), false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points p;
    p.tasks(c.tasks);
    for (auto& [k, v] : c.shared.items()) tiltmoss::mod_data::set("sys", k, v);
    // The page is shown by name here, past buy_point, which would open the shop when one of the
    // two share tasks is missing. That route also registers the popups, so it has to be done by
    // hand.
    tiltmoss::scene_point::register_modules();
    tiltmoss::mgr_popup::show(kFreeName, {{"isModal", true}});
    p.h.advance_ms(700);
    ASSERT_EQ(p.popups(), std::vector<std::string>{kFreeName});
    EXPECT_EQ(p.visible("btn_facebook"), c.facebook_tile);
    EXPECT_EQ(p.visible("btn_twitter"), c.twitter_tile);
    for (const auto& [service, tile, done] : {std::tuple{"facebook", c.facebook_tile, c.facebook_done},
                                              std::tuple{"twitter", c.twitter_tile, c.twitter_done}}) {
      // A tile that is not offered has no state to check; its absence was already confirmed above.
      if (!tile) continue;
      SCOPED_TRACE(service);
      const std::string s = service;
      // The reward and the done mark exclude each other: a shared service swaps its gold picture
      // and count for the "already" pair, and its button is disabled.
      EXPECT_EQ(p.visible("spr_" + s + "_gold"), !done);
      EXPECT_EQ(p.visible("lbl_" + s + "_reward"), !done);
      EXPECT_EQ(p.visible("spr_" + s + "_already"), done);
      EXPECT_EQ(p.visible("lbl_" + s + "_already"), done);
      auto button = std::dynamic_pointer_cast<engine::widget::Button>(harness::find_node(p.h, "btn_" + s));
      ASSERT_TRUE(button);
      EXPECT_EQ(button->isEnabled(), !done);
    }
    // True when exactly one tile is offered. With both on the page neither is centred.
    if (c.facebook_tile != c.twitter_tile) {
      auto lone = harness::find_node(p.h, c.facebook_tile ? "btn_facebook" : "btn_twitter");
      // Half of the 640 wide stage, measured in content coordinates so that the tile's place
      // inside its parent groups does not matter.
      EXPECT_NEAR(lone->localToContent(0, 0).x, 320, 0.5);
    }
  }
}

TEST(Points, TheFreePagesCloseButtonAndBackKey) {
  for (bool by_back : {false, true}) {
    SCOPED_TRACE(by_back ? "back key" : "close button");
    Points p;
    // The same switch is set for both runs, so the difference in what follows comes from the way
    // the page was left.
    p.params({{"at_pointclose", 2}});
    p.tasks(all_tasks());
    tiltmoss::buy_point({{"show_free", true}});
    p.h.advance_ms(700);
    ASSERT_EQ(p.popups(), std::vector<std::string>{kFreeName});
    EXPECT_TRUE(by_back ? p.back() : p.tap("btn_close"));
    // The close button hands over to the task wall; the back key only closes.
    EXPECT_EQ(p.popups(), by_back ? std::vector<std::string>{} : std::vector<std::string>{kTaskList});
    // Opening the task wall's list is not a click on a task, so neither way of leaving starts a
    // share.
    EXPECT_TRUE(p.clicked_methods().empty());
  }
}

// ---------------------------------------------------------------- the look

TEST(Points, ScreenshotsOfTheShopAndTheFreePage) {
  // The tablet cases leave phone false and so keep the content area from the profile's own
  // configuration; the checks below work from the actual width and height.
  struct Case {
    std::string which;
    const char* profile;
    bool phone;
  };
  const Case cases[] = {{"shop", "android", true},
                        {"shop_empty", "android", true},
                        {"free", "android", true},
                        {"shop_tablet", "tablet", false},
                        {"free_tablet", "tablet", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    Points p(c.profile, c.phone);
    // A test for the prefix: "free" and "free_tablet" match, while "shop_empty" does not.
    const bool free = c.which.rfind("free", 0) == 0;
    p.params({{"at_point_free_button", c.which == "shop_empty" ? 0 : 1}});
    p.tasks(all_tasks());
    // One share done and one still open: the free page may still be shown, and its picture holds a
    // tile in each state.
    tiltmoss::mod_data::set("sys", "twitter_shared", 1);
    p.points(1250);
    tiltmoss::buy_point({{"show_free", free}});
    p.h.advance_ms(1200);
    // The shop's empty text appears when the free row is switched off, even though the list still
    // holds tasks.
    EXPECT_EQ(p.visible("lbl_empty"), c.which == "shop_empty");
    auto shot = harness::keep_screenshot(p.h.rt(), "point_" + c.which + ".png");
    ASSERT_TRUE(shot);
    // The card's face, left of its middle, over the dimmed scene.
    const double w = engine::display::contentWidth(), h = engine::display::contentHeight();
    // On the 640 x 1136 stage this is the point (60, 698). The content size is passed along so
    // that it can be mapped to a pixel of the picture, and each colour channel may be off by a
    // little.
    EXPECT_TRUE(harness::near_colour(harness::pixel_at(*shot, w / 2 - 260, h / 2 + 130, w, h),
                                     {0xFF, 0xF8, 0xEC}, 12));
    // The whole card is on screen: the close button's right edge inside the content area.
    auto close = harness::find_node(p.h, "btn_close");
    ASSERT_TRUE(close);
    // The button's local origin is its middle, so half its width gives the right edge.
    EXPECT_LT(close->localToContent(close->width() / 2, 0).x, w);
  }
}

}  // namespace
