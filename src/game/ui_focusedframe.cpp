#include "game/ui_focusedframe.h"

#include <vector>

#include "engine/display.h"

namespace game::ui_focusedframe {

namespace fw = tiltmoss::ui_focusedframe;

std::vector<double> corner_strip_widths(int radius) {
  // One strip fewer than the framework's frame: the last, full-width strip is left out.
  std::vector<double> out = fw::corner_strip_widths(radius);
  if (!out.empty()) out.pop_back();
  return out;
}

engine::GroupPtr create(const Options& o) {
  fw::Options fill;
  static_cast<fw::Frame&>(fill) = o;
  // Strip i (1 .. r - 1) stands by its top-left corner at (0, i - r).
  std::vector<fw::Strip> corner;
  const std::vector<double> widths = corner_strip_widths(o.radius);
  for (int i = 1; i <= static_cast<int>(widths.size()); ++i)
    corner.push_back({0, static_cast<double>(i - o.radius), widths[static_cast<size_t>(i - 1)]});
  auto frame = fw::build(fill, corner);

  if (o.blockrect) {
    // The free region is the whole box centred on (bx, by); blockers cover the rest.
    const auto& [bx, by, bw, bh] = *o.blockrect;
    const double W = engine::display::contentWidth();
    const double H = engine::display::contentHeight();
    const double left = bx - bw / 2, right = bx + bw / 2, top = by - bh / 2, bottom = by + bh / 2;
    auto blockers = engine::Group::create();
    fw::Options black;
    black.alpha = 0.01;
    black.blockTouch = true;
    // Blockers only take touches: hit-testable, never drawn.
    for (const auto& r :
         {fw::add_rect(blockers, 0, 0, W, top, black), fw::add_rect(blockers, 0, bottom, W, H, black),
          fw::add_rect(blockers, 0, top, left, bh, black), fw::add_rect(blockers, right, top, W, bh, black)})
      r->set_isVisible(false);
    frame->insert(blockers);
  }
  return frame;
}

}  // namespace game::ui_focusedframe
