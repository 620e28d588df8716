/*
 * Checks how a vertically scrolling view moves its content under drags, momentum, bounce and
 * scroll calls. The fixture builds a view on the current stage, and drag() plays a press and a
 * series of moves but leaves the finger down, so that each test chooses when, or whether, to
 * release. Time passes just when a test runs frames or advances the harness clock, which lets it
 * look at a glide or an eased scroll midway. Content positions are negative once the content has
 * moved up.
 */
#include "engine/widget_scrollview.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/touch.h"
#include "support/harness.h"

namespace {

using namespace engine;

struct ScrollFixture : ::testing::Test {
  harness::Harness h;
  std::vector<std::string> phases;
  widget::ScrollViewPtr make(bool bounce = true) {
    widget::ScrollViewOptions o;
    o.left = 0;
    o.top = 100;
    o.width = 400;
    o.height = 500;
    // With 2000 of content in a window of 500, the content's y rests between 0 at the top and 500
    // - 2000 = -1500 at the bottom, as long as no padding is set.
    o.scrollHeight = 2000;
    o.horizontalScrollDisabled = true;
    o.isBounceEnabled = bounce;
    o.listener = [this](const widget::ScrollEvent& e) {
      phases.push_back(e.phase);
      return true;
    };
    auto s = widget::ScrollView::create(o);
    display::getCurrentStage().root()->insert(s);
    return s;
  }
  Touch& touch() { return h.rt().service<Touch>(); }
  // Moves the finger in equal steps with a frame before each, so the moves are spread over time
  // and leave a speed to glide with. It also drifts 30 to the right per step, to show that the
  // locked axis ignores it: from x 200, four steps end at 320, where the tests that glide release.
  void drag(double x, double y0, double y1, int steps) {
    touch().inject("began", x, y0);
    for (int i = 1; i <= steps; ++i) {
      h.frames(1);
      touch().inject("moved", x + 30 * i, y0 + (y1 - y0) * i / steps);
    }
  }
};

TEST_F(ScrollFixture, FollowsTheFingerOnTheFreeAxisOnly) {
  auto s = make();
  drag(200, 500, 300, 4);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, -200);
  EXPECT_DOUBLE_EQ(s->getContentPosition().x, 0);
  touch().inject("ended", 320, 300);
  EXPECT_EQ(phases.front(), "began");
  EXPECT_EQ(phases.back(), "ended");
}

TEST_F(ScrollFixture, GlidesOnWithMomentumAndComesToRest) {
  auto s = make();
  drag(200, 500, 300, 4);
  touch().inject("ended", 320, 300);
  double at_release = s->getContentPosition().y;
  h.frames(5);
  double later = s->getContentPosition().y;
  EXPECT_LT(later, at_release);  // still moving up
  h.advance_ms(5000);
  double rest = s->getContentPosition().y;
  EXPECT_LT(rest, later);
  // The speed must be exactly 0, not just small, or the position compared three frames later could
  // still creep.
  EXPECT_EQ(s->velocity().y, 0);
  h.frames(3);
  EXPECT_EQ(s->getContentPosition().y, rest);
}

TEST_F(ScrollFixture, PulledPastTheTopItBouncesBack) {
  auto s = make();
  drag(200, 300, 500, 4);  // down: past the top limit, at half speed
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 100);
  h.advance_ms(300);  // rest before letting go: no momentum
  touch().inject("ended", 200, 500);
  h.advance_ms(600);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 0);

  auto stiff = make(false);
  phases.clear();
  // The stiff view lies over the first one, at the same place. Without bounce the same pull stops
  // at the limit, where the other view gave way by 100.
  drag(200, 300, 500, 4);
  EXPECT_DOUBLE_EQ(stiff->getContentPosition().y, 0);
}

TEST_F(ScrollFixture, ScrollToPositionEasesAndCompletes) {
  auto s = make();
  bool done = false;
  s->scrollToPosition(std::nullopt, -800, 400, [&] { done = true; });
  h.advance_ms(200);
  // Halfway through the 400 ms an easing that is symmetric has covered half of -800; the margin of
  // 30 allows for frame steps.
  EXPECT_NEAR(s->getContentPosition().y, -400, 30);
  EXPECT_FALSE(done);
  h.advance_ms(250);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, -800);
  EXPECT_TRUE(done);
  s->scrollTo("top", 0);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 0);
}

TEST_F(ScrollFixture, AChildsTouchCanBeHandedOver) {
  auto s = make();
  auto row = display::newRect(nullptr, 200, 100, 400, 80);
  s->insertContent(row);
  bool handed = false;
  row->add_touch_listener([&](const TouchEvent& e) {
    // The first move covers 20, more than the threshold of 10, so the row gives the touch away
    // once; the flag stops later moves from doing so again.
    if (e.phase == "moved" && !handed && std::abs(e.y - e.yStart) > 10) {
      handed = true;
      s->takeFocus(e);
    }
    // Focus keeps this finger's moves coming to the row, even off it, until the scroll view takes
    // over.
    if (e.phase == "began") touch().set_focus(row, e.id);
    return true;
  });
  touch().inject("began", 200, 200);
  touch().inject("moved", 200, 180);
  touch().inject("moved", 200, 100);
  EXPECT_TRUE(handed);
  // Scrolling counts from the point of the handover, 180, and not from the press at 200: 100 - 180
  // = -80.
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, -80);
}

TEST_F(ScrollFixture, AnAxisSwitchedOffAfterCreationStaysPut) {
  auto s = make();
  s->setVerticalScrollDisabled(true);
  EXPECT_TRUE(s->verticalScrollDisabled());
  drag(200, 500, 300, 4);
  touch().inject("ended", 320, 300);
  h.advance_ms(1000);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 0);
  // The lock holds for scroll calls as well as for fingers.
  s->scrollToPosition(std::nullopt, -300, 0);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 0);

  s->setVerticalScrollDisabled(false);
  s->scrollToPosition(std::nullopt, -300, 0);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, -300);
}

TEST_F(ScrollFixture, PaddingSetLaterMovesTheLimits) {
  auto s = make();
  s->setTopPadding(120);
  s->setBottomPadding(40);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 0);  // the content is not moved by the setter
  s->scrollTo("top", 0);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 120);
  s->scrollTo("bottom", 0);
  // The bottom limit is the window height less the content height less the padding: -1540.
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 500 - 2000 - 40);

  // Pulled past the new top, it bounces back to the padding, not to 0.
  s->scrollTo("top", 0);
  drag(200, 300, 500, 4);
  h.advance_ms(300);
  touch().inject("ended", 200, 500);
  h.advance_ms(600);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, 120);
}

TEST_F(ScrollFixture, SettingTheVelocityStopsOrStartsAGlide) {
  auto s = make();
  drag(200, 500, 300, 4);
  touch().inject("ended", 320, 300);
  h.frames(2);
  // Makes sure a glide is running, as stopping a view already at rest would prove nothing.
  ASSERT_LT(s->velocity().y, 0);
  s->setVelocity(0, 0);
  double at_stop = s->getContentPosition().y;
  h.advance_ms(1000);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, at_stop);

  s->setVelocity(5, -1);  // the locked x axis takes none of it
  EXPECT_EQ(s->velocity().x, 0);
  h.frames(3);
  EXPECT_LT(s->getContentPosition().y, at_stop);
  EXPECT_DOUBLE_EQ(s->getContentPosition().x, 0);
}

TEST_F(ScrollFixture, AJumpLandsAtOnceAndReplacesARunningScroll) {
  auto s = make();
  bool slow_done = false, jump_done = false;
  s->scrollToPosition(std::nullopt, -800, 400, [&] { slow_done = true; });
  h.advance_ms(100);
  s->scrollToPosition(std::nullopt, -250, 0, [&] { jump_done = true; });
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, -250);
  EXPECT_FALSE(jump_done);  // completions never run inside the call
  h.frames(1);
  EXPECT_TRUE(jump_done);
  // The slow scroll had 300 ms left, so 500 ms would have shown it finishing; once replaced, it
  // neither moves the content nor calls its completion.
  h.advance_ms(500);
  EXPECT_FALSE(slow_done);
  EXPECT_DOUBLE_EQ(s->getContentPosition().y, -250);
}

}  // namespace
