/*
 * Injects touches at screen points and checks which display objects hear them and in what order.
 * Without a focus, an event goes from the topmost hit object down, a child before its group, until
 * a listener claims it by returning true. A focus set for a touch id replaces that search and
 * sends the events to one object alone. A touch must begin before its later phases are delivered,
 * and its id, 1 unless given, ties them together.
 */
#include "engine/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "support/harness.h"
#include "support/touch_helpers.h"

namespace {

using namespace engine;

// Records each delivery as "<name>:<phase>" and answers with claim.
struct Recorder {
  std::vector<std::string> log;
  void listen(const DisplayObjectPtr& o, const std::string& name, bool claim) {
    o->add_touch_listener([this, name, claim](const TouchEvent& e) {
      log.push_back(name + ":" + e.phase);
      return claim;
    });
  }
};

TEST(Touch, ReachesTheRightObjectThroughOverlappingTransparentOnes) {
  harness::Harness h;
  Recorder rec;
  auto bottom = display::newRect(nullptr, 100, 100, 100, 100);
  auto faint = display::newRect(nullptr, 100, 100, 100, 100);
  faint->set_alpha(0.01);  // still hit
  auto clear = display::newRect(nullptr, 100, 100, 100, 100);
  clear->set_alpha(0);  // not hit
  auto hidden = display::newRect(nullptr, 100, 100, 100, 100);
  hidden->set_isVisible(false);  // not hit
  auto hidden_testable = display::newRect(nullptr, 100, 100, 100, 100);
  hidden_testable->set_isVisible(false);
  hidden_testable->set_isHitTestable(true);  // hit
  auto elsewhere = display::newRect(nullptr, 400, 400, 10, 10);
  rec.listen(bottom, "bottom", true);
  rec.listen(faint, "faint", false);
  rec.listen(clear, "clear", true);
  rec.listen(hidden, "hidden", true);
  rec.listen(hidden_testable, "testable", false);
  rec.listen(elsewhere, "elsewhere", true);

  // The point lies in all five stacked rectangles, which cover 50 to 150 on both axes. The last
  // one created is on top, so testable hears it first; it and faint decline, and bottom claims.
  EXPECT_TRUE(h.rt().service<Touch>().inject("began", 120, 80));
  EXPECT_EQ(rec.log, (std::vector<std::string>{"testable:began", "faint:began", "bottom:began"}));

  rec.log.clear();
  // Uses its own id, because touch 1 began above and has not ended.
  EXPECT_FALSE(h.rt().service<Touch>().inject("began", 300, 300, 2));  // nothing there
  EXPECT_TRUE(rec.log.empty());
}

TEST(Touch, GroupsFollowTheirHitChildrenAndContainersClip) {
  harness::Harness h;
  Recorder rec;
  auto g = display::newGroup();
  auto child = display::newRect(g, 50, 50, 20, 20);
  rec.listen(g, "group", false);
  rec.listen(child, "child", false);
  auto box = display::newContainer(nullptr, 40, 40);
  box->set_x(200);
  box->set_y(200);
  // Reaches from 100 to 300 on screen around the container's position at 200, so x = 210 lies in
  // both shapes and x = 280 only in the rectangle.
  auto wide = display::newRect(box, 0, 0, 200, 10);  // sticks out of the container
  rec.listen(wide, "wide", true);

  // A tap sends two events, began and ended. The child declines each, so each goes on to the
  // group.
  harness::tap_at(h.rt(), 50, 50);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"child:began", "group:began", "child:ended", "group:ended"}));
  rec.log.clear();
  harness::tap_at(h.rt(), 10, 10);  // outside the child: the group is not hit either
  EXPECT_TRUE(rec.log.empty());

  harness::tap_at(h.rt(), 210, 200);
  EXPECT_EQ(rec.log.size(), 2u);
  rec.log.clear();
  harness::tap_at(h.rt(), 280, 200);  // on the rectangle, outside the container's box
  EXPECT_TRUE(rec.log.empty());

  g->set_isVisible(false);  // a hidden group hides its subtree
  harness::tap_at(h.rt(), 50, 50);
  EXPECT_TRUE(rec.log.empty());
}

TEST(Touch, HitsFollowRotationScaleAndShape) {
  harness::Harness h;
  auto& touch = h.rt().service<Touch>();
  auto bar = display::newRect(nullptr, 100, 100, 100, 20);
  bar->set_rotation(90);  // now 20 wide, 100 tall
  auto g = display::newGroup();
  g->set_x(300);
  g->set_y(100);
  g->set_xScale(2);
  g->set_yScale(2);
  auto dot = display::newCircle(g, 10, 0, 5);  // centre at (320, 100), radius 10 on screen
  struct Case {
    double x, y;
    const DisplayObject* want;  // topmost hit, or null
  };
  // The turned bar covers 90 to 110 across and 50 to 150 down, so (140, 100) misses although the
  // unturned bar covered it. For the circle, (328, 100) is 8 from the centre and hits, while (327,
  // 108) is about 10.6 away, just over the radius of 10.
  const Case cases[] = {
      {100, 140, bar.get()}, {140, 100, nullptr}, {320, 100, dot.get()},
      {328, 100, dot.get()}, {327, 108, nullptr},  // inside the box, outside the circle
  };
  for (const auto& c : cases) {
    auto hits = touch.hit_list(c.x, c.y);
    const DisplayObject* top = hits.empty() ? nullptr : hits.front().get();
    EXPECT_EQ(top, c.want) << c.x << "," << c.y;
  }
}

TEST(Touch, FocusHoldsAcrossMovesAndCanBeHandedOver) {
  harness::Harness h;
  auto& touch = h.rt().service<Touch>();
  Recorder rec;
  auto board = display::newRect(nullptr, 100, 100, 100, 100);
  auto under = display::newRect(nullptr, 100, 100, 300, 300);
  // Created after the board and therefore above it; moving it back lets the board hear the touch
  // first.
  under->toBack();
  auto other = display::newRect(nullptr, 500, 500, 10, 10);
  std::vector<TouchEvent> seen;
  board->add_touch_listener([&](const TouchEvent& e) {
    seen.push_back(e);
    if (e.phase == "began") touch.set_focus(board, e.id);  // takes focus but lets the began through
    return false;
  });
  rec.listen(under, "under", true);
  rec.listen(other, "other", false);

  touch.inject("began", 110, 120, 7);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"under:began"}));
  h.frames(2);
  // This point is outside the larger rectangle as well, so a search by position would deliver
  // nothing. xStart and yStart still hold the point of the began event.
  touch.inject("moved", 600, 600, 7);  // far outside the board: still the board's
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].phase, "moved");
  EXPECT_EQ(seen[1].x, 600);
  EXPECT_EQ(seen[1].xStart, 110);
  EXPECT_EQ(seen[1].yStart, 120);
  EXPECT_EQ(seen[1].id, 7u);
  EXPECT_DOUBLE_EQ(seen[1].time, h.now_ms());
  EXPECT_EQ(seen[1].target, board);
  EXPECT_EQ(rec.log.size(), 1u);

  touch.set_focus(other, 7);  // hand-over
  // The point is over the board and far from other, yet other alone hears it. It declines, and
  // still the event does not pass on to the objects under the point.
  touch.inject("moved", 110, 120, 7);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(rec.log.back(), "other:moved");

  touch.release_focus(7);
  // With the focus released, position decides again: the board hears the event and declines, then
  // the rectangle below claims it.
  touch.inject("ended", 110, 120, 7);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(rec.log.back(), "under:ended");
  EXPECT_FALSE(touch.focus(7));

  // A touch that never began is dropped.
  EXPECT_FALSE(touch.inject("moved", 1, 1, 99));
}

TEST(Touch, FocusEndsWithTheTouchAndWithTheObject) {
  harness::Harness h;
  auto& touch = h.rt().service<Touch>();
  auto a = display::newRect(nullptr, 50, 50, 20, 20);
  int a_events = 0;
  a->add_touch_listener([&](const TouchEvent&) { return ++a_events, true; });
  touch.inject("began", 50, 50);
  touch.set_focus(a, 1);
  // Cancelling ends the touch, and the focus held for its id goes with it.
  touch.inject("cancelled", 50, 50);
  EXPECT_FALSE(touch.focus(1));

  touch.inject("began", 50, 50);
  // Without an id the focus applies even to touch 42, which never began. Removing the object
  // clears it, and the ended event then finds nothing at the point.
  touch.set_focus(a);  // every touch
  EXPECT_EQ(touch.focus(42), a);
  a->removeSelf();
  EXPECT_FALSE(touch.focus(42));
  EXPECT_FALSE(touch.inject("ended", 50, 50));
}

// During began, first removes itself and second and adds a third listener. Removal counts at once,
// so second stays silent although its turn was still to come, while the new listener hears nothing
// until the ended event.
TEST(Touch, ListenersAddedOrRemovedDuringDeliveryWaitForTheNextEvent) {
  harness::Harness h;
  auto r = display::newRect(nullptr, 50, 50, 20, 20);
  std::vector<std::string> log;
  ListenerToken second = 0;
  ListenerToken first = r->add_touch_listener([&](const TouchEvent& e) {
    log.push_back("first:" + e.phase);
    // The callback goes on using its captures after removing itself, so delivery has to keep it
    // alive until it returns.
    r->remove_listener(first);
    r->remove_listener(second);
    r->add_touch_listener([&](const TouchEvent& e2) {
      log.push_back("late:" + e2.phase);
      return false;
    });
    return false;
  });
  second = r->add_touch_listener([&](const TouchEvent& e) {
    log.push_back("second:" + e.phase);
    return false;
  });
  harness::tap_at(h.rt(), 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"first:began", "late:ended"}));
}

// The count depends on the gap between taps: the second comes about 100 ms after the first and 2
// units away, and counts as 2; the third comes a second later and starts again at 1.
TEST(Touch, TapsFollowShortTouchesAndCount) {
  harness::Harness h;
  auto r = display::newRect(nullptr, 50, 50, 40, 40);
  std::vector<int> taps;
  r->add_tap_listener([&](const TapEvent& e) {
    taps.push_back(e.numTaps);
    return true;
  });
  harness::tap_object(h.rt(), *r);
  h.frames(3);
  harness::tap_at(h.rt(), 52, 50);
  h.advance_ms(1000);
  harness::tap_at(h.rt(), 50, 50);
  // Both ends lie inside the rectangle, which covers 30 to 70, so it is the distance of about 28
  // units that rules out a tap.
  harness::trace_path(h.rt(), {{40, 40}, {60, 60}});  // moved too far: no tap
  EXPECT_EQ(taps, (std::vector<int>{1, 2, 1}));
}

}  // namespace
