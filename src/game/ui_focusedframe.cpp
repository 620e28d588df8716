#include "game/ui_focusedframe.h"

#include <cmath>
#include <vector>

#include "engine/display.h"

namespace game::ui_focusedframe {
namespace {

engine::RectPtr top_left_rect(const engine::GroupPtr& parent, double x, double y, double w, double h,
                              const Options& o) {
  auto rect = engine::Rect::create(std::max(0.0, w), std::max(0.0, h));
  rect->set_anchorX(0);
  rect->set_anchorY(0);
  rect->set_x(x);
  rect->set_y(y);
  rect->setFillColor(o.r, o.g, o.b, o.alpha);
  parent->insert(rect);
  return rect;
}

// Unturned, the piece fills the part of the square (0, -r) .. (r, 0) outside the circle of
// radius r centred at (r, -r): what lies outside a rounded bottom-left hole corner.
engine::GroupPtr corner_piece(const Options& o, double x, double y, double turn) {
  auto piece = engine::Group::create();
  const int r = o.radius;
  const std::vector<double> widths = corner_strip_widths(r);
  for (int i = 1; i < r; ++i) top_left_rect(piece, 0, i - r, widths[static_cast<size_t>(i - 1)], 1, o);
  piece->set_x(x);
  piece->set_y(y);
  piece->set_rotation(turn);
  return piece;
}

void swallow(const engine::RectPtr& r) {
  r->set_isHitTestable(true);
  r->add_touch_listener([](const engine::TouchEvent&) { return true; });
  r->add_tap_listener([](const engine::TapEvent&) { return true; });
}

}  // namespace

std::vector<double> corner_strip_widths(int radius) {
  std::vector<double> out;
  const double r = radius;
  for (int i = 1; i < radius; ++i) out.push_back(r - std::sqrt(r * r - static_cast<double>(i) * i));
  return out;
}

engine::GroupPtr create(const Options& o) {
  auto frame = engine::Group::create();
  const auto& [rx, ry, rw, rh] = o.rect;
  const auto& [fx, fy, fw, fh] = o.focusedRect;
  top_left_rect(frame, rx, ry, rw, fy, o);
  top_left_rect(frame, rx, ry + fy, fx, fh, o);
  top_left_rect(frame, rx + fx + fw, ry + fy, rw - fx - fw, fh, o);
  top_left_rect(frame, rx, ry + fy + fh, rw, rh - fy - fh, o);

  if (o.rounded && o.radius > 1) {
    frame->insert(corner_piece(o, rx + fx, ry + fy, 90));
    frame->insert(corner_piece(o, rx + fx + fw, ry + fy, 180));
    frame->insert(corner_piece(o, rx + fx, ry + fy + fh, 0));
    frame->insert(corner_piece(o, rx + fx + fw, ry + fy + fh, -90));
  }

  if (o.blockrect) {
    // The free region is the whole box centred on (bx, by); blockers cover the rest.
    const auto& [bx, by, bw, bh] = *o.blockrect;
    const double W = engine::display::contentWidth();
    const double H = engine::display::contentHeight();
    const double left = bx - bw / 2, right = bx + bw / 2, top = by - bh / 2, bottom = by + bh / 2;
    auto blockers = engine::Group::create();
    Options black;
    black.alpha = 0.01;
    swallow(top_left_rect(blockers, 0, 0, W, top, black));
    swallow(top_left_rect(blockers, 0, bottom, W, H, black));
    swallow(top_left_rect(blockers, 0, top, left, bh, black));
    swallow(top_left_rect(blockers, right, top, W, bh, black));
    frame->insert(blockers);
  }
  return frame;
}

}  // namespace game::ui_focusedframe
