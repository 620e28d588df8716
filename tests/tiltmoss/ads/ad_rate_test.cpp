// The rating prompt at each of its positions (the promotion chain at "map", "levelend" and
// "appresume", after a hint use, at a level's end), its two forms (the rate record's message box
// and the own pages), the ways out that end it for good ("rated", "noshow_msgbox_rate"), the
// rating pages' paths by taps and the back key, and the questionnaire with its reward.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/alert.h"
#include "engine/display.h"
#include "engine/events.h"
#include "engine/stage.h"
#include "engine/system_browser.h"
#include "engine/widget_button.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/ad_fixture.h"
#include "tiltmoss/ads/mod_ad_rate.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/online/scene_webview.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/progress/mgr_levelhelper.h"
#include "tiltmoss/tiltmoss.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using engine::json;
namespace rate = tiltmoss::mod_ad_rate;
namespace pm = tiltmoss::mgr_popup;

// Names as the popup manager reports them; the tests compare them with top() and popupNames().
constexpr const char* kStars = "tiltmoss.scene_rate";
constexpr const char* kToStore = "tiltmoss.scene_rate_tostore";
constexpr const char* kSendMail = "tiltmoss.scene_rate_sendmail";

// The questionnaire runs from page(1) to page(5); page(3) gives "tiltmoss.scene_rateA_page3".
std::string page(int k) {
  return "tiltmoss.scene_rateA_page" + std::to_string(k);
}

// A plain record without reward fields. Its adid 7 comes back as "ad=7" in the opened address, and
// its two buttons are the ones alerts().press(1) and press(2) choose.
json rate_record(json extra = json::object()) {
  json r = {{"adid", 7},
            {"aid", "901"},
            {"ad_method", "rate"},
            {"priority", 1},
            {"loc", "*"},
            {"begin_date", "0000-00-00 00:00:00"},
            {"end_date", "0000-00-00 00:00:00"},
            {"msg",
             {{"type", "msgbox"},
              {"name", "rate"},
              {"id", "rate"},
              {"title", "Like Word Blocks?"},
              {"content", "A rating helps us."},
              {"button1_title", "Never"},
              {"button1_cmd", "noshow"},
              {"button2_title", "Rate"},
              {"button2_cmd", "rate"}}}};
  // Replaces whole top-level keys: an extra "msg" would drop the box's title, content and buttons,
  // not merge with them.
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

// Passed as extra to rate_record, these fields make a reward record. A count of 0 still makes one:
// at the map on Google such a record is not due where a plain one is.
json reward_fields(int count) {
  return {{"reward_name", "coins"}, {"reward_var", "coins"}, {"reward_count", count}};
}

harness::Options on(const std::string& profile) {
  harness::Options o;
  o.profile = profile;
  return o;
}

// A run of the framework on a phone screen, a rate list and the rating rule's parameters: a
// prompt at every call of every position, no warm-up, no interval.
struct RateRun {
  // Virtual because the screenshot test owns a Questionnaire through a pointer to OwnPages and
  // deletes it that way.
  virtual ~RateRun() = default;
  // The framework is loaded before params(), which then overrides what the app's own files have
  // set. The listener captures this, so a run has to stay at the address where it was built.
  explicit RateRun(const std::string& profile = "android") : h(on(profile)) {
    engine::display::getCurrentStage().set_content_size(640, 1136);
    tiltmoss::load_root().init(nullptr);
    params();
    h.rt().service<engine::Events>().add_listener("tiltmossEvent",
                                                  [this](const json& e) { events.push_back(e); });
  }
  // Starts from the four defaults and not from an earlier call's extras. A later call therefore
  // has to name again what it still needs, as Questionnaire does with "ar_style".
  void params(json extra = json::object()) {
    // The app's own files set an interval and both use triggers: each is overridden here.
    json p = {{"ar_default", 1}, {"ar_interval", 0}, {"ar_after_use", 0}, {"ar_levelend_use", 0}};
    for (auto& [k, v] : extra.items()) p[k] = v;
    tiltmoss::mod_data::set_all("appparams", p);
  }
  void list(const json& records) { tiltmoss::mod_ads::set_ads_data({{"rate", records}}); }
  json sys(const std::string& k) { return tiltmoss::mod_data::get("sys", k); }
  void set_sys(const std::string& k, const json& v) { tiltmoss::mod_data::set("sys", k, v); }
  engine::Alerts& alerts() { return h.rt().service<engine::Alerts>(); }
  // An empty string stands for no box at all, which is how the tests check that nothing was asked.
  std::string box_title() { return alerts().top() ? alerts().top()->title : ""; }
  const std::vector<std::string>& opened() { return h.rt().service<engine::SystemBrowser>().opened(); }
  // The last name in the popup manager's list, or an empty string when no popup is open.
  std::string top() {
    auto names = pm::popupNames();
    return names.empty() ? "" : names.back();
  }
  // Taps a node of the top popup and lets 600 ms pass (the layout's press guard is 500 ms).
  void tap(const std::string& id, double then_ms = 600) {
    // A failed ASSERT leaves only this helper, not the calling test, so callers check the page
    // they expect after the tap.
    ASSERT_TRUE(harness::tap_node(h, id)) << id << " on " << top();
    h.advance_ms(then_ms);
  }
  // False for a hidden node and for one that does not exist, so a misspelt id passes an
  // EXPECT_FALSE.
  bool node_shown(const std::string& id) {
    auto n = harness::find_node(h, id);
    return n && harness::shown(*n);
  }
  // Empty when the node is missing, is not a layout node or has no text getter.
  std::string text(const std::string& id) {
    auto n = harness::find_node(h, id);
    auto* node = n ? tiltmoss::mgr_tui::node(n) : nullptr;
    return node && node->getText ? node->getText() : "";
  }
  // Analytics records of that event name since the run started.
  std::vector<json> tracked(const std::string& name) {
    std::vector<json> out;
    // Filters the uploader's log by its "e" field and keeps the log's order, so callers can
    // compare answers in the order they were given.
    for (const auto& r : tiltmoss::gta_uploader::log_list())
      if (engine::field(r, "e") == name) out.push_back(r);
    return out;
  }
  // Goes through the promotion chain, which applies the due test. Tests that need the prompt
  // without that test call ad_rate_show directly.
  void chain(const std::string& position) {
    tiltmoss::mod_ads::show_rate_mssage_screen_ad(nullptr, position);
  }

  harness::Harness h;
  std::vector<json> events;
};

// ------------------------------------------------------------------ the due test

TEST(RatingPrompt, IsDueOnlyWithARecordBeforeTheEndsAndByTheRule) {
  // One row is one fresh run. The last field tells a refusal made before the show rule was
  // consulted from an answer in which the rule counted.
  struct Case {
    const char* what;
    const char* profile;
    json list;  // absent: no rate list at all
    json sys;
    json params;
    const char* position;
    bool due;
    bool rule_asked;  // the show rule's counter moved
  };
  const json plain = json::array({rate_record()});
  // The same Amazon reward record is due at "usehint" without moving the rule's counter and due at
  // "map" with it moved. A rule that says no leaves the counter unset too.
  const std::vector<Case> cases = {
      {"no rate list", "android", nullptr, json::object(), json::object(), "map", false, false},
      {"an empty rate list", "android", json::array(), json::object(), json::object(), "map", false, false},
      {"rated", "android", plain, {{"rated", 1}}, json::object(), "map", false, false},
      {"declined", "android", plain, {{"noshow_msgbox_rate", 1}}, json::object(), "map", false, false},
      {"a plain record at the map", "android", plain, json::object(), json::object(), "map", true, true},
      {"a plain record at level end", "android", plain, json::object(), json::object(), "levelend", true,
       true},
      {"a plain record on resume", "android", plain, json::object(), json::object(), "appresume", true, true},
      {"the rule says no", "android", plain, json::object(), {{"ar_default", 0}}, "map", false, false},
      {"a plain record after a hint", "android", plain, json::object(), json::object(), "usehint", false,
       false},
      {"a reward record on Google", "android", json::array({rate_record(reward_fields(0))}), json::object(),
       json::object(), "map", false, false},
      {"a reward record on Google after a hint", "android", json::array({rate_record(reward_fields(0))}),
       json::object(), json::object(), "usehint", false, false},
      {"a reward record on Amazon after a hint", "amazon", json::array({rate_record(reward_fields(3))}),
       json::object(), json::object(), "usehint", true, false},
      {"a reward record on Amazon at the map", "amazon", json::array({rate_record(reward_fields(3))}),
       json::object(), json::object(), "map", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RateRun r(c.profile);
    r.params(c.params);
    // A null list means that set_ads_data is not called, a different state from a list that was
    // set and is empty.
    if (!c.list.is_null()) r.list(c.list);
    for (auto& [k, v] : c.sys.items()) r.set_sys(k, v);
    EXPECT_EQ(rate::prepare_rate(std::string(c.position)), c.due);
    // The counter does not exist in a fresh run, so any value found here was written by the
    // prepare_rate call just above.
    EXPECT_EQ(!r.sys("ar_default_times").is_null(), c.rule_asked);
  }
}

// ------------------------------------------------------------------ the message-box form

TEST(RatingPrompt, TheChainAsksWithTheRecordsBoxAtEachPositionUntilThePlayerRates) {
  // Each position needs its own run, because pressing "Rate" ends the prompt for the positions
  // that would follow.
  for (const char* position : {"map", "levelend", "appresume"}) {
    SCOPED_TRACE(position);
    RateRun r;
    r.list(json::array({rate_record()}));
    r.chain(position);
    r.h.advance_ms(100);
    ASSERT_EQ(r.box_title(), "Like Word Blocks?");
    // The pending action carries the position as its tag and the record's adid, which ties the box
    // on the screen to the place that asked.
    const auto actions = tiltmoss::mod_action::get_actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["ad_tag"], position);
    EXPECT_EQ(actions[0]["adid"], 7);
    EXPECT_EQ(r.sys("last_ad_ar_time"), r.h.rt().clock().epoch_seconds());
    r.alerts().press(2);  // "Rate"
    EXPECT_EQ(r.sys("rated"), 1);
    ASSERT_EQ(r.opened().size(), 1u);
    EXPECT_NE(r.opened()[0].find("/l/"), std::string::npos);
    EXPECT_NE(r.opened()[0].find("ad=7"), std::string::npos);
    // For good: the next chain at the same place asks nothing.
    r.h.advance_ms(2000);
    // The interval is 0 in these parameters, so it is the stored "rated" that keeps this second
    // call silent, not the time since the first.
    r.chain(position);
    r.h.advance_ms(100);
    EXPECT_EQ(r.box_title(), "");
    EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
  }
}

TEST(RatingPrompt, NeverInTheRecordsBoxDeclinesForGood) {
  RateRun r;
  r.list(json::array({rate_record()}));
  r.chain("map");
  r.h.advance_ms(100);
  ASSERT_EQ(r.box_title(), "Like Word Blocks?");
  r.alerts().press(1);  // "Never": the box's command "noshow" on the action id "rate"
  EXPECT_EQ(r.sys("noshow_msgbox_rate"), 1);
  // Declining and rating are stored under separate keys. Either one alone makes prepare_rate
  // answer false.
  EXPECT_TRUE(r.sys("rated").is_null());
  EXPECT_TRUE(r.opened().empty());
  EXPECT_FALSE(rate::prepare_rate(std::string("map")));
}

TEST(RatingPrompt, TheConsolesTestFlagOpensThePromptEvenWhenItIsNotDue) {
  RateRun r;
  // Style 1 chooses the own pages over the record's message box, and no rate list is set, so the
  // stars page can only come from the test flag.
  r.params({{"ar_style", 1}});
  r.set_sys("rated", 1);
  tiltmoss::mod_ads::set_test_rate(true);
  r.chain("map");
  r.h.advance_ms(500);
  EXPECT_EQ(r.top(), kStars);
}

TEST(RatingPrompt, ARewardBoxOnOtherStoresAndNothingOnAmazon) {
  // Only a direct call reaches a reward record on a store other than Amazon: its box offers the
  // reward with the record's method texts; declining runs the caller's callback.
  {
    RateRun r;
    r.params({{"ar_disable_varname", "rated_bonus"}});
    r.list(json::array({rate_record(reward_fields(0))}));
    int called = 0;
    // The fourth argument is what the first button's "callback" command runs. Declining this way
    // reaches the caller and leaves "rated" unset.
    tiltmoss::mod_ads::ad_rate_show(nullptr, "levelend", nullptr, [&] { ++called; });
    r.h.advance_ms(100);
    const auto actions = tiltmoss::mod_action::get_actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["button1_cmd"], "callback");
    EXPECT_EQ(actions[0]["button2_cmd"], "rate");
    EXPECT_EQ(actions[0]["reward_var"], "coins");
    r.alerts().press(1);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(r.sys("rated").is_null());
  }
  {
    RateRun r("amazon");
    r.params({{"ar_disable_varname", "rated_bonus"}});
    r.list(json::array({rate_record(reward_fields(3))}));
    // On Amazon the message-box form shows nothing for a reward record: the call returns false and
    // queues no action.
    EXPECT_FALSE(tiltmoss::mod_ads::ad_rate_show(nullptr, "levelend"));
    r.h.advance_ms(100);
    EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
  }
}

// ------------------------------------------------------------------ after a hint, at level end

TEST(RatingPrompt, TheUseTriggersFollowTheHintFlagAndTheirParameters) {
  // The callback is counted twice, right after the call and again 500 ms later. A row with both
  // callback fields false expects it not to run in that time.
  struct Case {
    const char* what;
    const char* profile;
    json params;
    json list;
    bool hint_used;
    bool levelend;  // else after use
    bool callback_at_once;
    bool callback_later;
    bool clicked_after;
  };
  const json plain = json::array({rate_record()});
  const json amazon_reward = json::array({rate_record(reward_fields(3))});
  // The trigger alone is not enough: a counter must also be named and must hold no value yet. The
  // rows below take away one condition at a time.
  const json on_levelend = {{"ar_levelend_use", 1}, {"ar_disable_varname", "rated_bonus"}};
  const json on_after = {{"ar_after_use", 1}, {"ar_disable_varname", "rated_bonus"}};
  // In the "level end, not due" row the hint flag is set, the call returns without the callback,
  // and within 500 ms the callback has run once and the flag is cleared.
  const std::vector<Case> cases = {
      {"no hint used", "android", on_levelend, plain, false, true, true, false, false},
      {"no counter named: never starts",
       "android",
       {{"ar_levelend_use", 1}},
       plain,
       true,
       true,
       true,
       false,
       false},
      {"the counter has a value", "android", on_levelend, plain, true, true, true, false, false},
      {"after use off: the flag stays for the level end",
       "android",
       {{"ar_disable_varname", "rated_bonus"}},
       plain,
       true,
       false,
       true,
       false,
       true},
      {"after use, not due (a plain record at usehint)", "android", on_after, plain, true, false, false, true,
       false},
      {"level end, not due", "android", on_levelend, plain, true, true, false, true, false},
      {"Amazon reward record at level end: due, nothing shown", "amazon", on_levelend, amazon_reward, true,
       true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RateRun r(c.profile);
    r.params(c.params);
    r.list(c.list);
    // Found by the row's text, so the two strings must be changed together or the row runs without
    // its counter.
    if (std::string(c.what) == "the counter has a value") tiltmoss::mod_bag::bag_set_var("rated_bonus", 1);
    tiltmoss::mgr_level::set_clicked(c.hint_used);
    const size_t views = r.tracked("rate_view").size();
    int called = 0;
    auto cb = [&] { ++called; };
    if (c.levelend)
      tiltmoss::mod_ads::show_rate_levelend_use(nullptr, "usehint", {{"cancel_noads", true}}, cb);
    else
      tiltmoss::mod_ads::show_rate_after_use(nullptr, "usehint", nullptr, cb);
    // One "rate_view" is logged in every row, even where the prompt does not start, so this event
    // counts calls and not prompts shown.
    EXPECT_EQ(r.tracked("rate_view").size(), views + 1);
    EXPECT_EQ(called, c.callback_at_once ? 1 : 0);
    r.h.advance_ms(500);
    // Checks for exactly one call in total: a callback that ran at once must not run again when
    // the timers fire.
    EXPECT_EQ(called, (c.callback_at_once || c.callback_later) ? 1 : 0);
    EXPECT_EQ(tiltmoss::mgr_level::clicked(), c.clicked_after);
    // Holds for the due Amazon row as well, because without "ar_style" that store has no box to
    // show.
    EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
    EXPECT_TRUE(pm::popupNames().empty());
  }
}

// The whole path from a real hint use: click_tools sets the hint flag itself, the trigger fires
// after its delay, and opening the stars clears the flag. An Amazon reward record is used because
// that is the kind due at "usehint".
TEST(RatingPrompt, AHintUseOpensTheOwnPagesWhenTheAfterUseTriggerIsOn) {
  RateRun r("amazon");
  r.params({{"ar_after_use", 1}, {"ar_disable_varname", "rated_bonus"}, {"ar_style", 1}});
  r.list(json::array({rate_record(reward_fields(3))}));
  const size_t views = r.tracked("rate_view").size();
  tiltmoss::mgr_levelhelper::click_tools(nullptr, "hint", false, nullptr);
  EXPECT_TRUE(tiltmoss::mgr_level::clicked());
  EXPECT_EQ(r.tracked("rate_view").size(), views + 1);
  r.h.advance_ms(150);
  EXPECT_TRUE(pm::popupNames().empty());  // 200 ms after the use
  // Brings the total to 750 ms, past the 200 ms delay and the time the popup needs to come in.
  r.h.advance_ms(600);
  EXPECT_EQ(r.top(), kStars);
  EXPECT_FALSE(tiltmoss::mgr_level::clicked());
}

TEST(RatingPrompt, TheLevelEndAdvertHandsThePromptNoCancelNoads) {
  // An Amazon reward record at "usehint" with a hint used: the prompt is due and shown.
  RateRun r("amazon");
  r.params({{"ar_levelend_use", 1}, {"ar_disable_varname", "rated_bonus"}});
  r.list(json::array({rate_record(reward_fields(3))}));
  // Set by hand before each of the two calls, because a prompt that starts clears the flag and the
  // second call would then do nothing.
  tiltmoss::mgr_level::set_clicked(true);
  tiltmoss::mod_ads::show_rate_levelend_use(nullptr, "usehint", {{"cancel_noads", true}}, [] {});
  r.h.advance_ms(500);
  // Seeing true here first matters: the false expected further down must come from the second call
  // and cannot be a value left at its default.
  EXPECT_TRUE(rate::params().cancel_noads);  // the popups' own call keeps its flag
  tiltmoss::mgr_level::set_clicked(true);
  tiltmoss::mod_ads::show_levelend_ad(nullptr);
  r.h.advance_ms(500);
  EXPECT_FALSE(rate::params().cancel_noads);
  // The level-end promotion still passes a callback of its own, so only the no-ads flag is left
  // out.
  EXPECT_TRUE(rate::params().call_back_func);
}

TEST(RatingPrompt, TheRateButtonDropsASecondPressFor300MsMoreThanItsDelay) {
  struct Case {
    double delay;
    double second_at;  // ms after the first press, inside 300 + delay
  };
  // With a delay of 200 the guard lasts 500 ms and the second press comes at 400. With 600 it
  // lasts 900 ms and the press comes at 800. Both fall after the delayed opening but inside the
  // guard.
  for (const Case& c : {Case{200, 400}, Case{600, 800}}) {
    SCOPED_TRACE(c.delay);
    RateRun r;
    r.params({{"ar_levelend_button", 2}});
    r.list(json::array({rate_record()}));
    engine::widget::ButtonOptions o;
    o.textOnly = true;
    o.width = 200;
    o.height = 80;
    auto button = engine::widget::Button::create(o);
    button->set_x(320);
    button->set_y(600);
    engine::display::getCurrentStage().root()->insert(button);
    // set_rate_button makes the button ready for the level end. The check that follows makes sure
    // it is visible before taps are aimed at its centre.
    tiltmoss::mod_ads::set_rate_button(button, nullptr, {{"process_delay_timer", c.delay}});
    ASSERT_TRUE(button->isVisible());
    r.h.advance_ms(1000);  // clear of any earlier press
    auto press = [&] {
      button->set_isVisible(true);  // a used button hides itself
      harness::tap_at(r.h.rt(), 320, 600);
    };
    const double t0 = r.h.now_ms();
    press();
    // Subtracts the time already gone since t0, so the second press lands at second_at even if the
    // first tap itself moved the clock.
    r.h.advance_ms(c.second_at - (r.h.now_ms() - t0));
    press();  // dropped
    // Long enough for a second opening to show if the press had been taken: with a delay of 200 it
    // would come at 600, and the count is read at about 650.
    r.h.advance_ms(c.delay + 50);
    EXPECT_EQ(r.opened().size(), 1u);
    ASSERT_GT(r.h.now_ms() - t0, 300 + c.delay);
    press();  // past the guard
    r.h.advance_ms(c.delay + 50);
    EXPECT_EQ(r.opened().size(), 2u);
  }
}

// ------------------------------------------------------------------ the rating pages

struct OwnPages : RateRun {
  // A plain record with style 1, so the chain at "map" is due and opens the stars page in place of
  // the message box.
  explicit OwnPages(const std::string& profile = "android") : RateRun(profile) {
    params({{"ar_style", 1}});
    list(json::array({rate_record()}));
  }
  // The 600 ms let the popup come in and run out the 500 ms press guard, so the first tap after
  // open() is accepted.
  void open() {
    chain("map");
    h.advance_ms(600);
  }
};

TEST(RatingPages, AStarFillsUpToItselfAndLeadsToMailBelowFiveOrToTheStoreAtFive) {
  // A new run for each score, because a score below five declines for good and would stop the next
  // prompt.
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    OwnPages r;
    r.open();
    ASSERT_EQ(r.top(), kStars);
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(r.node_shown("btn_rated" + std::to_string(i)));
    // Only 100 ms pass here, so the stars page is still open for the checks on its marks and for
    // the second tap.
    r.tap("btn_unrate" + std::to_string(n), 100);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(r.node_shown("btn_rated" + std::to_string(i)), i <= n) << i;
      EXPECT_EQ(r.node_shown("btn_unrate" + std::to_string(i)), i > n) << i;
    }
    // A second star within the press guard changes nothing.
    if (n < 5) {
      // For a first tap on star 2 this asks for star 5 inside the guard; stars 3 to 5 must stay
      // empty. With n at 5 there is no higher star left to try.
      ASSERT_TRUE(harness::tap_node(r.h, "btn_unrate5"));
      r.h.frames(1);
      EXPECT_FALSE(r.node_shown("btn_rated5"));
    }
    EXPECT_EQ(r.top(), kStars);  // 300 ms after the tap
    r.h.advance_ms(700);
    // The whole list is compared, so the stars page must have gone and not merely be covered by
    // the next page.
    EXPECT_EQ(pm::popupNames(), std::vector<std::string>{n == 5 ? kToStore : kSendMail});
    // A score of four or less stores the refusal at once, before the mail page is used. Five
    // leaves the key null, since the player may still rate.
    EXPECT_EQ(r.sys("noshow_msgbox_rate"), n == 5 ? json() : json(1));
    EXPECT_TRUE(r.sys("rated").is_null());
  }
}

TEST(RatingPages, ClosingTheStarsOrTheMailPageByButtonOrBackDeclinesForGood) {
  // Two starting pages times two ways out. Each case ends with no popup, the refusal stored and no
  // address opened.
  struct Case {
    const char* what;
    bool to_mail;
    bool by_back;
  };
  for (const Case& c : {Case{"stars, close", false, false}, Case{"stars, back", false, true},
                        Case{"mail, close", true, false}, Case{"mail, back", true, true}}) {
    SCOPED_TRACE(c.what);
    OwnPages r;
    r.open();
    if (c.to_mail) {
      // Waits a full second because the page change after a star takes its own time before the new
      // popup's guard begins.
      r.tap("btn_unrate2", 1000);
      ASSERT_EQ(r.top(), kSendMail);
      r.set_sys("noshow_msgbox_rate", nullptr);  // to see the close answer on its own
    }
    if (c.by_back)
      r.h.back_key();
    else
      r.tap("btn_close", 0);
    r.h.advance_ms(600);
    EXPECT_TRUE(pm::popupNames().empty());
    EXPECT_EQ(r.sys("noshow_msgbox_rate"), 1);
    EXPECT_TRUE(r.opened().empty());
    // Confirms that the stored refusal really stops a later prompt, beyond the key merely being
    // present.
    EXPECT_FALSE(rate::prepare_rate(std::string("map")));
  }
}

// The score of four is given first because the mail page is reached only through a score below
// five.
TEST(RatingPages, TheMailButtonOpensTheSupportPageAtOnceOnAppleElseAfter200ms) {
  for (const char* profile : {"ios", "android"}) {
    SCOPED_TRACE(profile);
    OwnPages r(profile);
    r.open();
    r.tap("btn_unrate4", 1000);
    ASSERT_EQ(r.top(), kSendMail);
    ASSERT_TRUE(harness::tap_node(r.h, "btn_sendmail"));
    r.h.frames(1);
    const bool apple = std::string(profile) == "ios";
    // After a single frame the web page must exist on Apple and must not exist elsewhere. On the
    // other profile it appears within the 300 ms that follow.
    EXPECT_EQ(pm::getScene(tiltmoss::scene_webview::kName) != nullptr, apple);
    r.h.advance_ms(300);
    EXPECT_TRUE(pm::getScene(tiltmoss::scene_webview::kName));
    r.h.advance_ms(600);
    EXPECT_FALSE(pm::getScene(kSendMail));
    EXPECT_EQ(r.sys("noshow_msgbox_rate"), 1);  // from the score
  }
}

TEST(RatingPages, TheStoreButtonRatesAndClosingTheStorePageBringsItBackFirst) {
  OwnPages r;
  r.open();
  r.tap("btn_unrate5", 1000);
  ASSERT_EQ(r.top(), kToStore);
  r.h.back_key();  // as its close button
  r.h.advance_ms(600);
  EXPECT_TRUE(pm::popupNames().empty());
  // Leaving the store page unrated stores a shortcut and no refusal, so the prompt stays due and
  // skips the stars next time.
  EXPECT_EQ(r.sys("showratepage"), 1);
  EXPECT_TRUE(r.sys("noshow_msgbox_rate").is_null());

  r.open();  // the next prompt opens the store page directly
  ASSERT_EQ(pm::popupNames(), std::vector<std::string>{kToStore});
  r.tap("btn_tostore", 100);
  EXPECT_TRUE(r.opened().empty());  // 200 ms after the tap
  r.h.advance_ms(600);
  ASSERT_EQ(r.opened().size(), 1u);
  EXPECT_NE(r.opened()[0].find("/l/"), std::string::npos);
  EXPECT_NE(r.opened()[0].find("ad=7"), std::string::npos);
  // The address carries the record's method as well as its adid, so the visit can be told apart
  // from other promotions.
  EXPECT_NE(r.opened()[0].find("am=rate"), std::string::npos);
  EXPECT_EQ(r.sys("rated"), 1);
  // Rating uses up the shortcut: it is cleared in the same step that sets "rated".
  EXPECT_TRUE(r.sys("showratepage").is_null());
  EXPECT_TRUE(pm::popupNames().empty());
  EXPECT_FALSE(rate::prepare_rate(std::string("map")));
}

TEST(RatingPages, TheStoreButtonWithoutARecordOpensNothingButStillClearsTheShortcut) {
  OwnPages r;
  // Replaces the list set by OwnPages. Without a record the chain is not due, which is why the
  // prompt is opened by a direct call below.
  r.list(json::array());
  r.set_sys("showratepage", 1);
  tiltmoss::mod_ads::ad_rate_show(nullptr, "map");
  r.h.advance_ms(600);
  ASSERT_EQ(r.top(), kToStore);
  r.tap("btn_tostore", 800);
  EXPECT_TRUE(r.opened().empty());
  // Nothing was opened, so the player does not count as having rated, although the page closes and
  // the shortcut goes.
  EXPECT_TRUE(r.sys("rated").is_null());
  EXPECT_TRUE(r.sys("showratepage").is_null());
  EXPECT_TRUE(pm::popupNames().empty());
}

// ------------------------------------------------------------------ the questionnaire

struct Questionnaire : OwnPages {
  // The reward value is taken as json so that a test can pass a number, a numeric string or plain
  // text. The constructor sets all parameters again because params() starts from its defaults.
  explicit Questionnaire(json reward_value = 3, const std::string& profile = "android") : OwnPages(profile) {
    params({{"ar_style", 1},
            {"ar_rateA", 1},
            {"ar_rateA_reward_value", reward_value},
            {"ar_rateA_reward_name", "coin"},
            {"ar_rateA_reward_name_pl", "coins"},
            {"ar_rateA_reward_var", "coins"}});
  }
  // Through pages 1 to 4 with the given choices, onto page 5.
  void answer(int colour, int brick, int font) {
    // Each tap waits the default 600 ms, longer than the 300 ms page change and the 500 ms press
    // guard, so the next page is open and accepts taps. The checks in between stop at the first
    // page that fails to follow.
    open();
    ASSERT_EQ(top(), page(1));
    tap("btn_start");
    ASSERT_EQ(top(), page(2));
    tap("btn_color" + std::to_string(colour));
    ASSERT_EQ(top(), page(3));
    tap("btn_brick" + std::to_string(brick));
    ASSERT_EQ(top(), page(4));
    tap("btn_font" + std::to_string(font));
    ASSERT_EQ(top(), page(5));
  }
  // A counter that was never set reads as 0, so tests can compare before and after without
  // preparing it.
  double coins() { return tiltmoss::mod_bag::bag_get_var("coins").value_or(0); }
};

TEST(RateQuestionnaire, ThreeAnswersReachTheRewardAndItsRateButton) {
  Questionnaire r;
  // Taken before the prompt, so the reward is checked as a difference and does not depend on the
  // coins a fresh run starts with.
  const double before = r.coins();
  r.open();
  ASSERT_EQ(r.top(), page(1));
  EXPECT_EQ(r.text("lbl_desc"), "Answer three quick questions and get 3 coins!");
  EXPECT_EQ(r.tracked("qu_begin").size(), 1u);
  r.tap("btn_start");
  ASSERT_EQ(pm::popupNames(), std::vector<std::string>{page(2)});
  EXPECT_FALSE(r.node_shown("spr_color2_checked"));
  EXPECT_FALSE(r.node_shown("spr_color2_shadow"));
  // The second colour: its marks at once, the next page 300 ms later; a second tap is ignored.
  ASSERT_TRUE(harness::tap_node(r.h, "btn_color2"));
  r.h.frames(1);
  EXPECT_TRUE(r.node_shown("spr_color2_checked"));
  EXPECT_TRUE(r.node_shown("spr_color2_shadow"));
  EXPECT_FALSE(r.node_shown("spr_color1_checked"));
  // Falls inside the press guard of the first tap. The first colour must stay unmarked, and the
  // answers logged later must hold no entry for it.
  ASSERT_TRUE(harness::tap_node(r.h, "btn_color1"));
  r.h.frames(1);
  EXPECT_FALSE(r.node_shown("spr_color1_checked"));
  EXPECT_EQ(r.top(), page(2));
  r.h.advance_ms(600);
  ASSERT_EQ(r.top(), page(3));
  r.tap("btn_brick1");
  ASSERT_EQ(r.top(), page(4));
  EXPECT_FALSE(r.node_shown("gift_icon"));
  // The gift appears with the last answer, one frame after the tap, while page 4 is still open.
  ASSERT_TRUE(harness::tap_node(r.h, "btn_font3"));
  r.h.frames(1);
  EXPECT_TRUE(r.node_shown("gift_icon"));
  r.h.advance_ms(600);
  ASSERT_EQ(r.top(), page(5));

  std::vector<json> answers;
  // Each pair is the question's number and the choice made: colour 2, brick 1 and font 3 give {1,
  // 2}, {2, 1} and {3, 3}.
  for (const auto& e : r.tracked("qu_item")) answers.push_back({e["v2"], e["v3"]});
  EXPECT_EQ(answers, (std::vector<json>{{1, 2}, {2, 1}, {3, 3}}));
  // Page 5 on its own: completed, named and queued before the player acts.
  EXPECT_EQ(r.sys("rateA_completed"), 1);
  auto done = r.tracked("qu_complete");
  ASSERT_EQ(done.size(), 1u);
  // This first record, logged on reaching page 5, has no "v2". The second one, logged on leaving
  // by a button, has it, which tells the two apart.
  EXPECT_TRUE(engine::is_absent(engine::field(done[0], "v2")));
  EXPECT_EQ(r.text("lbl_reward"), "You received 3 coins!");
  EXPECT_FALSE(r.text("lbl_desc2").empty());
  ASSERT_EQ(r.box_title(), "Reward");
  r.alerts().press(1);
  EXPECT_DOUBLE_EQ(r.coins(), before + 3);
  // Searches the whole event list because other framework events may stand before or after the one
  // for the finished questionnaire.
  bool told = false;
  for (const auto& e : r.events)
    if (engine::field(e, "type") == "task_done" && engine::field(e, "action_type_name") == "rateA")
      told = true;
  EXPECT_TRUE(told);

  r.tap("btn_rate", 100);
  EXPECT_TRUE(r.opened().empty());  // 200 ms after the tap
  r.h.advance_ms(600);
  ASSERT_EQ(r.opened().size(), 1u);
  EXPECT_NE(r.opened()[0].find("/l/"), std::string::npos);
  EXPECT_NE(r.opened()[0].find("ad=7"), std::string::npos);
  EXPECT_EQ(r.sys("rated"), 1);
  EXPECT_TRUE(pm::popupNames().empty());
  done = r.tracked("qu_complete");
  ASSERT_EQ(done.size(), 2u);
  // In the record for leaving, "v2" is 1 for a finished questionnaire, "v3" names the button
  // pressed and "v4" holds the number of answers given.
  EXPECT_EQ(done[1]["v2"], 1);
  EXPECT_EQ(done[1]["v3"], "btn_rate");
  EXPECT_EQ(done[1]["v4"], 3);
}

TEST(RateQuestionnaire, OnceReachedTheNextPromptOpensTheStars) {
  Questionnaire r;
  // The choices themselves do not matter here; reaching page 5 is enough to mark the questionnaire
  // as completed.
  r.answer(1, 2, 1);
  r.tap("btn_close");
  EXPECT_TRUE(pm::popupNames().empty());
  auto done = r.tracked("qu_complete");
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[1]["v3"], "btn_close");
  EXPECT_EQ(done[1]["v4"], 3);
  r.h.advance_ms(1500);
  // The plain record is still due, because closing page 5 neither rates nor declines. Only the
  // form of the prompt has changed.
  r.open();
  EXPECT_EQ(pm::popupNames().back(), kStars);
}

TEST(RateQuestionnaire, TheRewardNameFollowsTheValueAndAValueThatIsNoNumberGrantsNothing) {
  // A value of 1 takes the singular name, 3 the plural, and "3" as a string counts as a number.
  // For "lots" the promise is left out and granted is empty, which marks the row as one without a
  // reward.
  struct Case {
    json value;
    const char* promise;
    const char* granted;
  };
  for (const Case& c : {Case{1, "Answer three quick questions and get 1 coin!", "You received 1 coin!"},
                        Case{"3", "Answer three quick questions and get 3 coins!", "You received 3 coins!"},
                        Case{"lots", "Answer three quick questions about the look of the game.", ""}}) {
    SCOPED_TRACE(c.value.dump());
    Questionnaire r(c.value, "ios");  // the error log lies in the documents folder
    const double before = r.coins();
    r.open();
    EXPECT_EQ(r.text("lbl_desc"), c.promise);
    r.h.advance_ms(600);
    r.tap("btn_start");
    r.tap("btn_color1");
    r.tap("btn_brick1");
    r.tap("btn_font1");
    ASSERT_EQ(r.top(), page(5));
    EXPECT_EQ(r.sys("rateA_completed"), 1);
    // Splits the checks: a row with a granted text expects the label, the box and the coins, the
    // other expects none of them and a log entry.
    const bool number = std::string(c.granted) != "";
    EXPECT_EQ(r.node_shown("lbl_reward"), number);
    if (number) {
      EXPECT_EQ(r.text("lbl_reward"), c.granted);
      ASSERT_EQ(r.box_title(), "Reward");
      r.alerts().press(1);
      // Converts the value as json, so the string "3" adds 3 coins just as the number would.
      EXPECT_DOUBLE_EQ(r.coins(), before + engine::to_number(c.value).value());
    } else {
      EXPECT_EQ(r.box_title(), "");
      EXPECT_TRUE(tiltmoss::mod_action::get_actions().empty());
      EXPECT_DOUBLE_EQ(r.coins(), before);
      const std::string log = r.h.read_document("error.log").value_or("");
      // The log must name both the parameter and the bad value, so that whoever set it can find
      // the mistake.
      EXPECT_NE(log.find("ar_rateA_reward_value"), std::string::npos) << log;
      EXPECT_NE(log.find("lots"), std::string::npos) << log;
    }
  }
}

TEST(RateQuestionnaire, LeavingBeforeTheEndKeepsItPendingAndOnlyTheCloseButtonReports) {
  for (const bool by_back : {false, true}) {
    SCOPED_TRACE(by_back ? "back key" : "close button");
    Questionnaire r;
    r.open();
    r.tap("btn_start");
    r.tap("btn_color1");
    ASSERT_EQ(r.top(), page(3));
    // Counted before leaving, since the back key is expected to add no record and the close button
    // exactly one.
    const size_t before = r.tracked("qu_complete").size();
    if (by_back)
      r.h.back_key();
    else
      r.tap("btn_close", 0);
    r.h.advance_ms(600);
    EXPECT_TRUE(pm::popupNames().empty());
    auto done = r.tracked("qu_complete");
    if (by_back) {
      EXPECT_EQ(done.size(), before);
    } else {
      ASSERT_EQ(done.size(), before + 1);
      // Here "v2" is 0 for leaving early and "v4" is 1, as only the colour question was answered
      // before page 3.
      EXPECT_EQ(done.back()["v2"], 0);
      EXPECT_EQ(done.back()["v3"], "btn_close");
      EXPECT_EQ(done.back()["v4"], 1);
    }
    EXPECT_TRUE(r.sys("rateA_completed").is_null());
    r.h.advance_ms(1000);
    // Leaving did not mark the questionnaire as completed, so it starts again at page 1 and does
    // not resume at page 3.
    r.open();
    EXPECT_EQ(r.top(), page(1));
  }
}

// ------------------------------------------------------------------ the simulator's fixture

TEST(RatingFixture, TheShippedFixtureAsksAtTheMapWithTheQuestionnaireFirst) {
  RateRun r("simulator");
  // The fixture's parameters are laid over the stored ones key by key.
  tiltmoss::mod_data::set_all("appparams", json::object());
  // Loaded after the stored parameters are emptied. Otherwise the defaults from params() could
  // supply a rule that the fixture itself lacks.
  auto loaded = tiltmoss::ad_fixture::load(harness::source_dir() + "/dev/ad_fixture");
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_FALSE(rate::rate_record().is_null());
  r.chain("levelend");  // the full-screen promotion's place, not the rating's
  r.h.advance_ms(600);
  EXPECT_TRUE(pm::popupNames().empty());
  // The same run and the same record as the silent call before it, so the difference comes from
  // the position alone.
  r.chain("map");
  r.h.advance_ms(600);
  EXPECT_EQ(r.top(), page(1));
  EXPECT_EQ(r.text("lbl_desc"), "Answer three quick questions and get 3 hints!");
}

// ------------------------------------------------------------------ screenshots

TEST(RatingPagesScreens, EveryPageLooksFinished) {
  struct Shot {
    const char* file;
    std::vector<std::string> taps;  // from the first page, each followed by a second
    bool questionnaire;
  };
  const std::vector<Shot> shots = {
      {"rate_stars.png", {}, false},
      {"rate_sendmail.png", {"btn_unrate3"}, false},
      {"rate_tostore.png", {"btn_unrate5"}, false},
      {"rate_a_page1.png", {}, true},
      {"rate_a_page2.png", {"btn_start"}, true},
      {"rate_a_page3.png", {"btn_start", "btn_color2"}, true},
      {"rate_a_page4.png", {"btn_start", "btn_color2", "btn_brick1"}, true},
      {"rate_a_page5.png", {"btn_start", "btn_color2", "btn_brick1", "btn_font2"}, true},
  };
  // Keeps the picture under the given name and checks two points, enough to notice a missing card
  // or backdrop. A failed ASSERT ends only this lambda, and the remaining pages are still taken.
  auto check = [](engine::Runtime& rt, const char* file) {
    auto shot = harness::keep_screenshot(rt, file);
    ASSERT_TRUE(shot);
    // The card's face at the centre of the screen, over a dimmed backdrop at the corners.
    const harness::Rgb corner = harness::pixel_at(*shot, 10, 10, 640, 1136);
    // The three channels together must stay below 270, an average of 90 each: a corner of 80, 80,
    // 80 sums to 240 and passes.
    EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 90);
    EXPECT_TRUE(harness::near_colour(harness::pixel_at(*shot, 100, 568, 640, 1136), {0xFF, 0xF8, 0xEC}, 12));
  };
  for (const auto& s : shots) {
    SCOPED_TRACE(s.file);
    // Both kinds are held as OwnPages. Which page open() leads to is decided by the parameters the
    // constructor stored, so no virtual call is needed.
    std::unique_ptr<OwnPages> r =
        s.questionnaire ? std::make_unique<Questionnaire>() : std::make_unique<OwnPages>();
    r->open();
    for (const auto& id : s.taps) r->tap(id, 1000);
    if (r->alerts().top()) r->alerts().press(1);  // the reward box of page 5
    // Lets closing and opening movements end, so the picture shows the page at rest.
    r->h.advance_ms(500);
    check(r->h.rt(), s.file);
  }
  // Three stars chosen, before the mail page comes in; a colour chosen, before page 3.
  OwnPages r;
  r.open();
  // Taken 100 ms after the tap, ahead of the page change at 300 ms, while the stars page still
  // shows the three filled stars.
  r.tap("btn_unrate3", 100);
  check(r.h.rt(), "rate_stars_three.png");
  Questionnaire q;
  q.open();
  q.tap("btn_start", 1000);
  q.tap("btn_color2", 100);
  check(q.h.rt(), "rate_a_page2_chosen.png");
}

}  // namespace
