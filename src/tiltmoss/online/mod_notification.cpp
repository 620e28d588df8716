#include "tiltmoss/online/mod_notification.h"

#include "engine/local_notifications.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_notification {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_notification";
  int badge = 0;
  bool cancel_enabled = false;
};

State& st() { return tk_require<State>(); }

engine::LocalNotifications& service() { return engine::Runtime::current().service<engine::LocalNotifications>(); }

}  // namespace

void init() {
  State& s = st();
  s.badge = 0;
  if (mod_utils::is_simulator()) return;
  service().registerForNotifications();
  s.cancel_enabled = true;
  s.badge = service().applicationIconBadgeNumber();
}

void show_notification_with_delay(double seconds, const std::string& text) {
  if (mod_utils::is_simulator()) return;
  State& s = st();
  ++s.badge;
  service().scheduleNotification(seconds, {{"alert", text}, {"sound", "alarm.caf"}, {"badge", s.badge}});
}

void cancel_notification(const engine::json& id) {
  State& s = st();
  if (mod_utils::is_simulator() || !s.cancel_enabled) return;
  if (engine::is_absent(id)) {
    service().cancelAllNotifications();
    s.badge = 0;
    return;
  }
  auto n = engine::to_number(id);
  if (n && *n >= 1 && service().cancelNotification(static_cast<engine::NotificationId>(*n))) --s.badge;
}

int badge_count() { return st().badge; }

}  // namespace tiltmoss::mod_notification
