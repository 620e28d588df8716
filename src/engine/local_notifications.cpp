/*
 * Keeps an in-memory list of pending notifications, each stored with both its delay and its firing
 * time, whichever of the two the caller gave. Nothing here removes an entry when its time comes;
 * it stays until cancelled.
 */
#include "engine/local_notifications.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

NotificationId LocalNotifications::scheduleNotification(double delay_seconds, const json& content) {
  if (!registered_) return 0;
  ScheduledNotification n;
  // Ids start at 1 and are not reused after a cancel, so 0 can mean refusal.
  n.id = next_id_++;
  n.delay_seconds = delay_seconds;
  // Rounded to whole seconds, halves away from zero: 2.5 fires at now + 3.
  n.fire_epoch_seconds = rt_.clock().epoch_seconds() + static_cast<int64_t>(std::llround(delay_seconds));
  n.content = content;
  scheduled_.push_back(std::move(n));
  return scheduled_.back().id;
}

NotificationId LocalNotifications::scheduleNotificationAt(int64_t fire_epoch_seconds, const json& content) {
  if (!registered_) return 0;
  ScheduledNotification n;
  n.id = next_id_++;
  n.fire_epoch_seconds = fire_epoch_seconds;
  n.delay_seconds = static_cast<double>(fire_epoch_seconds - rt_.clock().epoch_seconds());
  n.content = content;
  scheduled_.push_back(std::move(n));
  return scheduled_.back().id;
}

bool LocalNotifications::cancelNotification(NotificationId id) {
  auto it = std::find_if(scheduled_.begin(), scheduled_.end(),
                         [id](const ScheduledNotification& n) { return n.id == id; });
  if (it == scheduled_.end()) return false;
  scheduled_.erase(it);
  return true;
}

}  // namespace engine
