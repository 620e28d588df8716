// Hit tests as tables: boundaries count as inside and as overlapping, containment refuses a
// larger inner shape, and the rectangle against a circle or diamond takes the nearest corner
// when the centre lies beyond one.
#include "tiltmoss/ui/mod_collisions.h"

#include <gtest/gtest.h>

namespace {

using namespace tiltmoss::mod_collisions;

// The call is made while the table is being built, so got already holds the result when the loop
// compares it; what is the only clue to the row in a failure message.
struct Case {
  const char* what;
  bool got, want;
};

// One table serves three shapes, the circle and the diamond both touching the middles of the
// square's sides. A point near a corner therefore leaves the diamond first, then the circle, and
// the square last.
TEST(HitTests, PointsOnEdgesCornersAndRimsAreInside) {
  struct Point {
    double px, py;
    bool rect, circle, diamond;  // against (0, 0, 10, 10), the circle and diamond at (5, 5) radius 5
  };
  // From the centre, (7.5, 7.5) is 2.5 + 2.5 = 5 away by the diamond's measure, exactly on its
  // rim. (8, 8) gives 6 and is outside it, but 9 + 9 = 18 is within the circle's 25. (8.6, 8.6)
  // gives 25.92 and leaves the circle too.
  const Point cases[] = {
      {5, 5, true, true, true},        {0, 0, true, false, false},      {10, 10, true, false, false},
      {10, 5, true, true, true},       {5, 0, true, true, true},        {0, 5, true, true, true},
      {7.5, 7.5, true, true, true},    {8, 8, true, true, false},       {8.6, 8.6, true, false, false},
      {10.01, 5, false, false, false}, {5, -0.01, false, false, false},
  };
  for (const Point& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
    EXPECT_EQ(pointInRect(c.px, c.py, 0, 0, 10, 10), c.rect);
    EXPECT_EQ(pointInCircle(c.px, c.py, 5, 5, 5), c.circle);
    EXPECT_EQ(pointInDiamond(c.px, c.py, 5, 5, 5), c.diamond);
  }
}

// The inner shape comes first in each call. A circle fits when the centre distance plus its radius
// is at most the outer radius: 5 + 1 = 6 fits in 6, and 5 + 1.1 does not. Diamonds add the two
// axis distances instead, 2 + 1 + 3 = 6. The larger shapes on the same centre matter because
// comparing squares alone, 0 against (4 - 5) squared, would let them pass.
TEST(HitTests, Containment) {
  const Case cases[] = {
      {"rect inside", rectInRect(2, 2, 3, 3, 0, 0, 10, 10), true},
      {"rect equal", rectInRect(0, 0, 10, 10, 0, 0, 10, 10), true},
      {"rect over the right edge", rectInRect(8, 2, 3, 3, 0, 0, 10, 10), false},
      {"rect over the top edge", rectInRect(2, -1, 3, 3, 0, 0, 10, 10), false},
      {"larger circle, same centre", circleInCircle(0, 0, 5, 0, 0, 4), false},
      {"equal circles", circleInCircle(3, 4, 5, 3, 4, 5), true},
      {"circle touching inside", circleInCircle(3, 4, 1, 0, 0, 6), true},
      {"circle poking out", circleInCircle(3, 4, 1.1, 0, 0, 6), false},
      {"larger diamond, same centre", diamondInDiamond(0, 0, 5, 0, 0, 4), false},
      {"equal diamonds", diamondInDiamond(1, 1, 2, 1, 1, 2), true},
      {"diamond touching inside", diamondInDiamond(2, 1, 3, 0, 0, 6), true},
      {"diamond poking out", diamondInDiamond(2, 1, 3.1, 0, 0, 6), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Most shapes come in pairs, one just touching and one short by 0.1, so a changed comparison shows
// up. From (13, 14) the corner (10, 10) is 3 and 4 away, which is 5 for a circle but 7 for a
// diamond. Beside a side, only the distance straight to it counts: the circle at (5, -3) needs a
// radius of 3.
TEST(HitTests, Overlaps) {
  const Case cases[] = {
      {"rects sharing a corner", intersectRects(0, 0, 10, 10, 10, 10, 5, 5), true},
      {"rects sharing an edge", intersectRects(0, 0, 10, 10, 10, 0, 5, 5), true},
      {"rects apart", intersectRects(0, 0, 10, 10, 10.5, 0, 5, 5), false},
      {"rect within rect", intersectRects(0, 0, 10, 10, 2, 2, 1, 1), true},
      {"circles touching", intersectCircles(0, 0, 2, 3, 4, 3), true},
      {"circles apart", intersectCircles(0, 0, 2, 3, 4, 2.9), false},
      {"diamonds touching", intersectDiamonds(0, 0, 3, 3, 4, 4), true},
      {"diamonds apart", intersectDiamonds(0, 0, 3, 3, 4, 3.9), false},
      {"circle at the corner (10, 10), distance 5", intersectRectWithCircle(0, 0, 10, 10, 13, 14, 5), true},
      {"circle short of the corner", intersectRectWithCircle(0, 0, 10, 10, 13, 14, 4.9), false},
      {"circle above, within the span", intersectRectWithCircle(0, 0, 10, 10, 5, -3, 3), true},
      {"circle above, out of reach", intersectRectWithCircle(0, 0, 10, 10, 5, -3, 2.9), false},
      {"circle to the left, within the span", intersectRectWithCircle(0, 0, 10, 10, -2, 5, 2), true},
      {"circle at the corner (0, 0)", intersectRectWithCircle(0, 0, 10, 10, -3, -4, 5), true},
      {"circle centre inside", intersectRectWithCircle(0, 0, 10, 10, 5, 5, 0.1), true},
      {"diamond at the corner, 3 + 4 <= 7", intersectRectWithDiamond(0, 0, 10, 10, 13, 14, 7), true},
      {"diamond short of the corner", intersectRectWithDiamond(0, 0, 10, 10, 13, 14, 6.9), false},
      {"diamond below, within the span", intersectRectWithDiamond(0, 0, 10, 10, 5, 12, 2), true},
      {"diamond right, out of reach", intersectRectWithDiamond(0, 0, 10, 10, 13, 5, 2.9), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

}  // namespace
