// The spotlight frame of the first-level tour: the screen dimmed around one undimmed hole,
// optionally with rounded hole corners and with invisible blockers that swallow every touch
// outside a free region.
#pragma once

#include <optional>
#include <vector>

#include "engine/display_group.h"

namespace game::ui_focusedframe {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

struct Options {
  Box rect;         // the area to dim
  Box focusedRect;  // the hole, relative to the origin of rect
  double r = 0, g = 0, b = 0;  // fill colour, components 0..1 (black by default)
  double alpha = 1;            // fill opacity
  bool rounded = false;
  int radius = 0;
  // Centre x, centre y, width and height of the only region where touches get through.
  std::optional<Box> blockrect;
};

// Drawing order: the four strips, the corner pieces, the blocker group. The caller inserts
// the group and sets its alpha. Strips and corners take no touches.
engine::GroupPtr create(const Options& options);

// Widths of the 1-px strips of one corner piece of radius r, nearest the hole's edge first
// (i = 1 .. r - 1): r - sqrt(r*r - i*i).
std::vector<double> corner_strip_widths(int radius);

}  // namespace game::ui_focusedframe
