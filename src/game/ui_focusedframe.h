// The spotlight frame of the first-level tour: the screen dimmed around one undimmed hole,
// optionally with rounded hole corners and with invisible blockers that swallow every touch
// outside a free region. Its strips are the framework frame's; its corner pieces and its
// blockers are its own.
#pragma once

#include <optional>
#include <vector>

#include "engine/display_group.h"
#include "tiltmoss/ui/ui_focusedframe.h"

namespace game::ui_focusedframe {

using Box = tiltmoss::ui_focusedframe::Box;

struct Options : tiltmoss::ui_focusedframe::Frame {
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
