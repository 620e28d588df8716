// The more-apps corner button: a small image button that screens carry in a corner; its
// release opens the more-apps list (button name "amc").
#pragma once

#include <string>

#include "engine/display_group.h"
#include "engine/json.h"
#include "engine/widget_button.h"
#include "tiltmoss/ads/mod_ads.h"

namespace tiltmoss::mod_ad_morecorner {

// The button ("ad_corner/btn_corner.png", pressed "_o", in the skin folder params.style).
// With parent (a group) it is inserted at the group's origin and null is returned; without,
// it is placed in the top-right corner of the screen and returned.
engine::widget::ButtonPtr new_morecorner(const mod_ads::AdHolder& scene, const std::string& ad_tag,
                                         const engine::json& params = nullptr,
                                         const engine::DisplayObjectPtr& parent = nullptr);
// The show rule of kind "amc" at ad_tag; when it passes, new_morecorner, and a returned button
// goes into the scene's view.
void show(const mod_ads::AdHolder& scene, const std::string& ad_tag, const engine::json& params = nullptr,
          const engine::DisplayObjectPtr& parent = nullptr);

}  // namespace tiltmoss::mod_ad_morecorner
