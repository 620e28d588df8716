// Hit tests: containment of a point, and containment and overlap of axis-aligned rectangles,
// circles and diamonds (squares turned by 45 degrees). Pure geometry, no state.
//
// A rectangle is its corner with the smaller coordinates (x, y) and its size (w, h); a circle
// and a diamond are a centre and a radius (for a diamond, the distance from the centre to each
// corner along the axes). Boundaries count: touching is inside, and touching overlaps.
#pragma once

namespace tiltmoss::mod_collisions {

bool pointInRect(double px, double py, double x, double y, double w, double h);
bool pointInCircle(double px, double py, double cx, double cy, double r);
bool pointInDiamond(double px, double py, double cx, double cy, double r);

// Shape 1 lies within shape 2.
bool rectInRect(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2);
bool circleInCircle(double x1, double y1, double r1, double x2, double y2, double r2);
bool diamondInDiamond(double x1, double y1, double r1, double x2, double y2, double r2);

// The two shapes overlap or touch.
bool intersectRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2);
bool intersectCircles(double x1, double y1, double r1, double x2, double y2, double r2);
bool intersectDiamonds(double x1, double y1, double r1, double x2, double y2, double r2);
bool intersectRectWithCircle(double x, double y, double w, double h, double cx, double cy, double r);
bool intersectRectWithDiamond(double x, double y, double w, double h, double cx, double cy, double r);

}  // namespace tiltmoss::mod_collisions
