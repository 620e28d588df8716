// The platform's local-notification service, simulated: notifications scheduled after a delay
// with an alert text, a sound and a badge number, cancelled one by one or all at once, and the
// app icon's badge number.
//
// Nothing is shown: the service keeps what is scheduled for whoever looks (tests, the window).
// Like a device's, it needs the app to register before it accepts notifications.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/json.h"

namespace engine {

class Runtime;

using NotificationId = uint64_t;

struct ScheduledNotification {
  NotificationId id = 0;
  double delay_seconds = 0;
  int64_t fire_epoch_seconds = 0;  // when it would fire, on the runtime's clock
  json content;                    // {alert, sound, badge, ...} as the program gave it
};

// One per runtime: rt.service<LocalNotifications>().
class LocalNotifications {
 public:
  explicit LocalNotifications(Runtime& rt) : rt_(rt) {}

  void registerForNotifications() { registered_ = true; }
  bool registered() const { return registered_; }
  // 0 when the app is not registered: nothing is scheduled then.
  NotificationId scheduleNotification(double delay_seconds, const json& content);
  // The same, firing at a moment given in seconds since the epoch.
  NotificationId scheduleNotificationAt(int64_t fire_epoch_seconds, const json& content);
  bool cancelNotification(NotificationId id);
  void cancelAllNotifications() { scheduled_.clear(); }

  // The badge number the icon shows; set by tests as a device would have it at start.
  int applicationIconBadgeNumber() const { return icon_badge_; }
  void set_applicationIconBadgeNumber(int n) { icon_badge_ = n; }

  // ---- the test's side ----
  const std::vector<ScheduledNotification>& scheduled() const { return scheduled_; }

 private:
  Runtime& rt_;
  bool registered_ = false;
  int icon_badge_ = 0;
  NotificationId next_id_ = 1;
  std::vector<ScheduledNotification> scheduled_;
};

}  // namespace engine
