// Both two-axis scroll views with injected touches on the virtual clock: engagement on one or
// both axes, following at half speed near a limit, coasting along the main or engaged axis,
// the stop threshold, limits and their events, the Android box, drag directions, the scroll
// bar, locking, and options kept per view.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "common/map_scrollview_v1.h"
#include "common/map_scrollview_v2.h"
#include "engine/display.h"
#include "engine/display_image.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/touch.h"
#include "engine/widget_button.h"
#include "support/harness.h"

namespace {

namespace ms = common::map_scrollview;
using engine::json;

harness::Options profile(const char* name) {
  harness::Options o;
  o.profile = name;
  return o;
}

// A view of 300 x 400 at the top-left corner over content of 900 x 1600.
struct Fixture {
  // The box and the listener are set here whatever the caller passes, so a test's own options only
  // change the rest. The listener holds this, so a Fixture must stay where it was built.
  explicit Fixture(ms::Form form, const char* device = "ios", ms::Options o = {}) : h(profile(device)) {
    o.width = 300;
    o.height = 400;
    o.left = 0;
    o.top = 0;
    o.listener = [this](const json& e) { events.push_back(e); };
    view = form == ms::Form::First ? common::map_scrollview_v1::new_view(o)
                                   : common::map_scrollview_v2::new_view(o);
    engine::display::getCurrentStage().root()->insert(view);
    auto content = engine::Rect::create(900, 1600);
    // Anchored at its top-left corner, the content can run from 300 - 900 = -600 to 0 in x and
    // from 400 - 1600 = -1200 to 0 in y. The tests pick their start points by these limits; (-300,
    // -600) is the middle of both.
    content->set_anchorX(0);
    content->set_anchorY(0);
    view->insert_content(content);
    h.frames(1);  // the content size is taken 1 ms after the insert
  }
  auto& touch() { return h.rt().service<engine::Touch>(); }
  // began at (x, y), then each step, one frame apart; no release.
  void drag(double x, double y, const std::vector<std::pair<double, double>>& steps) {
    touch().inject("began", x, y);
    h.frames(1);
    for (auto [dx, dy] : steps) {
      x += dx;
      y += dy;
      touch().inject("moved", x, y);
      h.frames(1);
    }
    last_x = x;
    last_y = y;
  }
  // Further moves of the same touch.
  void move_on(const std::vector<std::pair<double, double>>& steps) {
    for (auto [dx, dy] : steps) {
      last_x += dx;
      last_y += dy;
      touch().inject("moved", last_x, last_y);
      h.frames(1);
    }
  }
  // Advances no frame: the event is handled inside inject, so a check right after this call sees
  // the view before any coasting step.
  void release() { touch().inject("ended", last_x, last_y); }
  engine::Point at() const { return view->getContentPosition(); }
  std::vector<json> limit_events() const {
    std::vector<json> out;
    for (const auto& e : events)
      if (e.contains("limitReached")) out.push_back(e);
    return out;
  }

  harness::Harness h;
  ms::ViewPtr view;
  std::vector<json> events;
  double last_x = 0, last_y = 0;
};

// A picture of w x h, all opaque white, written to the documents folder as name.
std::string write_white_png(harness::Harness& h, const std::string& name, int w, int h_px) {
  auto bmp = engine::image::make_bitmap(w, h_px);
  std::fill(bmp->rgba.begin(), bmp->rgba.end(), uint8_t{255});
  const std::string path = *h.rt().files().path_for(name, engine::Folder::Documents);
  // A failure is recorded but does not stop the helper: the ASSERT macros return without a value,
  // which a function returning a string cannot do.
  EXPECT_TRUE(engine::image::save_png(*bmp, path));
  return path;
}

engine::TouchEvent touch_event(const std::string& phase, double x, double y,
                               engine::DisplayObjectPtr target) {
  engine::TouchEvent e;
  e.phase = phase;
  e.x = e.xStart = x;
  e.y = e.yStart = y;
  e.id = 1;
  e.target = std::move(target);
  return e;
}

// ------------------------------------------------------------------ both forms

TEST(MapScrollView, RemovingAnInsertedObjectTakesTheContentSizeAgain) {
  for (auto form : {ms::Form::First, ms::Form::Second}) {
    SCOPED_TRACE(form == ms::Form::First ? "first" : "second");
    Fixture f(form);
    ASSERT_DOUBLE_EQ(f.view->scroll_height(), 1600);
    auto small = engine::Rect::create(500, 700);
    small->set_anchorX(0);
    small->set_anchorY(0);
    f.view->insert_content(small);
    f.h.frames(1);
    // Child 0 is the fixture's own 900 x 1600 content, inserted before the small one. Once it is
    // gone only the 500 x 700 rectangle is left to measure; a size that was only ever raised would
    // stay at 900 x 1600.
    auto big = f.view->collector()->child(0);
    big->removeSelf();
    f.h.frames(2);
    EXPECT_DOUBLE_EQ(f.view->scroll_width(), 500);
    EXPECT_DOUBLE_EQ(f.view->scroll_height(), 700);
    small->removeSelf();
    f.h.frames(2);
    EXPECT_DOUBLE_EQ(f.view->scroll_width(), 300) << "no smaller than the view";
    EXPECT_DOUBLE_EQ(f.view->scroll_height(), 400);
  }
}

// ------------------------------------------------------------------ first form

TEST(MapScrollViewFirstForm, TheMaskClipsTheViewAndBoundsItsTouches) {
  harness::Harness h(profile("ios"));
  // A mask of 200 x 300 centred on a view of 300 x 400 leaves (300 - 200) / 2 = 50 px at each side
  // and (400 - 300) / 2 = 50 px above and below. The point (20, 380) falls in that margin.
  write_white_png(h, "map_mask.png", 200, 300);
  for (auto form : {ms::Form::First, ms::Form::Second}) {
    SCOPED_TRACE(form == ms::Form::First ? "first" : "second");
    std::vector<json> events;
    ms::Options o;
    o.width = 300;
    o.height = 400;
    o.baseDir = engine::Folder::Documents;
    o.maskFile = "map_mask.png";
    o.listener = [&](const json& e) { events.push_back(e); };
    auto view = form == ms::Form::First ? common::map_scrollview_v1::new_view(o)
                                        : common::map_scrollview_v2::new_view(o);
    engine::display::getCurrentStage().root()->insert(view);
    auto& touch = h.rt().service<engine::Touch>();
    // Inside the view, outside the mask's box (x 50 .. 250, y 50 .. 350).
    touch.inject("began", 20, 380);
    touch.inject("ended", 20, 380);
    const size_t outside = events.size();
    touch.inject("began", 150, 200);
    touch.inject("ended", 150, 200);
    if (form == ms::Form::First) {
      ASSERT_TRUE(view->mask());
      EXPECT_DOUBLE_EQ(view->mask()->box().xMin, 50);
      EXPECT_DOUBLE_EQ(view->mask()->box().yMax, 350);
      EXPECT_EQ(outside, 0u) << "a touch outside the mask does not reach the view";
      EXPECT_EQ(events.size(), 2u);
    } else {
      EXPECT_FALSE(view->mask()) << "the second form's box clips; the mask has no effect";
      EXPECT_EQ(outside, 2u);
    }
    // Taken off the stage before the next round, so that this view gets none of the other form's
    // touches.
    view->removeSelf();
  }
}

TEST(MapScrollViewFirstForm, TakingTheFocusDropsTheButtonsPressedLookAndDragsFromThere) {
  Fixture f(ms::Form::First);
  f.view->scrollToPosition(0, -600, 0);
  f.h.frames(2);
  engine::widget::ButtonOptions bo;
  bo.label = "Go";
  bo.textOnly = true;
  bo.width = 120;
  bo.height = 80;
  auto button = engine::widget::Button::create(bo);
  button->set_x(150);
  button->set_y(800);  // at (150, 200) on the screen
  f.view->insert_content(button);
  f.h.frames(1);
  f.touch().inject("began", 150, 200);
  ASSERT_TRUE(button->pressed());
  // Called directly with a made-up event, in place of a listener on the button that passes its
  // touch on. The event's point is where the finger is, so the drag counts from (150, 200).
  f.view->takeFocus(touch_event("moved", 150, 200, button));
  EXPECT_FALSE(button->pressed());
  f.touch().inject("moved", 150, 190);
  // The two moves of 10 and 20 px up give -600 - 30 = -630: no pixel is lost to engagement.
  f.touch().inject("moved", 150, 170);
  EXPECT_DOUBLE_EQ(f.at().y, -630) << "the view drags from the hand-over";
  EXPECT_FALSE(button->pressed());
}

TEST(MapScrollViewFirstForm, ADiagonalMoveEngagesBothAxesAndCoastsAlongTheMainOne) {
  {
    Fixture f(ms::Form::First);
    f.view->scrollToPosition(-300, -600, 0);
    f.h.frames(2);
    f.drag(150, 200, {{3, 3}});
    EXPECT_TRUE(f.view->axis_x());
    EXPECT_TRUE(f.view->axis_y());
    EXPECT_DOUBLE_EQ(f.at().x, -297);
    EXPECT_DOUBLE_EQ(f.at().y, -597);
  }
  Fixture g(ms::Form::First);
  g.view->scrollToPosition(-300, -600, 0);
  g.h.frames(2);
  // The moves add up to -4 - 20 - 20 = -44 in x and -3 - 10 - 10 = -23 in y, with x the larger
  // part of each. The content follows both while held; after the release only x goes on.
  g.drag(150, 200, {{-4, -3}, {-20, -10}, {-20, -10}});
  EXPECT_EQ(g.view->main_direction(), "horizontal");
  const auto held = g.at();
  EXPECT_DOUBLE_EQ(held.x, -300 - 44);
  EXPECT_DOUBLE_EQ(held.y, -600 - 23);
  g.release();
  g.h.frames(10);
  EXPECT_LT(g.at().x, held.x) << "coasts on to the left";
  EXPECT_DOUBLE_EQ(g.at().y, held.y) << "and only along the main axis";
}

TEST(MapScrollViewFirstForm, WithTheMainAxisDisabledTheContentFollowsButDoesNotCoast) {
  ms::Options o;
  o.horizontalScrollDisabled = true;
  Fixture f(ms::Form::First, "ios", o);
  f.view->scrollToPosition(0, -600, 0);
  f.h.frames(2);
  // Mostly sideways moves would make the disabled axis the main one. The three 3 px steps still
  // move y by 9, but with no main direction the release has nothing to coast along.
  f.drag(150, 200, {{10, 3}, {10, 3}, {10, 3}});
  EXPECT_EQ(f.view->main_direction(), "");
  EXPECT_DOUBLE_EQ(f.at().y, -600 + 9);
  EXPECT_DOUBLE_EQ(f.at().x, 0);
  f.release();
  f.h.frames(10);
  EXPECT_DOUBLE_EQ(f.at().y, -600 + 9);
}

TEST(MapScrollViewFirstForm, ATouchLongerThanTheStopThresholdDoesNotCoast) {
  for (int held_ms : {200, 260}) {
    SCOPED_TRACE(held_ms);
    Fixture f(ms::Form::First);
    f.view->scrollToPosition(0, -600, 0);
    f.h.frames(2);
    f.touch().inject("began", 150, 300);
    // The three moves below take 3 frames of 1000 / 30 ms, 100 ms in all, so the wait is 100 or
    // 160 ms and the touch lasts 200 or 260 ms, on either side of the default 250 ms. Both rounds
    // end with the same 20 px steps, so only the length of the touch differs.
    f.h.advance_ms(held_ms - 3 * 1000.0 / 30);
    for (int i = 1; i <= 3; ++i) {
      f.touch().inject("moved", 150, 300 - 20 * i);
      f.h.frames(1);
    }
    f.touch().inject("ended", 150, 240);
    const double y = f.at().y;
    f.h.frames(5);
    if (held_ms > 250)
      EXPECT_DOUBLE_EQ(f.at().y, y);
    else
      EXPECT_LT(f.at().y, y - 5);
  }
}

TEST(MapScrollViewFirstForm, AFirstFormViewKeepsItsOwnStopThreshold) {
  ms::Options o;
  o.scrollStopThreshold = 1000;
  Fixture f(ms::Form::First, "ios", o);
  // A second view with the default threshold. If the threshold were shared between views, its 250
  // ms would replace the 1000 ms above and the touch below would not coast.
  ms::Options later;
  later.width = 300;
  later.height = 400;
  later.isBounceEnabled = false;
  auto other = common::map_scrollview_v1::new_view(later);  // made last, with the default 250 ms
  f.view->scrollToPosition(0, -600, 0);
  f.h.frames(2);
  f.touch().inject("began", 150, 300);
  f.h.advance_ms(600);
  for (int i = 1; i <= 3; ++i) {
    f.touch().inject("moved", 150, 300 - 20 * i);
    f.h.frames(1);
  }
  f.touch().inject("ended", 150, 240);
  const double y = f.at().y;
  f.h.frames(5);
  EXPECT_LT(f.at().y, y - 5) << "a touch of 700 ms is within this view's threshold";
}

TEST(MapScrollViewFirstForm, NearALimitTheContentMovesAtHalfSpeedAndStopsOnIt) {
  Fixture f(ms::Form::First);
  // 60 px from the top limit (y 0): whole steps, then half steps in the last 50 px.
  f.view->scrollToPosition(0, -60, 0);
  f.h.frames(2);
  f.drag(150, 100, {{0, 3}, {0, 5}});
  EXPECT_DOUBLE_EQ(f.at().y, -52);
  // The zone is judged by where a step starts: from -52 the 10 px still count in full, to -42,
  // though they end inside it. The next step starts at -42 and is halved, to -37.
  f.move_on({{0, 10}});
  EXPECT_DOUBLE_EQ(f.at().y, -42);
  f.move_on({{0, 10}});
  EXPECT_DOUBLE_EQ(f.at().y, -37);
  // At 5 px a move the eighth one covers the remaining 37 px; the other 22 must leave the content
  // on the limit.
  std::vector<std::pair<double, double>> small(30, {0, 10});
  f.move_on(small);
  EXPECT_DOUBLE_EQ(f.at().y, 0) << "stops on the limit";
}

TEST(MapScrollViewFirstForm, CoastingIntoALimitStopsOnItWithOneLimitEvent) {
  Fixture f(ms::Form::First);
  f.view->scrollToPosition(0, -100, 0);
  f.h.frames(2);
  // The finger lets go at -100 + 3 + 30 + 40 = -27, so coasting has to cover the last 27 px. The
  // two seconds after that would show a limit event repeated on later frames.
  f.drag(150, 100, {{0, 3}, {0, 30}, {0, 40}});
  f.release();
  f.h.advance_ms(2000);
  EXPECT_DOUBLE_EQ(f.at().y, 0);
  auto limits = f.limit_events();
  ASSERT_EQ(limits.size(), 1u);
  EXPECT_EQ(limits[0]["direction"], "down");
  EXPECT_EQ(limits[0]["limitReached"], true);
  EXPECT_FALSE(f.view->coasting());
}

TEST(MapScrollViewFirstForm, OnAndroidATouchInsideTwentyPixelsNeverDrags) {
  Fixture f(ms::Form::First, "android");
  f.view->scrollToPosition(0, -600, 0);
  f.h.frames(2);
  // The distance from the start grows to 5, 12 and 17 px on each axis. The finger ends about 24 px
  // away in a straight line, so the limit of 20 is taken per axis. Until it is passed, each move
  // is reported to the listener as another began.
  f.drag(150, 200, {{5, 5}, {7, 7}, {5, 5}});
  EXPECT_DOUBLE_EQ(f.at().y, -600);
  std::vector<std::string> phases;
  for (const auto& e : f.events)
    if (!e.contains("limitReached")) phases.push_back(e["phase"]);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "began", "began", "began"}));
}

TEST(MapScrollViewFirstForm, VelocityIsCappedSlowedByFrictionAndStopsBelowAHundredth) {
  Fixture f(ms::Form::First);
  f.view->scrollToPosition(0, -800, 0);
  f.h.frames(2);
  // 150 px in one frame of 33.3 ms is 4.5 px per ms, cut to 1.5 with the sign kept. The drag ends
  // at -953, and two coasting frames of at most 50 px each cannot reach the limit at -1200, which
  // would spoil the friction check.
  f.drag(150, 300, {{0, -3}, {0, -150}});
  EXPECT_DOUBLE_EQ(f.view->velocity(), -1.5);
  f.release();
  f.h.frames(1);
  const double v1 = f.view->velocity();
  f.h.frames(1);
  EXPECT_NEAR(f.view->velocity(), v1 * 0.972, 1e-9);
  // A gentle flick glides to a stop below a hundredth of a pixel per ms, short of any limit.
  Fixture g(ms::Form::First);
  g.view->scrollToPosition(0, -800, 0);
  g.h.frames(2);
  // 3 px a frame is 0.09 px per ms. At a factor of 0.972 a frame this drops below 0.01 after some
  // 78 frames, about 2.6 s, with the content moved by roughly 100 px.
  g.drag(150, 300, {{0, -3}, {0, -3}});
  g.release();
  g.h.frames(3);
  EXPECT_TRUE(g.view->coasting());
  g.h.advance_ms(8000);
  EXPECT_FALSE(g.view->coasting());
  EXPECT_EQ(g.view->velocity(), 0);
  EXPECT_GT(g.at().y, -1200);
  EXPECT_TRUE(g.limit_events().empty());
}

TEST(MapScrollViewFirstForm, TheFirstVelocitySampleMeasuresFromTheTouchNotFromTheRunsStart) {
  Fixture f(ms::Form::First);
  f.view->scrollToPosition(0, -800, 0);
  // Ten idle seconds put the wrong answer close to the right one: about -800 px over 10 s is -0.08
  // px per ms against -0.09 for the touch, hence the narrow tolerance below.
  f.h.advance_ms(10000);
  f.drag(150, 300, {{0, -3}});
  f.h.frames(0);
  // One frame of 3 px: about 0.09 px per ms, not the content's whole offset over ten seconds.
  EXPECT_NEAR(f.view->velocity(), -3 / (1000.0 / 30), 1e-4);
}

// ------------------------------------------------------------------ second form

TEST(MapScrollViewSecondForm, AnAxisEngagesPastTwelvePixelsAndNoOtherJoins) {
  Fixture f(ms::Form::Second);
  f.view->scrollToPosition(-300, -600, 0);
  f.h.frames(2);
  // 10 px on each axis stays below the threshold of 12. The next move makes it 13 across and 11
  // down, so x alone engages.
  f.drag(150, 200, {{10, 10}});
  EXPECT_FALSE(f.view->axis_x() || f.view->axis_y());
  f.move_on({{3, 1}});
  EXPECT_TRUE(f.view->axis_x());
  EXPECT_FALSE(f.view->axis_y());
  const double y = f.at().y;
  // The finger is now 51 and then 91 px below its start, far beyond 12, yet y stays out because x
  // was engaged first.
  f.move_on({{0, 40}, {5, 40}});
  EXPECT_DOUBLE_EQ(f.at().y, y) << "vertical finger movement is ignored";
}

TEST(MapScrollViewSecondForm, ThirteenPixelsOnBothAxesAtOnceEngagesBoth) {
  Fixture f(ms::Form::Second);
  f.view->scrollToPosition(-300, -600, 0);
  f.h.frames(2);
  // One move takes both axes past 12 together, so neither is engaged first and shuts the other
  // out.
  f.drag(150, 200, {{13, 13}});
  EXPECT_TRUE(f.view->axis_x());
  EXPECT_TRUE(f.view->axis_y());
}

TEST(MapScrollViewSecondForm, MovesCarryTheDirectionAndTheReleaseNone) {
  Fixture f(ms::Form::Second);
  f.view->scrollToPosition(-300, -600, 0);
  f.h.frames(2);
  f.drag(100, 200, {{13, 0}, {20, 0}, {20, 0}});
  f.release();
  ASSERT_GE(f.events.size(), 5u);
  EXPECT_EQ(f.events[3]["direction"], "right");
  EXPECT_EQ(f.events.back()["phase"], "ended");
  EXPECT_FALSE(f.events.back().contains("direction"));
}

TEST(MapScrollViewSecondForm, TwoZeroStepsInARowLeaveTheDragWithoutADirection) {
  // Per axis: a drag that engages it alone, then two moves across it (each a zero step of the
  // engaged axis; the other axis stays below its threshold).
  struct Case {
    const char* axis;
    std::vector<std::pair<double, double>> drag;
    std::pair<double, double> across;
    const char* direction;
  };
  const Case cases[] = {
      {"horizontal", {{13, 0}, {20, 0}}, {0, 5}, "right"},
      {"vertical", {{0, 13}, {0, 20}}, {5, 0}, "down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    Fixture f(ms::Form::Second);
    f.view->scrollToPosition(-300, -600, 0);
    f.h.frames(2);
    f.drag(100, 200, c.drag);
    f.move_on({c.across});  // a zero step: the previous step's direction holds
    f.move_on({c.across});  // a second one: none
    f.release();
    const size_t n = f.events.size();
    // Counted from the end: n - 1 is the ended, n - 2 and n - 3 the second and first move across,
    // n - 4 the last step of the drag.
    ASSERT_GE(n, 5u);
    EXPECT_EQ(f.events[n - 4]["direction"], c.direction);
    EXPECT_EQ(f.events[n - 3]["direction"], c.direction);
    EXPECT_FALSE(f.events[n - 2].contains("direction"));
  }
}

TEST(MapScrollViewSecondForm, TakingTheFocusFromAnotherViewsContentMakesThatViewLetGo) {
  Fixture f(ms::Form::Second);
  ms::Options o;
  o.width = 300;
  o.height = 400;
  auto other = common::map_scrollview_v2::new_view(o);
  f.touch().inject("began", 150, 200);
  ASSERT_TRUE(f.view->has_focus());
  // The other view is not on the stage and got no touch. The event's target, the first view's
  // content, is the one thing in the call that points to the view that has to let go.
  other->takeFocus(touch_event("moved", 150, 200, f.view->getView()));
  EXPECT_FALSE(f.view->has_focus());
  EXPECT_TRUE(other->has_focus());
}

TEST(MapScrollViewSecondForm, TheFirstBarOfARunPutsItsViewAtTheTopOfItsContent) {
  harness::Harness h(profile("ios"));
  auto make = [&h] {
    ms::Options o;
    o.width = 300;
    o.height = 400;
    o.topPadding = 30;
    auto v = common::map_scrollview_v2::new_view(o);
    h.frames(1);
    // Moved by hand, so that a different position afterwards comes from making the bar. Both views
    // share one harness and thus one run: the first ends at its topPadding of 30, the second
    // stays.
    v->getView()->set_y(-600);
    v->setScrollHeight(1600);  // a bar 2 ms later
    h.frames(2);
    return v;
  };
  auto first = make();
  ASSERT_TRUE(first->scroll_bar());
  EXPECT_DOUBLE_EQ(first->getContentPosition().y, 30);
  EXPECT_DOUBLE_EQ(first->scroll_bar()->y(), 0);
  auto second = make();
  ASSERT_TRUE(second->scroll_bar());
  EXPECT_DOUBLE_EQ(second->getContentPosition().y, -600) << "only the first bar of the run";
}

TEST(MapScrollViewSecondForm, TheBarIsMadeOfTheSheetsThreeImages) {
  harness::Harness h(profile("ios"));
  const std::string sheet_png = write_white_png(h, "bar_sheet.png", 8, 30);
  ms::Options o;
  o.width = 300;
  o.height = 400;
  o.scrollBarOptions.sheet =
      engine::ImageSheet::create(sheet_png, {{"width", 8}, {"height", 10}, {"numFrames", 3}});
  ASSERT_TRUE(o.scrollBarOptions.sheet);
  auto v = common::map_scrollview_v2::new_view(o);
  auto content = engine::Rect::create(300, 1600);
  content->set_anchorX(0);
  content->set_anchorY(0);
  v->insert_content(content);
  h.frames(2);
  ASSERT_TRUE(v->scroll_bar());
  const auto& parts = v->scroll_bar()->children();
  ASSERT_EQ(parts.size(), 3u);
  // Top, middle and bottom stacked with no gap over the bar's 100 units.
  const double ys[] = {0, 10, 90}, hs[] = {10, 80, 10};
  // The bar is 400 * 400 / 1600 = 100 long. The two ends keep their 10 units and the middle is
  // stretched over the 80 between them, from 10 to 90.
  for (size_t i = 0; i < 3; ++i) {
    auto img = std::dynamic_pointer_cast<engine::Image>(parts[i]);
    ASSERT_TRUE(img) << i;
    EXPECT_DOUBLE_EQ(img->y(), ys[i]) << i;
    EXPECT_DOUBLE_EQ(img->height(), hs[i]) << i;
    EXPECT_DOUBLE_EQ(img->width(), 8) << i;
  }
}

TEST(MapScrollViewSecondForm, AReleasePastTheTopOrBottomPutsTheContentBackAtOnce) {
  Fixture f(ms::Form::Second);
  f.view->scrollToPosition(0, -60, 0);
  f.h.frames(2);
  f.drag(150, 100, {{0, 110}});  // one whole step from outside the slow zone: past the top
  EXPECT_DOUBLE_EQ(f.at().y, 50);
  // No frame runs before the check, so a return spread over time would still show 50 here.
  f.release();
  EXPECT_DOUBLE_EQ(f.at().y, 0);
}

TEST(MapScrollViewSecondForm, TheBarIsTheViewsShareOfTheContentAndFadesUnlessAskedNotTo) {
  EXPECT_DOUBLE_EQ(ms::bar_length(400, 1600), 100);
  // The view's share would be 400 * 400 / 8000 = 20, so the shortest bar, 24, applies.
  EXPECT_DOUBLE_EQ(ms::bar_length(400, 8000), 24);
  for (bool auto_hide : {true, false}) {
    SCOPED_TRACE(auto_hide);
    ms::Options o;
    o.autoHideScrollBar = auto_hide;
    Fixture f(ms::Form::Second, "ios", o);
    f.h.frames(2);
    ASSERT_TRUE(f.view->scroll_bar());
    EXPECT_DOUBLE_EQ(f.view->bar_length(), 100);
    EXPECT_DOUBLE_EQ(f.view->scroll_bar()->alpha(), auto_hide ? 0 : 1);
    f.drag(150, 300, {{0, -13}, {0, -40}, {0, -40}});
    EXPECT_DOUBLE_EQ(f.view->scroll_bar()->alpha(), 1);
    // The bar has 400 - 100 = 300 units to travel while the content travels 1600 - 400 = 1200, so
    // it moves a quarter as far: content at -40 puts it at 10.
    EXPECT_NEAR(f.view->scroll_bar()->y(), -f.at().y * 300 / 1200, 1e-9);
    f.release();
    f.h.advance_ms(6000);
    EXPECT_DOUBLE_EQ(f.view->scroll_bar()->alpha(), auto_hide ? 0 : 1);
  }
}

TEST(MapScrollViewSecondForm, ContentNoTallerThanTheViewGetsNoBar) {
  ms::Options o;
  o.scrollHeight = 400;
  Fixture f(ms::Form::Second, "ios", o);
  // The fixture's content is 1600 high, but the height set here counts. It stays at 300 although
  // the view is 400 high, whereas a height measured from inserted objects is raised to the view's.
  f.view->setScrollHeight(300);
  f.h.frames(3);
  EXPECT_DOUBLE_EQ(f.view->scroll_height(), 300);
  EXPECT_FALSE(f.view->scroll_bar());
}

TEST(MapScrollViewSecondForm, UnlockingEnablesVerticalScrollingEvenWhenTheOptionsDisabledIt) {
  ms::Options o;
  o.verticalScrollDisabled = true;
  Fixture f(ms::Form::Second, "ios", o);
  f.view->setIsLocked(json("no"));  // not a boolean: nothing
  EXPECT_FALSE(f.view->locked());
  f.view->setIsLocked(true);
  EXPECT_TRUE(f.view->locked());
  // Locking and unlocking does not lead back to the start: unlocking turns vertical scrolling on
  // whatever the options said, and the bar appears with it.
  f.view->setIsLocked(false);
  f.h.frames(2);
  f.drag(150, 300, {{0, -13}, {0, -40}});
  EXPECT_LT(f.at().y, 0);
  EXPECT_TRUE(f.view->scroll_bar());
}

TEST(MapScrollViewSecondForm, EachViewKeepsItsOwnOptions) {
  harness::Harness h(profile("ios"));
  auto make = [](bool hide) {
    ms::Options o;
    o.width = 300;
    o.height = 400;
    o.hideScrollBar = hide;
    o.scrollBarOptions.width = hide ? 20 : 6;
    auto v = common::map_scrollview_v2::new_view(o);
    auto content = engine::Rect::create(300, 1600);
    v->insert_content(content);
    return v;
  };
  // Both views exist before the first frame, while their bars are still to come. Options held in
  // common would by then be those of the second view.
  auto plain = make(false);
  auto hidden = make(true);
  h.frames(3);
  EXPECT_TRUE(plain->scroll_bar()) << "the view made later does not take the bar away";
  EXPECT_FALSE(hidden->scroll_bar());
  EXPECT_DOUBLE_EQ(plain->options().scrollBarOptions.width, 6);
}

}  // namespace
