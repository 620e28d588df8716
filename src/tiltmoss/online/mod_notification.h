// Local notifications with the app icon's badge number, through the platform's
// local-notification service. In the simulator every operation does nothing.
//
// The badge count starts at the icon's badge number, rises by one for every notification
// scheduled, falls by one for each single cancellation and returns to 0 when all are cancelled;
// a notification without a badge of its own carries the count after its increment.
#pragma once

#include <cstdint>
#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_notification {

// Registers for notifications and takes the icon's badge number (0 when none) as the badge count.
void init();
// Schedules the notification after seconds: a text becomes {alert = text, sound "alarm.caf"};
// a record is passed on as given. Returns the platform's id (absent when nothing was scheduled).
engine::json show_notification_with_delay(double seconds, const engine::json& text_or_record);
// The same, firing at a moment in seconds since the epoch.
engine::json show_notification_on_fixed_time(int64_t epoch_seconds, const engine::json& text_or_record);
// Cancels one scheduled notification (the badge count goes down by one), or all of them when
// id is absent (the badge count returns to 0).
void cancel_notification(const engine::json& id = nullptr);
// Cancels all, then schedules the reminders to come back: "txt_notif_leave_2", "_4" and "_8",
// each at local midnight at the start of the day that lies 2, 4 and 8 days from now.
void on_application_resume_or_start();
// Cancels all, then schedules each reminder after days x scale seconds (for trying them out).
void backdoor_notification_time(double scale);
void on_application_suspend_or_exit();
int badge_count();

}  // namespace tiltmoss::mod_notification
