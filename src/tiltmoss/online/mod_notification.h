// Local notifications with the app icon's badge number, through the platform's
// local-notification service. In the simulator every operation does nothing.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_notification {

// Registers for notifications and takes the icon's badge number (0 when none) as the badge count.
void init();
// Schedules text (sound "alarm.caf") after seconds, carrying the next badge number.
void show_notification_with_delay(double seconds, const std::string& text);
// Cancels one scheduled notification (the badge count goes down by one), or all of them when
// id is absent (the badge count returns to 0).
void cancel_notification(const engine::json& id = nullptr);
int badge_count();

}  // namespace tiltmoss::mod_notification
