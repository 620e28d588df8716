/*
 * Draws a dimmed area with a rectangular hole as plain rectangles in one group. create turns the
 * radius into a list of corner strips and hands it to build, which lays four rectangles around the
 * hole and sets a turned copy of the strips on each hole corner. Each rectangle comes from
 * add_rect, so colour, opacity and touch blocking are applied in one place.
 */
#include "tiltmoss/ui/ui_focusedframe.h"

#include <algorithm>
#include <cmath>

namespace tiltmoss::ui_focusedframe {

namespace {

engine::GroupPtr corner_piece(const Options& o, const std::vector<Strip>& corner, double x, double y,
                              double turn) {
  auto piece = engine::Group::create();
  for (const Strip& s : corner) add_rect(piece, s.left, s.top, s.width, 1, o);
  piece->set_x(x);
  piece->set_y(y);
  // The piece turns about its own origin, which x and y have put on the hole corner, so one set of
  // strips serves all four.
  piece->set_rotation(turn);
  return piece;
}

}  // namespace

std::vector<double> corner_strip_widths(int radius) {
  std::vector<double> out;
  const double r = radius;
  // Radius 5 gives 1 for i = 3, 2 for i = 4 and 5 for i = 5. A radius of 0 or less gives no
  // strips, and the corners stay square. The cast keeps i * i from overflowing int.
  for (int i = 1; i <= radius; ++i) out.push_back(r - std::sqrt(r * r - static_cast<double>(i) * i));
  return out;
}

engine::RectPtr add_rect(const engine::GroupPtr& parent, double x, double y, double w, double h,
                         const Options& fill) {
  auto rect = engine::Rect::create(std::max(0.0, w), std::max(0.0, h));
  // With both anchors at 0, x and y mean the top-left corner, which the sums in build rely on.
  rect->set_anchorX(0);
  rect->set_anchorY(0);
  rect->set_x(x);
  rect->set_y(y);
  rect->setFillColor(fill.r, fill.g, fill.b, fill.alpha);
  if (fill.blockTouch) swallow(rect);
  parent->insert(rect);
  return rect;
}

void swallow(const engine::DisplayObjectPtr& obj) {
  obj->set_isHitTestable(true);
  // Touches and taps reach separate listeners, so both have to be claimed.
  obj->add_touch_listener([](const engine::TouchEvent&) { return true; });
  obj->add_tap_listener([](const engine::TapEvent&) { return true; });
}

engine::GroupPtr build(const Options& o, const std::vector<Strip>& corner) {
  auto frame = engine::Group::create();
  const auto& [rx, ry, rw, rh] = o.rect;
  const auto& [fx, fy, fw, fh] = o.focusedRect;
  // The strips meet without overlapping, as an overlap would look darker at partial opacity. For
  // an area of 320 x 480 at 0, 0 and a hole of 50 x 40 at 100, 200, the left strip is 100 wide,
  // the right one starts at 150 and is 170 wide, and the bottom one starts at 240.
  add_rect(frame, rx, ry, rw, fy, o);
  add_rect(frame, rx, ry + fy, fx, fh, o);
  add_rect(frame, rx + fx + fw, ry + fy, rw - fx - fw, fh, o);
  add_rect(frame, rx, ry + fy + fh, rw, rh - fy - fh, o);
  if (o.rounded && !corner.empty()) {
    // Unturned, a piece is what lies outside a rounded bottom-left hole corner; clockwise
    // turns (y down) carry it to the other three.
    frame->insert(corner_piece(o, corner, rx + fx, ry + fy, 90));
    frame->insert(corner_piece(o, corner, rx + fx + fw, ry + fy, 180));
    frame->insert(corner_piece(o, corner, rx + fx, ry + fy + fh, 0));
    frame->insert(corner_piece(o, corner, rx + fx + fw, ry + fy + fh, -90));
  }
  return frame;
}

engine::GroupPtr create(const Options& o) {
  // Strip i of r, each centred on the piece's vertical edge line, its centre row at i - r - 1.
  std::vector<Strip> corner;
  const std::vector<double> widths = corner_strip_widths(o.radius);
  for (int i = 1; i <= static_cast<int>(widths.size()); ++i) {
    const double w = widths[static_cast<size_t>(i - 1)];
    // For radius 5, strip 5 is 5 wide with its top at -1.5, and strip 1 is about 0.1 wide with its
    // top at -5.5: the piece narrows away from the corner.
    corner.push_back({-w / 2, i - o.radius - 1 - 0.5, w});
  }
  return build(o, corner);
}

}  // namespace tiltmoss::ui_focusedframe
