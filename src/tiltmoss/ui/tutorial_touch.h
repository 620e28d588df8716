// What the two tutorial overlays (mgr_tutorial, mod_tutorial) do to the screen beneath them:
// find where a layout object stands, and hand it the touches of a tap the player made on the
// overlay instead, as if the object had been tapped itself.
#pragma once

#include "engine/display_object.h"

namespace tiltmoss::tutorial_touch {

// The content position of obj's own point (0, 0) of its parent's space: where it stands.
engine::Point origin_on_screen(const engine::DisplayObject& obj);

// obj receives a touch "began" and a touch "ended" at the centre of what it shows, delivered
// to its own listeners (a button presses and releases, so its handler sees a release inside).
void tap_as_player(const engine::DisplayObjectPtr& obj);

}  // namespace tiltmoss::tutorial_touch
