// The tour's spotlight frame: strip and corner geometry, and touches kept to the free region.
#include "game/ui_focusedframe.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "support/harness.h"
#include "support/touch_helpers.h"

namespace {

namespace ff = game::ui_focusedframe;

struct Placed {
  double x, y, w, h;
};

// Reads the raw position without correcting for the anchor; for the strips that is the top left
// corner.
Placed placed(const engine::DisplayObjectPtr& o) {
  return {o->x(), o->y(), o->width(), o->height()};
}

TEST(FocusedFrame, StripsSurroundTheHoleAndCornersAreTurnedToItsCorners) {
  harness::Harness h;
  ff::Options o;
  o.rect = {10, 20, 300, 400};
  // Measured from the corner of rect, not from the stage: the hole spans x 10 + 50 = 60 to 192 and
  // y 20 + 60 = 80 to 146.
  o.focusedRect = {50, 60, 132, 66};
  o.rounded = true;
  o.radius = 5;
  o.alpha = 0.5;
  auto frame = ff::create(o);
  ASSERT_EQ(frame->numChildren(), 8);  // four strips, four corners, no blockers

  struct Case {
    int index;
    Placed want;
  };
  // Top and bottom take the full width, while left and right are only as tall as the hole, so the
  // half-transparent strips never overlap and darken. The right strip is 310 - 192 = 118 wide and
  // the bottom one 420 - 146 = 274 tall.
  const Case strips[] = {
      {0, {10, 20, 300, 60}},    // top
      {1, {10, 80, 50, 66}},     // left
      {2, {192, 80, 118, 66}},   // right
      {3, {10, 146, 300, 274}},  // bottom
  };
  for (const Case& c : strips) {
    SCOPED_TRACE(c.index);
    Placed p = placed(frame->child(c.index));
    EXPECT_DOUBLE_EQ(p.x, c.want.x);
    EXPECT_DOUBLE_EQ(p.y, c.want.y);
    EXPECT_DOUBLE_EQ(p.w, c.want.w);
    EXPECT_DOUBLE_EQ(p.h, c.want.h);
    auto rect = std::static_pointer_cast<engine::Rect>(frame->child(c.index));
    EXPECT_DOUBLE_EQ(rect->fillColor().a, 0.5);
  }

  struct Corner {
    int index;
    double x, y, turn;
  };
  // One shape serves all four corners: it fits the bottom left unturned, and the others are
  // rotations of it about their hole corner.
  const Corner corners[] = {{4, 60, 80, 90}, {5, 192, 80, 180}, {6, 60, 146, 0}, {7, 192, 146, -90}};
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.index);
    auto piece = std::static_pointer_cast<engine::Group>(frame->child(c.index));
    EXPECT_DOUBLE_EQ(piece->x(), c.x);
    EXPECT_DOUBLE_EQ(piece->y(), c.y);
    EXPECT_DOUBLE_EQ(piece->rotation(), c.turn);
    ASSERT_EQ(piece->numChildren(), 4);
    // Before turning, the rows sit at y -4 to -1, which is the row number minus the radius of 5.
    for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(piece->child(i - 1)->y(), i - 5);
  }
}

TEST(FocusedFrame, CornerStripWidthsFollowTheCircle) {
  const auto w = ff::corner_strip_widths(5);
  ASSERT_EQ(w.size(), 4u);
  // Row i is 5 - sqrt(25 - i * i) wide: row 3 gives 5 - 4 = 1 and row 4 gives 5 - 3 = 2.
  const double want[] = {0.101, 0.417, 1, 2};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(w[i], want[i], 0.001);
  // There are radius - 1 rows, so a radius of 1 leaves none.
  EXPECT_TRUE(ff::corner_strip_widths(1).empty());
}

TEST(FocusedFrame, SquareHoleHasNoCornerPieces) {
  harness::Harness h;
  ff::Options o;
  o.rect = {0, 0, 100, 100};
  o.focusedRect = {10, 10, 20, 20};
  EXPECT_EQ(ff::create(o)->numChildren(), 4);
}

TEST(FocusedFrame, BlockersLetTouchesThroughOnlyInsideTheFreeRegion) {
  harness::Harness h;
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  // Something below that counts the touches reaching it.
  int reached = 0;
  auto under = engine::display::newRect(nullptr, W / 2, H / 2, W, H);
  under->add_touch_listener([&](const engine::TouchEvent& e) {
    // A tap sends more than one phase; counting only the first makes one tap count once.
    if (e.phase == "began") ++reached;
    return true;
  });

  ff::Options o;
  o.rect = {0, 0, W, H};
  o.focusedRect = {100, 500, 66, 66};
  // Given by its centre and size, unlike focusedRect, which starts at its top left corner.
  o.blockrect = ff::Box{320, 600, 400, 300};  // free from x 120..520, y 450..750
  auto frame = ff::create(o);
  // Inserted after the counting rectangle, so the frame lies above it and meets touches first.
  engine::display::getCurrentStage().root()->insert(frame);

  struct Case {
    double x, y;
    bool through;
  };
  // The inner corner points lie 5 units inside the free region and the side points 10 outside it.
  // The point 125,455 passes although it is above the hole, so blockrect decides and not
  // focusedRect.
  const Case cases[] = {
      {320, 600, true},  {125, 455, true},  {515, 745, true},  // inside
      {320, 440, false}, {320, 760, false},                    // above, below
      {110, 600, false}, {530, 600, false},                    // left, right
      {20, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    reached = 0;
    harness::tap_at(h.rt(), c.x, c.y);
    EXPECT_EQ(reached, c.through ? 1 : 0);
  }
}

TEST(FocusedFrame, WithoutBlockersEveryTouchReachesWhatLiesBelow) {
  harness::Harness h;
  const double W = engine::display::contentWidth(), H = engine::display::contentHeight();
  int reached = 0;
  auto under = engine::display::newRect(nullptr, W / 2, H / 2, W, H);
  under->add_touch_listener([&](const engine::TouchEvent& e) {
    if (e.phase == "began") ++reached;
    return true;
  });
  ff::Options o;
  o.rect = {0, 0, W, H};
  o.focusedRect = {100, 500, 66, 66};
  o.rounded = true;
  o.radius = 5;
  engine::display::getCurrentStage().root()->insert(ff::create(o));
  harness::tap_at(h.rt(), 20, 20);
  // This point is inside the hole, which spans 100 to 166 by 500 to 566, while the tap before it
  // lands on a strip; both must count.
  harness::tap_at(h.rt(), 130, 530);
  EXPECT_EQ(reached, 2);
}

}  // namespace
