// The paged slide view driven by touches and by calls: where a release snaps to, the page
// numbers after each scroll, the page events that follow, and the first report a second
// after the view is made.
#include "tiltmoss/ui/ui_slide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/touch.h"
#include "support/harness.h"

namespace {

namespace slide = tiltmoss::ui_slide;

struct SlideFixture : ::testing::Test {
  harness::Harness h;
  std::vector<std::string> pages;       // "load 1,1", ..., "changed 2,1"
  std::vector<std::string> scroll_log;  // what the caller's own listener saw

  std::shared_ptr<slide::SlideView> make(double scroll_w, double scroll_h, double page_h = 0) {
    engine::display::getCurrentStage().set_content_size(640, 960);
    slide::SlideViewOptions o;  // at the top-left corner of the screen
    o.width = 320, o.height = 480;
    o.scrollWidth = scroll_w, o.scrollHeight = scroll_h;
    if (page_h > 0) o.paginationHeight = page_h;
    o.friction = 0.99;  // overruled: the view never coasts
    o.listener = [this](const engine::widget::ScrollEvent& e) {
      scroll_log.push_back(e.phase);
      return true;
    };
    o.onUIEvent = [this](const slide::PageEvent& e) {
      EXPECT_EQ(e.name, "page");
      pages.push_back(e.phase + " " + std::to_string(e.x) + "," + std::to_string(e.y));
    };
    auto v = slide::newSlideView(o);
    engine::display::getCurrentStage().root()->insert(v);
    return v;
  }
  // A finger put down at (x0, y0), moved by (dx, dy) in a few steps and lifted there.
  void drag(double x0, double y0, double dx, double dy) {
    auto& t = h.rt().service<engine::Touch>();
    t.inject("began", x0, y0);
    for (int i = 1; i <= 4; ++i) {
      h.frames(1);
      t.inject("moved", x0 + dx * i / 4, y0 + dy * i / 4);
    }
    h.frames(1);
    t.inject("ended", x0 + dx, y0 + dy);
  }
  void settle() { h.advance_ms(500); }
};

TEST_F(SlideFixture, AReleaseSnapsToTheNearestPageWithAnExactHalfGoingBack) {
  struct Case {
    double drag_x;
    double rest_x;
    int page;
  };
  const Case cases[] = {{-350, -320, 2}, {-480, -320, 2}, {-500, -640, 3}, {-150, 0, 1}, {-170, -320, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag_x);
    auto v = make(960, 480);
    EXPECT_EQ(v->xPageCount, 3);
    EXPECT_EQ(v->yPageCount, 1);
    drag(310, 200, c.drag_x, 0);
    EXPECT_DOUBLE_EQ(v->getContentPosition().x, c.drag_x);  // no coasting on release
    settle();
    EXPECT_DOUBLE_EQ(v->getContentPosition().x, c.rest_x);
    EXPECT_EQ(v->xPageNum, c.page);
    v->removeSelf();
  }
}

TEST_F(SlideFixture, AReleasePulledPastAnEndSnapsToThatEndsPage) {
  // The content follows the finger at half speed past either end; the nearest multiple there
  // would be a page that does not exist (0 or 4), so the snap stops at the first or last.
  struct Case {
    double start_x;  // content position before the drag
    double drag_x;
    double pulled_x;  // where the release finds the content
    double rest_x;
    int page;
  };
  const Case cases[] = {{0, 400, 200, 0, 1}, {-640, -400, -840, -640, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag_x);
    auto v = make(960, 480);
    v->scrollToPage(c.start_x == 0 ? 1 : 3, 1, 0);
    h.frames(2);
    ASSERT_DOUBLE_EQ(v->getContentPosition().x, c.start_x);
    drag(c.drag_x > 0 ? 10 : 310, 200, c.drag_x, 0);
    ASSERT_DOUBLE_EQ(v->getContentPosition().x, c.pulled_x);
    settle();
    EXPECT_DOUBLE_EQ(v->getContentPosition().x, c.rest_x);
    EXPECT_EQ(v->xPageNum, c.page);
    EXPECT_EQ(pages.back(), "changed " + std::to_string(c.page) + ",1");
    v->removeSelf();
  }
}

TEST_F(SlideFixture, PageEventsAfterASnapAndTheCallersListenerHearsEverything) {
  auto v = make(960, 480);
  drag(310, 200, -350, 0);
  settle();
  EXPECT_EQ(pages, (std::vector<std::string>{"load 1,1", "load 2,1", "load 3,1", "changed 2,1"}));
  EXPECT_EQ(scroll_log.front(), "began");
  EXPECT_EQ(scroll_log.back(), "ended");
  EXPECT_GE(scroll_log.size(), 3u);
}

TEST_F(SlideFixture, AReleaseOnAPageBoundaryMovesNothingAndSendsNothing) {
  auto v = make(960, 480);
  v->scrollToPage(3, 1, 0);
  h.frames(2);
  ASSERT_DOUBLE_EQ(v->getContentPosition().x, -640);
  pages.clear();
  // Away and back again before lifting the finger.
  auto& t = h.rt().service<engine::Touch>();
  t.inject("began", 300, 200);
  h.frames(1);
  t.inject("moved", 200, 200);
  h.frames(1);
  t.inject("moved", 300, 200);
  h.frames(1);
  t.inject("ended", 300, 200);
  settle();
  EXPECT_DOUBLE_EQ(v->getContentPosition().x, -640);
  EXPECT_EQ(v->xPageNum, 3);
  EXPECT_TRUE(pages.empty());
}

TEST_F(SlideFixture, EachAxisSnapsOnItsOwn) {
  // Pages 480 high on a view 320 wide: y already on a page stays, x snaps.
  auto v = make(960, 1440, 480);
  drag(310, 470, -350, -480);
  ASSERT_DOUBLE_EQ(v->getContentPosition().y, -480);
  settle();
  EXPECT_DOUBLE_EQ(v->getContentPosition().x, -320);
  EXPECT_DOUBLE_EQ(v->getContentPosition().y, -480);
  EXPECT_EQ(v->xPageNum, 2);
  EXPECT_EQ(v->yPageNum, 2);
  EXPECT_EQ(pages.back(), "changed 2,2");
}

TEST_F(SlideFixture, PagingByCallIsClampedAndReportsPageChanges) {
  auto v = make(1600, 480);  // five columns
  ASSERT_EQ(v->xPageCount, 5);
  EXPECT_FALSE(v->canScrollPageDelta(-1, 0));
  EXPECT_TRUE(v->canScrollPageDelta(1, 0));
  EXPECT_FALSE(v->canScrollPageDelta(0, 1));

  v->scrollPageDelta(1, 0, "200");  // time as a numeric text
  settle();
  EXPECT_EQ(v->xPageNum, 2);
  EXPECT_EQ(pages, (std::vector<std::string>{"load 1,1", "load 2,1", "load 3,1", "unload 4,1", "unload 5,1",
                                             "changed 2,1"}));

  struct Case {
    int x;
    double rest;
    int page;
  };
  const Case cases[] = {{9, -1280, 5}, {0, 0, 1}, {4, -960, 4}, {-3, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    pages.clear();
    v->scrollToPage(c.x, 1);
    settle();
    EXPECT_DOUBLE_EQ(v->getContentPosition().x, c.rest);
    EXPECT_EQ(v->xPageNum, c.page);
    EXPECT_EQ(pages.back(), "changed " + std::to_string(c.page) + ",1");
  }
  v->scrollToPage(5, 1);
  settle();
  EXPECT_FALSE(v->canScrollPageDelta(1, 0));
  EXPECT_TRUE(v->canScrollPageDelta(-1, 0));
}

TEST_F(SlideFixture, TheFirstReportComesOneSecondAfterTheViewIsMade) {
  auto v = make(960, 480);
  h.advance_ms(900);
  EXPECT_TRUE(pages.empty());
  h.advance_ms(200);
  EXPECT_EQ(pages, (std::vector<std::string>{"load 1,1", "load 2,1", "unload 3,1", "changed 1,1"}));
}

TEST_F(SlideFixture, DebugGuidesMarkEveryPage) {
  slide::SlideViewOptions o;
  o.width = 320;
  o.height = 480;
  o.scrollWidth = 960;
  o.debug = true;
  auto v = slide::newSlideView(o);
  ASSERT_EQ(v->content()->numChildren(), 3);
  const double xs[] = {1, 321, 641};
  for (int i = 0; i < 3; ++i) {
    auto line = std::static_pointer_cast<engine::Line>(v->content()->child(i));
    EXPECT_DOUBLE_EQ(line->x(), xs[i]);
    EXPECT_DOUBLE_EQ(line->height(), 480 - 5);
    EXPECT_EQ(line->strokeColor().r, 1);
    EXPECT_EQ(line->strokeColor().g, 0);
  }
}

}  // namespace
