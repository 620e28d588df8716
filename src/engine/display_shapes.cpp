/*
 * Builds the shapes and supplies the geometry for their bounds and hits; size setters mark the
 * transform stale because the anchor offset depends on size.
 */
#include "engine/display_shapes.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Rect> Rect::create(double width, double height, double cornerRadius) {
  return std::shared_ptr<Rect>(new Rect(width, height, cornerRadius));
}
void Rect::set_width(double v) {
  width_ = v, mark_dirty();
}
void Rect::set_height(double v) {
  height_ = v, mark_dirty();
}

std::shared_ptr<Circle> Circle::create(double radius) {
  return std::shared_ptr<Circle>(new Circle(radius));
}
void Circle::set_radius(double r) {
  radius_ = r, mark_dirty();
}
bool Circle::hitsLocal(Point p) const {
  // Comparing squares avoids a root. For radius 5, (3, 4) hits since 25 <= 25, while (4, 4) misses
  // although it lies inside the box.
  return p.x * p.x + p.y * p.y <= radius_ * radius_;
}

std::shared_ptr<Line> Line::create(const std::vector<Point>& points) {
  return std::shared_ptr<Line>(new Line(points));
}

Bounds Line::localBounds() const {
  if (points_.empty()) return {};
  // Starting at zeros would stretch the box to the origin.
  Bounds b{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const Point& p : points_) {
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
  }
  return b;
}

}  // namespace engine
