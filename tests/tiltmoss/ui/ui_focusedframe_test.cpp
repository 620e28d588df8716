// The framework's focus frame: its corner pieces (one strip more than the tour frame's, each
// centred on the hole's edge line), its strips' fill, and which touches its blockTouch takes.
#include "tiltmoss/ui/ui_focusedframe.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "support/harness.h"
#include "support/touch_helpers.h"

namespace {

namespace ff = tiltmoss::ui_focusedframe;

TEST(FrameworkFocusFrame, CornerPiecesHaveOneStripPerRadiusUnitCentredOnTheEdgeLine) {
  harness::Harness h;
  const auto widths = ff::corner_strip_widths(5);
  const double want[] = {0.101, 0.417, 1, 2, 5};
  ASSERT_EQ(widths.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(widths[i], want[i], 0.001);

  ff::Options o;
  o.rect = {0, 0, 300, 400};
  o.focusedRect = {50, 60, 100, 40};
  o.rounded = true;
  o.radius = 5;
  auto frame = ff::create(o);
  ASSERT_EQ(frame->numChildren(), 8);
  const double turns[] = {90, 180, 0, -90};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    auto piece = std::static_pointer_cast<engine::Group>(frame->child(4 + c));
    EXPECT_DOUBLE_EQ(piece->rotation(), turns[c]);
    ASSERT_EQ(piece->numChildren(), 5);
    for (int i = 1; i <= 5; ++i) {
      auto strip = std::static_pointer_cast<engine::Rect>(piece->child(i - 1));
      engine::Bounds b = strip->localBounds();
      engine::Point centre = strip->localToContent((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
      engine::Point in_piece = piece->contentToLocal(centre.x, centre.y);
      EXPECT_NEAR(in_piece.x, 0, 1e-9);          // centred on the edge line
      EXPECT_NEAR(in_piece.y, i - 5 - 1, 1e-9);  // centre row at i - r - 1
      EXPECT_NEAR(strip->width(), want[i - 1], 0.001);
      EXPECT_DOUBLE_EQ(strip->height(), 1);
      // No colour and no opacity given: opaque black, like the strips around the hole.
      EXPECT_EQ(strip->fillColor().r, 0);
      EXPECT_EQ(strip->fillColor().a, 1);
    }
  }
  // A square hole has no corner pieces.
  o.rounded = false;
  EXPECT_EQ(ff::create(o)->numChildren(), 4);
}

TEST(FrameworkFocusFrame, BlockTouchTakesTouchesOnTheDimmedPartOnly) {
  harness::Harness h;
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  int touches = 0, taps = 0;
  auto under = engine::display::newRect(nullptr, W / 2, H / 2, W, H);
  under->add_touch_listener([&](const engine::TouchEvent& e) {
    if (e.phase == "began") ++touches;
    return true;
  });
  under->add_tap_listener([&](const engine::TapEvent&) { return ++taps, true; });

  struct Case {
    const char* where;
    double x, y;
    bool blocked;  // with blockTouch
  };
  // Hole (100, 500) .. (300, 600), corner radius 20.
  const Case cases[] = {
      {"hole centre", 200, 550, false},
      {"hole, near its left edge", 110, 550, false},
      {"top strip", 50, 50, true},
      {"left strip", 50, 550, true},
      {"right strip", 400, 550, true},
      {"bottom strip", 200, 900, true},
      {"top-left corner piece", 101, 505, true},
  };
  for (bool block : {false, true}) {
    ff::Options o;
    o.rect = {0, 0, W, H};
    o.focusedRect = {100, 500, 200, 100};
    o.rounded = true;
    o.radius = 20;
    o.alpha = 0.5;
    o.blockTouch = block;
    auto frame = ff::create(o);
    engine::display::getCurrentStage().root()->insert(frame);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.where << (block ? " blocking" : " open"));
      touches = taps = 0;
      h.advance_ms(400);  // no double taps
      harness::tap_at(h.rt(), c.x, c.y);
      const int want = block && c.blocked ? 0 : 1;
      EXPECT_EQ(touches, want);
      EXPECT_EQ(taps, want);
    }
    frame->removeSelf();
  }
}

}  // namespace
