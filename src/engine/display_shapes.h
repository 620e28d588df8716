// Vector shapes: rectangles (rounded when given a corner radius), circles and lines.
#pragma once

#include <memory>
#include <vector>

#include "engine/display_object.h"

namespace engine {

// What every filled shape shares: fill and stroke.
class Shape : public DisplayObject {
 public:
  using DisplayObject::setFillColor;
  Color fillColor() const override { return fill_; }
  // Colour does not enter the transform, so nothing is marked dirty.
  void setFillColor(const Color& c) override { fill_ = c; }
  const Color& strokeColor() const { return stroke_; }
  double strokeWidth() const { return strokeWidth_; }
  void setStrokeColor(double r, double g, double b, double a = 1) { stroke_ = {r, g, b, a}; }
  void setStrokeColor(const Color& c) { stroke_ = c; }
  // The bounds of rectangles, circles and lines leave the stroke out, so a wider stroke changes
  // neither their size nor their hit area.
  void set_strokeWidth(double w) { strokeWidth_ = w; }

 protected:
  using DisplayObject::DisplayObject;

 private:
  Color fill_{1, 1, 1, 1};
  Color stroke_{0, 0, 0, 1};
  double strokeWidth_ = 0;
};

// Hits use the inherited box test, so the cut-off area of a rounded corner still counts as part of
// the rectangle.
class Rect : public Shape {
 public:
  // cornerRadius 0 is a plain rectangle.
  static std::shared_ptr<Rect> create(double width, double height, double cornerRadius = 0);

  double width() const override { return width_; }
  double height() const override { return height_; }
  void set_width(double v) override;
  void set_height(double v) override;
  double cornerRadius() const { return radius_; }
  void set_cornerRadius(double r) { radius_ = r; }
  // Centred on the origin, as the anchor offset expects: 100 x 40 spans -50 to 50 and -20 to 20.
  Bounds localBounds() const override { return {-width_ / 2, -height_ / 2, width_ / 2, height_ / 2}; }

 protected:
  Rect(double w, double h, double r) : Shape(Kind::Rect), width_(w), height_(h), radius_(r) {}

 private:
  double width_, height_, radius_;
};

// The size follows from the radius alone: set_width and set_height are not overridden and do
// nothing, so resize through set_radius.
class Circle : public Shape {
 public:
  static std::shared_ptr<Circle> create(double radius);

  double radius() const { return radius_; }
  void set_radius(double r);
  double width() const override { return radius_ * 2; }
  double height() const override { return radius_ * 2; }
  Bounds localBounds() const override { return {-radius_, -radius_, radius_, radius_}; }
  bool hitsLocal(Point local) const override;

 protected:
  explicit Circle(double r) : Shape(Kind::Circle), radius_(r) {}

 private:
  double radius_;
};

// A polyline through points given in the line's own coordinates, around its origin (the
// anchor does not move it). Its colour is the stroke colour.
class Line : public Shape {
 public:
  static std::shared_ptr<Line> create(const std::vector<Point>& points);

  const std::vector<Point>& points() const { return points_; }
  // The anchor offset is fixed at zero, so new points leave the transform valid and nothing needs
  // marking.
  void append(Point p) { points_.push_back(p); }
  Bounds localBounds() const override;
  // Walks all the points on each call. Points at x = 10 and x = 30 give a width of 20, wherever
  // the origin lies.
  double width() const override { return localBounds().width(); }
  double height() const override { return localBounds().height(); }
  // Touches pass through a line, even one that has listeners.
  bool hitsLocal(Point) const override { return false; }

 protected:
  explicit Line(std::vector<Point> pts) : Shape(Kind::Line), points_(std::move(pts)) {}
  // A size-based offset would shift the points as the line grows; zero keeps them where they were
  // given.
  Point anchorOffset() const override { return {0, 0}; }

 private:
  std::vector<Point> points_;
};

using RectPtr = std::shared_ptr<Rect>;
using CirclePtr = std::shared_ptr<Circle>;
using LinePtr = std::shared_ptr<Line>;

}  // namespace engine
