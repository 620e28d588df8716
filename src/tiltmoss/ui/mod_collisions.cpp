#include "tiltmoss/ui/mod_collisions.h"

#include <cmath>

namespace tiltmoss::mod_collisions {

namespace {

// The rectangle against a round or pointed shape of radius r: a centre within the rectangle's
// horizontal or vertical span only needs the radius to reach across that span's edge; a
// centre beyond a corner meets the rectangle only if that nearest corner lies in the shape.
template <class CornerInShape>
bool rect_against(double x, double y, double w, double h, double cx, double cy, double r,
                  CornerInShape corner_in) {
  if (x <= cx && cx <= x + w) return y + h >= cy - r && y <= cy + r;
  if (y <= cy && cy <= y + h) return x + w >= cx - r && x <= cx + r;
  const double kx = x < cx ? x + w : x;
  const double ky = y < cy ? y + h : y;
  return corner_in(kx, ky, cx, cy, r);
}

}  // namespace

bool pointInRect(double px, double py, double x, double y, double w, double h) {
  return x <= px && px <= x + w && y <= py && py <= y + h;
}

bool pointInCircle(double px, double py, double cx, double cy, double r) {
  const double dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

bool pointInDiamond(double px, double py, double cx, double cy, double r) {
  return std::abs(px - cx) + std::abs(py - cy) <= r;
}

bool rectInRect(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
  return x2 <= x1 && x1 + w1 <= x2 + w2 && y2 <= y1 && y1 + h1 <= y2 + h2;
}

bool circleInCircle(double x1, double y1, double r1, double x2, double y2, double r2) {
  if (r2 < r1) return false;
  const double dx = x1 - x2, dy = y1 - y2;
  return dx * dx + dy * dy <= (r2 - r1) * (r2 - r1);
}

bool diamondInDiamond(double x1, double y1, double r1, double x2, double y2, double r2) {
  if (r2 < r1) return false;
  return std::abs(x1 - x2) + std::abs(y1 - y2) <= r2 - r1;
}

bool intersectRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
  return x2 <= x1 + w1 && x1 <= x2 + w2 && y2 <= y1 + h1 && y1 <= y2 + h2;
}

bool intersectCircles(double x1, double y1, double r1, double x2, double y2, double r2) {
  const double dx = x1 - x2, dy = y1 - y2;
  return dx * dx + dy * dy <= (r1 + r2) * (r1 + r2);
}

bool intersectDiamonds(double x1, double y1, double r1, double x2, double y2, double r2) {
  return std::abs(x1 - x2) + std::abs(y1 - y2) <= r1 + r2;
}

bool intersectRectWithCircle(double x, double y, double w, double h, double cx, double cy, double r) {
  return rect_against(x, y, w, h, cx, cy, r, pointInCircle);
}

bool intersectRectWithDiamond(double x, double y, double w, double h, double cx, double cy, double r) {
  return rect_against(x, y, w, h, cx, cy, r, pointInDiamond);
}

}  // namespace tiltmoss::mod_collisions
