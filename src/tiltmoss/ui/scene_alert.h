// The framework's own alert popup "tiltmoss.scene_alert", drawn from the layout
// "tiltmoss_alert.tui": a title, a message and one or two buttons. Its completion record has the
// native alert's shape, so callers treat both alike. Opened through mod_alert::show_alert.
#pragma once

#include <functional>

#include "engine/alert.h"

namespace tiltmoss::scene_alert {

inline constexpr const char* kName = "tiltmoss.scene_alert";

using OnComplete = std::function<void(const engine::AlertEvent&)>;

// Registers the popup module with the popup manager (once per run).
void register_module();
// Popup params are JSON and cannot carry a function: the caller hands the completion function
// over right before the show, and the next popup built takes it.
void hand_over(OnComplete fn);

}  // namespace tiltmoss::scene_alert
