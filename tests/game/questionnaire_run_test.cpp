// The rewarded questionnaire in a whole run of the game: opened by the promotion chain as the
// stage map opens, answered by taps, its reward box on screen and granted, and the message
// queue free for the boxes that come after it. In the simulator a level clear leaves test
// alerts of the game network open; the reward box waits behind them until they are answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alert.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_bag.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/online/mgr_gamenetworks.h"
#include "tiltmoss/online/mod_action.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_lang.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using engine::json;
namespace pm = tiltmoss::mgr_popup;

std::string page(int k) {
  return "tiltmoss.scene_rateA_page" + std::to_string(k);
}

json rate_record() {
  return {{"adid", 7},
          {"aid", "901"},
          {"ad_method", "rate"},
          {"priority", 1},
          {"loc", "*"},
          {"begin_date", "0000-00-00 00:00:00"},
          {"end_date", "0000-00-00 00:00:00"},
          {"msg", {{"type", "msgbox"}, {"name", "rate"}, {"title", "Rate"}, {"content", "Rate us"}}}};
}

struct QuestionnaireRun {
  QuestionnaireRun(const char* app, const char* profile) : h(options(app, profile)) {
    h.frames(3);
    tiltmoss::set_app_value("_tour_finish", 1);
    json p = tiltmoss::mod_data::get_all("appparams");
    const json questionnaire = {{"ar_default", 1},
                                {"ar_interval", 0},
                                {"ar_until", 0},
                                {"ar_style", 1},
                                {"ar_rateA", 1},
                                {"ar_rateA_reward_value", 2},
                                {"ar_rateA_reward_name", "hint"},
                                {"ar_rateA_reward_name_pl", "hints"},
                                {"ar_rateA_reward_var", "hint"}};
    for (auto& [k, v] : questionnaire.items()) p[k] = v;
    tiltmoss::mod_data::set_all("appparams", p);
    tiltmoss::mod_ads::set_ads_data({{"rate", json::array({rate_record()})}});
  }
  static harness::Options options(const char* app, const char* profile) {
    harness::Options o;
    o.app = app;
    o.profile = profile;
    o.start_game = true;
    return o;
  }
  std::string top() {
    auto names = pm::popupNames();
    return names.empty() ? "" : names.back();
  }
  void tap(const std::string& id) {
    ASSERT_TRUE(harness::tap_node(h, id)) << id << " on " << top();
    h.advance_ms(900);
  }
  std::string box_title() {
    const auto* a = h.rt().service<engine::Alerts>().top();
    return a ? a->title : "";
  }
  // Lets up to ms pass until an alert is open; its title, or "".
  std::string wait_for_box(double ms) {
    for (double t = 0; t < ms && box_title().empty(); t += 100) h.advance_ms(100);
    return box_title();
  }

  harness::Harness h;
};

TEST(QuestionnaireRun, TheLastPagesRewardBoxOpensAndTheQueueGoesOnAfterIt) {
  struct Case {
    const char* app;
    const char* profile;
    bool score_alert_open;  // the simulator's test alert of a level clear, not yet answered
  };
  for (const Case& c : {Case{"stonebloom", "android", false}, Case{"shellcove", "simulator", true}}) {
    SCOPED_TRACE(c.app);
    QuestionnaireRun r(c.app, c.profile);
    const double hints = tiltmoss::mod_bag::bag_get_var("hint").value_or(0);
    // Level 1 cleared: the menu's Start opens the stage map, whose entry runs the chain.
    tiltmoss::mgr_level::set_level_clear(1, 1);
    r.h.advance_ms(1500);
    ASSERT_EQ(harness::current_scene_name(r.h), "scn_mainmenu");
    ASSERT_TRUE(harness::tap_node(r.h, "btnStart"));
    r.h.advance_ms(3000);
    ASSERT_EQ(harness::current_scene_name(r.h), "map.scn_map");
    ASSERT_EQ(r.top(), page(1));
    if (c.score_alert_open) tiltmoss::mgr_gamenetworks::setScore(10);
    r.tap("btn_start");
    ASSERT_EQ(r.top(), page(2));
    r.tap("btn_color1");
    ASSERT_EQ(r.top(), page(3));
    r.tap("btn_brick2");
    ASSERT_EQ(r.top(), page(4));
    r.tap("btn_font3");
    ASSERT_EQ(r.top(), page(5));
    const std::string reward_title = tiltmoss::mgr_lang::getString("reward_action_title");
    if (c.score_alert_open) {
      // Alerts open one at a time: the reward box waits behind the alert on screen, however long.
      r.h.advance_ms(10000);
      EXPECT_EQ(r.box_title(), "10 Record!");
      for (int i = 0; i < 5 && r.box_title().find("Record!") != std::string::npos; ++i) {
        r.h.rt().service<engine::Alerts>().press(1);
        r.h.advance_ms(300);
      }
    }
    // Once nothing is in front of it, the box opens within a second.
    ASSERT_EQ(r.wait_for_box(1000), reward_title);
    r.h.rt().service<engine::Alerts>().press(1);
    r.h.advance_ms(300);
    EXPECT_DOUBLE_EQ(tiltmoss::mod_bag::bag_get_var("hint").value_or(0), hints + 2);
    r.tap("btn_close");
    EXPECT_TRUE(pm::popupNames().empty());
    // The next box of the run shows too.
    tiltmoss::mod_action::run_action(
        {{"type", "msgbox"}, {"name", "later"}, {"title", "Later box"}, {"button1_title", "OK"}}, false);
    EXPECT_EQ(r.wait_for_box(3000), "Later box");
  }
}

}  // namespace
