// Small helpers of the in-game menus: the player's sound and music switches (app values
// "Settings.Sound" and "Settings.Music": 0 off, absent or anything else on) shown by a pair of
// layout buttons, and images that are shown only when their file exists.
#pragma once

#include <string>

#include "engine/display_group.h"
#include "engine/display_image.h"

namespace game::screens::ingame {

bool is_on(const std::string& key);
// 0 becomes 1, anything else 0; saved at once. Returns the new state (true = on).
bool toggle(const std::string& key);
// prefix + "On" shown while on, prefix + "Off" while off (nodes under layout).
void show_state(const engine::DisplayObjectPtr& layout, const std::string& prefix, bool on);

// The image of the resource name in parent, or null (and nothing logged) when there is no such file.
engine::ImagePtr image_if_exists(const std::string& name, const engine::GroupPtr& parent);

}  // namespace game::screens::ingame
