// Local notifications with the app icon's badge number.
//
// The platform's notification service comes with the online services; until then nothing is
// scheduled, as in the simulator.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_notification {

// Takes the icon's badge number (0 when none) as the badge count.
void init();
void show_notification_with_delay(double seconds, const std::string& text);
// Cancels one scheduled notification, or all of them when id is absent.
void cancel_notification(const engine::json& id = nullptr);
int badge_count();

}  // namespace tiltmoss::mod_notification
