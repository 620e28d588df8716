// The how-to-play pages over the real game: opened from the pause popup and brought back to it,
// swiped by injected touches (thresholds, damping at the ends, the dots), closed by the close
// button and the back key once.
#include "screens/pop_howtoplay.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/touch.h"
#include "game/info_game.h"
#include "screens/pop_game_pause.h"
#include "support/game_scene_helpers.h"
#include "support/harness.h"
#include "support/screenshot_helpers.h"
#include "support/touch_helpers.h"
#include "tiltmoss/ui/mgr_popup.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using game::screens::PopGamePause;
using game::screens::PopHowToPlay;

// Start options shared by these tests; the profile picks the screen, and a test needing another
// game type replaces the app afterwards.
harness::Options game_options(const char* profile = "android") {
  harness::Options o;
  o.app = "stonebloom";
  o.profile = profile;
  o.start_game = true;
  return o;
}

// Null when the pages are not open, which the tests use to check that they have closed.
std::shared_ptr<PopHowToPlay> howto() {
  return std::dynamic_pointer_cast<PopHowToPlay>(tiltmoss::mgr_popup::getScene(PopHowToPlay::kName));
}
std::shared_ptr<PopGamePause> pause_popup() {
  return std::dynamic_pointer_cast<PopGamePause>(tiltmoss::mgr_popup::getScene(PopGamePause::kName));
}

// Opens the pages on their own, as the main menu does.
std::shared_ptr<PopHowToPlay> open_alone(harness::Harness& h, const engine::json& params = nullptr) {
  // Lets the app run its first frames before a popup is put over it.
  h.frames(2);
  tiltmoss::mgr_popup::show(PopHowToPlay::kName,
                            game::info_game::get_scene_change_options(PopHowToPlay::kName, params));
  h.advance_ms(700);
  return howto();
}

// A horizontal drag of dx from the screen's middle, one frame per step.
void swipe(harness::Harness& h, double dx) {
  // The height is a little below the middle, and the drag goes through its halfway point, so the
  // strip sees movement before the release. The wait afterwards lets it settle on a page.
  const double y = engine::display::contentHeight() * 0.55, x = engine::display::contentWidth() / 2;
  harness::trace_path(h.rt(), {{x, y}, {x + dx / 2, y}, {x + dx, y}});
  h.advance_ms(400);
}

TEST(HowToPlay, FromThePauseAndBackWithTheGameStillPaused) {
  harness::Harness h(game_options());
  auto scene = harness::open_game_scene(h);
  // The level's load mask has to lift before the pause button is tapped.
  h.advance_ms(2700);
  harness::tap_object(h.rt(), *scene->node("btn_game_pause"));
  h.advance_ms(600);
  auto pause = pause_popup();
  ASSERT_TRUE(pause);
  harness::tap_object(h.rt(), *pause->node("btn_howtoplay"));
  h.advance_ms(1200);
  // The pause popup is closed, not covered; the pages keep its name to open it again on their way
  // out.
  EXPECT_FALSE(pause_popup());
  auto pages = howto();
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->gotoSceneBeforeExit, "pop_game_pause");
  EXPECT_FALSE(pages->b_click_disable);
  // Closing the pause popup this way must not resume the game, so the board's mask stays on
  // throughout.
  EXPECT_TRUE(scene->masked());

  h.advance_ms(600);
  harness::tap_object(h.rt(), *pages->node("btn_close"));
  EXPECT_TRUE(pages->b_click_disable);
  h.advance_ms(700);
  EXPECT_FALSE(howto());
  auto again = pause_popup();
  ASSERT_TRUE(again);
  // The old popup is still held by pause, so a new one cannot reuse its address and the comparison
  // is reliable.
  EXPECT_NE(again, pause);
  EXPECT_TRUE(scene->masked());
  h.advance_ms(600);
  EXPECT_FALSE(again->b_click_disable);
}

TEST(HowToPlay, SwipesChangePagesAtOneHundredAndSnapBackBelow) {
  harness::Harness h(game_options());
  auto p = open_alone(h);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->maxpage, 3);
  auto strip = p->node("lay_imgs");
  const double W = engine::display::contentWidth();
  auto dots = [&] {
    std::vector<double> a;
    for (auto& d : p->pages) a.push_back(d->alpha());
    return a;
  };
  EXPECT_EQ(dots(), (std::vector<double>{1, 0.4, 0.4}));

  struct Step {
    double dx;
    int page;
  };
  // The steps build on each other, each starting from the page the last one left. -99 stays on 1,
  // -100 goes to 2, -150 to 3, and -200 has no page to go to; 99 stays on 3, 100 goes back to 2,
  // 120 to 1, and 300 stays there.
  const Step steps[] = {{-99, 1}, {-100, 2}, {-150, 3}, {-200, 3}, {99, 3}, {100, 2}, {120, 1}, {300, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dx);
    swipe(h, s.dx);
    EXPECT_EQ(p->page, s.page);
    // Pages are one screen width apart, so page 3 puts the strip at start_x - 2W.
    EXPECT_DOUBLE_EQ(strip->x(), p->start_x - W * (s.page - 1));
    EXPECT_FALSE(p->is_scroll);
    // Pages count from 1 and the dots from 0; just the current page's dot is fully opaque.
    for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(p->pages[k - 1]->alpha(), k == s.page ? 1 : 0.4);
  }
}

TEST(HowToPlay, DraggingPastAnEndIsDampedAndTowardItsNeighbourAmplified) {
  harness::Harness h(game_options());
  auto p = open_alone(h);
  ASSERT_TRUE(p);
  auto strip = p->node("lay_imgs");
  const double W = engine::display::contentWidth(), x0 = strip->x(),
               y = engine::display::contentHeight() * 0.55;
  auto& touch = h.rt().service<engine::Touch>();
  touch.inject("began", 300, y, 7);
  touch.inject("moved", 400, y, 7);
  // On the first page a drag to the right has no neighbour to show, so it is damped. With W at
  // 500, a drag of 100 would move the strip 90.
  EXPECT_DOUBLE_EQ(strip->x(), x0 + 100 * (1 - 100 / (2 * W)));
  touch.inject("moved", 200, y, 7);
  // The distance is measured from where the touch began, 300, not from the last move, so this is
  // -100. With W at 500 the strip would move 110 to the left.
  EXPECT_DOUBLE_EQ(strip->x(), x0 - 100 * (1 + 100 / (2 * W)));
  // Released where it began, so the total is 0 and the strip returns to its place.
  touch.inject("ended", 300, y, 7);
  h.advance_ms(300);
  EXPECT_DOUBLE_EQ(strip->x(), x0);
  // A touch while the strip moves is ignored.
  harness::trace_path(h.rt(), {{400, y}, {250, y}});
  // The drag of -150 has passed the threshold, so the strip is now sliding to page 2.
  ASSERT_TRUE(p->is_scroll);
  // This touch would travel -200, enough for page 3, if it were accepted. It ends after the slide
  // is over and must still be ignored, because it began during it.
  touch.inject("began", 300, y, 8);
  touch.inject("moved", 100, y, 8);
  h.advance_ms(400);
  touch.inject("ended", 100, y, 8);
  h.advance_ms(400);
  EXPECT_EQ(p->page, 2);
}

TEST(HowToPlay, PageTextsAndAScreenshotOfEachProfile) {
  for (const char* profile : {"android", "tablet"}) {
    SCOPED_TRACE(profile);
    harness::Harness h(game_options(profile));
    auto p = open_alone(h);
    ASSERT_TRUE(p);
    for (int k = 1; k <= 3; ++k) {
      auto img = p->all_images[k - 1];
      // A missing node or one without text gives an empty string, so the comparison fails with a
      // message instead of crashing.
      auto text = [&](const char* id) {
        auto* n = tiltmoss::mgr_tui::node(tiltmoss::mgr_tui::tui_all(img, id));
        return n && n->getText ? n->getText() : std::string();
      };
      EXPECT_EQ(text("lbl_title"), PopHowToPlay::kPages[k - 1].title);
      EXPECT_EQ(text("lbl_txt1"), PopHowToPlay::kPages[k - 1].txt1);
    }
    harness::keep_screenshot(h.rt(), std::string("pop_howtoplay_") + profile + ".png");
    swipe(h, -150);
    harness::keep_screenshot(h.rt(), std::string("pop_howtoplay_2_") + profile + ".png");
    // The close button stands on the card, clear of the title ribbon.
    const auto close = p->node("btn_close")->contentBounds(), ribbon = p->node("spr_ribbon")->contentBounds();
    EXPECT_GT(close.xMin, ribbon.xMax);
    EXPECT_LE(close.xMax, engine::display::contentWidth());
  }
}

// The card never stands on an undimmed screen: stonebloom's pages are shown modal, rainglass's
// are not and bring their own shade; either way a point beside the card is dimmed once, not twice.
TEST(HowToPlay, TheScreenBesideTheCardIsDimmedOnceInEveryGameType) {
  for (const char* app : {"stonebloom", "rainglass"}) {
    SCOPED_TRACE(app);
    harness::Options o = game_options();
    o.app = app;
    harness::Harness h(o);
    h.advance_ms(1500);
    const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
    auto brightness = [&](const std::string& name) {
      auto shot = harness::keep_screenshot(h.rt(), name);
      // A missing screenshot gives -1, which the check for more than 300 then turns into a
      // failure.
      if (!shot) return -1;
      // The point is 12 units from the left edge at half height, beside the card.
      const harness::Rgb c = harness::pixel_at(*shot, 12, H * 0.5, W, H);
      return c[0] + c[1] + c[2];
    };
    const int before = brightness(std::string("pop_howtoplay_under_") + app + ".png");
    // The start must be bright enough for the ratios below to mean something.
    ASSERT_GT(before, 300);
    auto p = open_alone(h);
    ASSERT_TRUE(p);
    const int after = brightness(std::string("pop_howtoplay_over_") + app + ".png");
    // The two limits tell one shade from none and from two. From 600 the result must lie between
    // 60 and 180: a shade that leaves a fifth gives 120 once, but 24 when laid twice.
    EXPECT_LT(after, before * 0.3);
    EXPECT_GT(after, before * 0.1);
  }
}

TEST(HowToPlay, CloseAndBackKeyCloseOnceAndOpenNothingWithoutAFollowUp) {
  harness::Harness h(game_options());
  auto p = open_alone(h);
  ASSERT_TRUE(p);
  EXPECT_TRUE(h.back_key());
  EXPECT_TRUE(p->b_click_disable);
  // The second key press and the tap both arrive while the pages are leaving, and neither may
  // start anything more.
  EXPECT_TRUE(h.back_key());
  harness::tap_object(h.rt(), *p->node("btn_close"));
  h.advance_ms(700);
  EXPECT_FALSE(howto());
  EXPECT_EQ(tiltmoss::mgr_popup::popupCount(), 0);
}

// As the pages go, the follow-up opens first, then the callback runs (the pages' layout still
// there), and only then is the layout removed.
TEST(HowToPlay, OnDestroyOpensTheFollowUpThenRunsTheCallbackThenRemovesTheLayout) {
  harness::Harness h(game_options());
  harness::open_game_scene(h);
  h.advance_ms(2700);
  bool ran = false, follow_up_open = false, layout_there = false;
  // Empty until the pages are open, since the callback has to be handed over before they exist. It
  // is filled in below, before the close.
  std::weak_ptr<PopHowToPlay> pages;
  tiltmoss::Handover handover;
  handover.set_call("callback", [&](const engine::json&) {
    ran = true;
    follow_up_open = static_cast<bool>(pause_popup());
    auto p = pages.lock();
    // A root that still has a parent is still in the display tree, so the layout was not yet
    // removed when the callback ran.
    layout_there = p && p->root() && p->root()->parent();
  });
  tiltmoss::mgr_popup::show(PopHowToPlay::kName,
                            game::info_game::get_scene_change_options(
                                PopHowToPlay::kName, {{"gotoSceneBeforeExit", "pop_game_pause"}}),
                            handover);
  h.advance_ms(700);
  auto p = howto();
  ASSERT_TRUE(p);
  pages = p;
  p->click_close_button();
  h.advance_ms(700);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(follow_up_open);
  EXPECT_TRUE(layout_there);
  EXPECT_FALSE(howto());
  // p keeps the closed object alive, so its root can still be checked: it must have been cleared.
  EXPECT_FALSE(p->root());
}

}  // namespace
