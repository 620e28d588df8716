// The named entrance and exit effects of popups: the values a popup's content group is
// animated from when it opens and to when it closes.
#pragma once

#include <optional>
#include <string>

namespace tiltmoss::popup_effects {

// Display properties an effect sets; an absent one keeps the group's own value.
struct Values {
  std::optional<double> x{}, y{}, xScale{}, yScale{}, rotation{}, alpha{};
};

struct Effect {
  Values show_from;  // the content is animated from these to its rest state
  Values hide_to;    // and from its current state to these when it closes
};

// The effect of that exact name for a content area of w x h (content units), or nullopt:
// "" and any other name (in any other letter case too) mean no effect.
std::optional<Effect> find(const std::string& name, double content_width, double content_height);

}  // namespace tiltmoss::popup_effects
