/*
 * Plans and cancels local notifications while keeping its own badge count in the module state.
 * Both scheduling functions raise the count first and then build the content from it, so the
 * number shown includes the new notification. Cancelling has no effect until init() has registered
 * with the service. Resume or start cancels everything before planning the reminders again, which
 * keeps them from piling up over several runs.
 */
#include "tiltmoss/online/mod_notification.h"

#include "engine/local_notifications.h"
#include "engine/runtime.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace tiltmoss::mod_notification {

namespace {

using engine::json;

constexpr int kReminderDays[] = {2, 4, 8};

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_notification";
  int badge = 0;
  // Set by init() after registration; until then cancel_notification() returns without touching
  // the service or the count.
  bool cancel_enabled = false;
};

State& st() {
  return tk_require<State>();
}

engine::LocalNotifications& service() {
  return engine::Runtime::current().service<engine::LocalNotifications>();
}

// Works on a copy, so the caller's record stays unchanged. Input that is neither record nor text
// gives an empty alert.
json content_of(const json& text_or_record, int badge) {
  json content =
      text_or_record.is_object()
          ? text_or_record
          : json{{"alert", text_or_record.is_string() ? text_or_record : json("")}, {"sound", "alarm.caf"}};
  // A record's own badge wins, although the caller has already raised the count for it.
  if (engine::is_absent(engine::field(content, "badge"))) content["badge"] = badge;
  return content;
}

// An id of 0 stands for "nothing scheduled" and becomes an absent value; real ids start at 1, as
// cancel_notification() also assumes.
json id_or_absent(engine::NotificationId id) {
  return id ? json(id) : json();
}

std::string reminder_text(int days) {
  return mgr_lang::getString("txt_notif_leave_" + std::to_string(days));
}

}  // namespace

void init() {
  State& s = st();
  s.badge = 0;
  if (mod_utils::is_simulator()) return;
  service().registerForNotifications();
  s.cancel_enabled = true;
  s.badge = service().applicationIconBadgeNumber();
}

json show_notification_with_delay(double seconds, const json& text_or_record) {
  if (mod_utils::is_simulator()) return nullptr;
  State& s = st();
  ++s.badge;
  return id_or_absent(service().scheduleNotification(seconds, content_of(text_or_record, s.badge)));
}

json show_notification_on_fixed_time(int64_t epoch_seconds, const json& text_or_record) {
  if (mod_utils::is_simulator()) return nullptr;
  State& s = st();
  ++s.badge;
  return id_or_absent(service().scheduleNotificationAt(epoch_seconds, content_of(text_or_record, s.badge)));
}

void cancel_notification(const json& id) {
  State& s = st();
  if (mod_utils::is_simulator() || !s.cancel_enabled) return;
  if (engine::is_absent(id)) {
    service().cancelAllNotifications();
    s.badge = 0;
    return;
  }
  // Every single cancellation lowers the count, whether or not the notification was still due.
  if (auto n = engine::to_int<engine::NotificationId>(id); n && *n >= 1) service().cancelNotification(*n);
  --s.badge;
}

void on_application_resume_or_start() {
  cancel_notification();
  const engine::Clock& clock = engine::Runtime::current().clock();
  const int64_t now = clock.epoch_seconds();
  const int64_t offset = static_cast<int64_t>(clock.utc_offset_minutes()) * 60;
  // Local midnight at the start of today, in epoch seconds.
  const int64_t local_now = now + offset;
  // The double remainder keeps the seconds since midnight in 0..86399 even for a negative local
  // time. With now 1000000 and offset 7200, local_now is 1007200, 56800 s past midnight, so today
  // is 943200 and the two-day delay is 943200 + 172800 - 1000000 = 116000 s.
  const int64_t today = local_now - ((local_now % 86400) + 86400) % 86400 - offset;
  for (int days : kReminderDays) {
    int64_t delay = today + days * 86400 - now;
    if (delay > days * 86400) delay -= 86400;
    show_notification_with_delay(static_cast<double>(delay), reminder_text(days));
  }
}

void backdoor_notification_time(double scale) {
  cancel_notification();
  // A scale of 10 gives delays of 20, 40 and 80 seconds.
  for (int days : kReminderDays) show_notification_with_delay(days * scale, reminder_text(days));
}

void on_application_suspend_or_exit() {}

int badge_count() {
  return st().badge;
}

}  // namespace tiltmoss::mod_notification
