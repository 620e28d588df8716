// The hint popup over the real game scene: its entry and exit per game type, closing once by
// the close button, the back key or a granted task, when the free button shows, where its
// buttons ask the task wall, and a screenshot.
#include "screens/pop_game_buyhint.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/display.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ads/mod_ad_task.h"
#include "tiltmoss/ads/mod_ads.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using game::screens::PopGameBuyhint;

class BuyHint {
 public:
  explicit BuyHint(const std::string& app) : h(options(app)) {
    scene = harness::open_game_scene(h);
    if (app == "rainglass") {
      tiltmoss::set_app_value("_tour_finish", 1);
      tiltmoss::mgr_level::set_current_levelid(2);
      game::roundwork::load_level();
    }
    h.advance_ms(2100);
  }
  static harness::Options options(const std::string& app) {
    harness::Options o;
    o.app = app;
    o.profile = "android";
    o.start_game = true;
    return o;
  }
  // Opened as the hint button would when no hint is left: the game is paused first.
  std::shared_ptr<PopGameBuyhint> open() {
    game::roundwork::dispatch_event_to_all_scene_and_popup({{"phase", "pause"}, {"paused", true}});
    tiltmoss::mgr_popup::show(PopGameBuyhint::kName, game::info_game::get_scene_change_options(
                                                         PopGameBuyhint::kName, {{"level", 2}}));
    h.advance_ms(700);
    return popup();
  }
  std::shared_ptr<PopGameBuyhint> popup() {
    return std::dynamic_pointer_cast<PopGameBuyhint>(tiltmoss::mgr_popup::getScene(PopGameBuyhint::kName));
  }
  harness::Harness h;
  std::shared_ptr<game::ScnGame> scene;
};

TEST(BuyHint, CloseReturnsToThePlayableGameOncePerType) {
  for (const char* app : {"stonebloom", "rainglass"}) {
    SCOPED_TRACE(app);
    const bool slides = std::string(app) == "rainglass";
    BuyHint t(app);
    auto p = t.open();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->b_click_disable);
    // Rainglass: the game scene has slid away to the left and is hidden behind the popup.
    EXPECT_EQ(t.scene->view()->isVisible(), !slides);
    EXPECT_FALSE(p->node("btn_free")->isVisible());
    if (!slides) harness::keep_screenshot(t.h.rt(), "pop_game_buyhint.png");

    harness::tap_object(t.h.rt(), *p->node("btn_close"));
    EXPECT_TRUE(p->b_click_disable);
    EXPECT_EQ(p->b_sliding, slides);
    // Asked again while leaving: nothing more starts.
    t.h.back_key();
    p->close_popup();
    t.h.advance_ms(700);
    EXPECT_FALSE(t.popup());
    EXPECT_TRUE(t.scene->view()->isVisible());
    EXPECT_DOUBLE_EQ(t.scene->view()->x(), 0);
    EXPECT_FALSE(t.scene->masked());
    EXPECT_EQ(tiltmoss::mgr_popup::popupCount(), 0);
  }
}

TEST(BuyHint, BackKeyClosesAndAGrantedTaskClosesWithoutTheWall) {
  BuyHint t("stonebloom");
  ASSERT_TRUE(t.open());
  EXPECT_TRUE(t.h.back_key());
  t.h.advance_ms(400);
  EXPECT_FALSE(t.popup());
  EXPECT_FALSE(t.scene->masked());

  auto p = t.open();
  ASSERT_TRUE(p);
  tiltmoss::mgr_popup::dispatchEventtoAllPopup(
      {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "task_done"}});
  tiltmoss::mgr_popup::dispatchEventtoAllPopup(
      {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "task_done"}});
  t.h.advance_ms(400);
  EXPECT_FALSE(t.popup());
  EXPECT_FALSE(t.scene->masked());
}

TEST(BuyHint, TheBackKeyWaitsWhileTheSlideRuns) {
  BuyHint t("rainglass");
  auto p = t.open();
  ASSERT_TRUE(p);
  p->b_click_disable = false;  // even with input on, a running slide holds the key
  p->close_popup();
  p->b_click_disable = false;
  t.h.back_key();
  EXPECT_EQ(tiltmoss::mod_ad_task::ad_tag(), "") << "an ignored key asks no task wall";
  t.h.advance_ms(700);
  EXPECT_FALSE(t.popup());
  EXPECT_DOUBLE_EQ(t.scene->view()->x(), 0);
}

// App parameters laid over the shipped ones.
void set_params(const engine::json& extra) {
  engine::json all = tiltmoss::mod_data::get_all("appparams");
  if (!all.is_object()) all = engine::json::object();
  for (const auto& [k, v] : extra.items()) all[k] = v;
  tiltmoss::mod_data::set_all("appparams", all);
}

// One offer of the task wall: connecting to the social network.
engine::json connect_task() {
  return {{"adid", 7},     {"aid", "507"},       {"ad_method", "tfc"},     {"priority", 1},
          {"loc", "*"},    {"appname", "App 7"}, {"img", "icon7.png"},     {"width", 100},
          {"height", 100}, {"reward_count", 3},  {"reward_name", "hints"}, {"reward_var", "hint"}};
}

TEST(BuyHint, TheFreeButtonShowsWhenBothParametersAreOnAndTheWallHasATaskToOffer) {
  struct Case {
    const char* what;
    engine::json params;
    bool task, connected, shown;
  };
  const engine::json on = {{"at_free_button", 1}, {"at_buyfree", 2}};
  const Case cases[] = {
      {"both on, a task offered", on, true, false, true},
      {"no free-button parameter", {{"at_buyfree", 2}}, true, false, false},
      {"free button 0", {{"at_free_button", 0}, {"at_buyfree", 2}}, true, false, false},
      {"buyfree 0", {{"at_free_button", 1}, {"at_buyfree", 0}}, true, false, false},
      {"no task list", on, false, false, false},
      {"the only task is done: the filtered list is empty", on, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuyHint t("stonebloom");
    set_params(c.params);
    if (c.task) tiltmoss::mod_ads::set_ads_data({{"task", engine::json::array({connect_task()})}});
    if (c.connected) tiltmoss::mod_data::set("sys", "facebook_connected", 1);
    auto p = t.open();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->node("btn_free")->isVisible(), c.shown);
  }
}

// Free asks the wall for "btn_free" at "buyfree"; close and the back key close first and then
// ask for "btn_close" at "buyclose"; a granted task closes without asking.
TEST(BuyHint, EachWayOutAsksTheTaskWallAtItsPosition) {
  enum class Way { Free, Close, Back, Granted };
  struct Case {
    Way way;
    const char* position;  // "" when the wall is not asked
    bool popup_stays;
  };
  for (const Case& c : {Case{Way::Free, "buyfree", true}, Case{Way::Close, "buyclose", false},
                        Case{Way::Back, "buyclose", false}, Case{Way::Granted, "", false}}) {
    SCOPED_TRACE(static_cast<int>(c.way));
    BuyHint t("stonebloom");
    set_params({{"at_free_button", 1}, {"at_buyfree", 2}, {"at_buyclose", 2}});
    tiltmoss::mod_ads::set_ads_data({{"task", engine::json::array({connect_task()})}});
    auto p = t.open();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->node("btn_free")->isVisible());
    switch (c.way) {
      case Way::Free:
        harness::tap_object(t.h.rt(), *p->node("btn_free"));
        break;
      case Way::Close:
        harness::tap_object(t.h.rt(), *p->node("btn_close"));
        break;
      case Way::Back:
        t.h.back_key();
        break;
      case Way::Granted:
        tiltmoss::mgr_popup::dispatchEventtoAllPopup(
            {{"name", "tiltmossEvent"}, {"phase", "tad"}, {"type", "task_done"}});
        break;
    }
    if (!c.popup_stays) {
      EXPECT_TRUE(p->b_click_disable) << "the popup is closing as the wall is asked";
    }
    EXPECT_EQ(tiltmoss::mod_ad_task::ad_tag(), c.position);
    t.h.advance_ms(700);
    EXPECT_EQ(static_cast<bool>(t.popup()), c.popup_stays);
    // Mode 2 at either position opens the wall's list.
    EXPECT_EQ(static_cast<bool>(tiltmoss::mgr_popup::getScene(tiltmoss::mod_ad_task::kListPopup)),
              std::string(c.position) != "");
  }
}

}  // namespace
