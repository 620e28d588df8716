/*
 * Maps an effect name to the start values of a popup's entrance and the end values of its exit.
 * Each call works the offsets out from the content size it is given, and nothing is kept between
 * calls.
 */
#include "tiltmoss/ui/popup_effects.h"

namespace tiltmoss::popup_effects {

std::optional<Effect> find(const std::string& name, double content_width, double content_height) {
  // The content area plus a margin of 2 on each axis, as the backdrop covers it.
  const double W = content_width + 2, H = content_height + 2;
  // One set of values for both directions: the popup leaves to the state it came from.
  auto same = [](Values v) { return Effect{v, v}; };
  if (name == "fade") return same({.alpha = 0});
  // Scaling works about the group's origin, so the shift by half the area makes the content shrink
  // to the middle and not to the corner. A width of 320 gives W = 322 and x = 161.
  if (name == "zoomOutIn") return same({.x = W / 2, .y = H / 2, .xScale = 0.001, .yScale = 0.001});
  if (name == "zoomOutInFade")
    return same({.x = W / 2, .y = H / 2, .xScale = 0.001, .yScale = 0.001, .alpha = 0.001});
  // At scale 2 the point W / 2 would land on W; the shift by -W / 2 brings it back, so the content
  // grows about its middle.
  if (name == "zoomInOut") return same({.x = -W / 2, .y = -H / 2, .xScale = 2, .yScale = 2});
  if (name == "zoomInOutFade")
    return same({.x = -W / 2, .y = -H / 2, .xScale = 2, .yScale = 2, .alpha = 0.001});
  if (name == "flip") return same({.x = W / 2, .xScale = 0.001});
  if (name == "flipFadeOutIn") return same({.x = W / 2, .xScale = 0.001, .alpha = 0.001});
  if (name == "zoomOutInRotate")
    return same({.x = W / 2, .y = H / 2, .xScale = 0.001, .yScale = 0.001, .rotation = -360});
  if (name == "zoomOutInFadeRotate")
    return Effect{{.x = W / 2, .y = H / 2, .xScale = 0.001, .rotation = -360, .alpha = 0},
                  {.x = W / 2, .y = H / 2, .xScale = 0.001, .yScale = 0.001, .rotation = -360, .alpha = 0}};
  if (name == "zoomInOutRotate")
    return Effect{{.x = W / 2, .y = H / 2, .xScale = 4, .rotation = -360},
                  {.x = W / 2, .y = H / 2, .xScale = 2, .rotation = -360}};
  if (name == "zoomInOutFadeRotate")
    return Effect{{.x = W / 2, .y = H / 2, .xScale = 4, .rotation = -360, .alpha = 0},
                  {.x = W / 2, .y = H / 2, .xScale = 2, .rotation = -360, .alpha = 0}};
  if (name == "fromRight") return same({.x = W});
  if (name == "fromLeft") return same({.x = -W});
  // y grows downwards, so -H is above the screen.
  if (name == "fromTop") return same({.y = -H});
  if (name == "fromBottom") return same({.y = H});
  // The slides cross the screen: in from one side and out at the other, unlike the from effects,
  // which go back the way they came.
  if (name == "slideLeft") return Effect{{.x = W}, {.x = -W}};
  if (name == "slideRight") return Effect{{.x = -W}, {.x = W}};
  if (name == "slideDown") return Effect{{.y = -H}, {.y = H}};
  if (name == "slideUp") return Effect{{.y = H}, {.y = -H}};
  if (name == "crossfade") return same({.alpha = 0.001});
  return std::nullopt;
}

}  // namespace tiltmoss::popup_effects
