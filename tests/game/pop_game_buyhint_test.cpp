// The hint popup over the real game scene: its entry and exit per game type, closing once by
// the close button, the back key or a granted task, the hidden free button, and a screenshot.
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
  t.h.advance_ms(700);
  EXPECT_FALSE(t.popup());
  EXPECT_DOUBLE_EQ(t.scene->view()->x(), 0);
}

}  // namespace
