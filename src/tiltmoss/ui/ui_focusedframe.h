// The framework's spotlight frame for tutorial overlays: an area dimmed around one
// rectangular hole, optionally with rounded hole corners, optionally swallowing every touch
// that lands on the dimmed part (touches in the hole reach what lies below).
//
// The game's tour frame (game/ui_focusedframe) is built on the same strips; it shapes its
// corner pieces differently and blocks touches with separate rectangles, so the pieces that
// both share are offered here too.
#pragma once

#include <vector>

#include "engine/display_group.h"
#include "engine/display_shapes.h"

namespace tiltmoss::ui_focusedframe {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// What every spotlight frame takes, this one and the game's.
struct Frame {
  Box rect;                    // the area to dim
  Box focusedRect;             // the hole, relative to the origin of rect
  double r = 0, g = 0, b = 0;  // fill colour, components 0..1 (black by default)
  double alpha = 1;            // fill opacity
  bool rounded = false;
  int radius = 0;
};

struct Options : Frame {
  bool blockTouch = false;  // strips and corner pieces swallow the touches and taps on them
};

// Drawing order: the four strips (top, left, right, bottom), then the corner pieces of the
// top-left, top-right, bottom-left and bottom-right hole corners. The caller inserts the
// group and sets its alpha.
engine::GroupPtr create(const Options& options);

// Widths of the 1-px strips of one corner piece of radius r, i = 1 .. r: r - sqrt(r*r - i*i).
std::vector<double> corner_strip_widths(int radius);

// ---- shared with the game's tour frame ----

// One 1-px-high strip of a corner piece, by its top-left corner in the piece's own coordinates
// before the piece is turned onto its hole corner.
struct Strip {
  double left = 0, top = 0, width = 0;
};

// The four strips around the hole and, when rounded and corner is not empty, four corner
// pieces made of corner's strips, placed and turned onto the hole's corners. Every rectangle
// takes the options' colour and opacity and, with blockTouch, swallows touches.
engine::GroupPtr build(const Options& options, const std::vector<Strip>& corner);

// A rectangle of w x h (negative sizes count as 0) placed by its top-left corner, filled with
// the options' colour and opacity, inserted into parent.
engine::RectPtr add_rect(const engine::GroupPtr& parent, double x, double y, double w, double h,
                         const Options& fill);

// Makes obj hit even when hidden, and claim every touch and tap that reaches it.
void swallow(const engine::DisplayObjectPtr& obj);

}  // namespace tiltmoss::ui_focusedframe
