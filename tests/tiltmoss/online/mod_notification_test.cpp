// Local notifications through the platform's service: badge numbers follow what is scheduled
// and cancelled; the simulator schedules nothing.
#include "tiltmoss/online/mod_notification.h"

#include <gtest/gtest.h>

#include "engine/local_notifications.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_lang.h"

namespace {

namespace notif = tiltmoss::mod_notification;

TEST(LocalNotifications, CarryTheNextBadgeNumbersAndCancelAllResetsThem) {
  harness::Harness h;
  auto& service = h.rt().service<engine::LocalNotifications>();
  // The icon's number is set before init because init takes it as the starting count. From 3, the
  // two notifications below carry 4 and 5.
  service.set_applicationIconBadgeNumber(3);
  notif::init();
  EXPECT_TRUE(service.registered());
  notif::show_notification_with_delay(60, "one");
  notif::show_notification_with_delay(120, "two");
  ASSERT_EQ(service.scheduled().size(), 2u);
  // A plain string becomes a full record: the text as alert, the default sound and the next badge
  // number.
  EXPECT_EQ(service.scheduled()[0].content,
            (engine::json{{"alert", "one"}, {"sound", "alarm.caf"}, {"badge", 4}}));
  EXPECT_EQ(service.scheduled()[1].content["badge"], 5);
  EXPECT_EQ(service.scheduled()[1].fire_epoch_seconds, h.rt().clock().epoch_seconds() + 120);

  // The id is copied, since the entry it comes from leaves the list with the cancellation and the
  // id is needed again afterwards.
  const engine::json first = service.scheduled()[0].id;
  notif::cancel_notification(first);
  ASSERT_EQ(service.scheduled().size(), 1u);
  // Two notifications raised the count from 3 to 5, and one cancellation takes it back to 4.
  EXPECT_EQ(notif::badge_count(), 4);
  // A single cancellation lowers the count even when that notification is no longer due.
  notif::cancel_notification(first);
  EXPECT_EQ(service.scheduled().size(), 1u);
  EXPECT_EQ(notif::badge_count(), 3);
  // Without an id everything is cancelled and the count returns to zero, which is why the next
  // notification carries badge 1 and not 4.
  notif::cancel_notification();
  EXPECT_TRUE(service.scheduled().empty());
  notif::show_notification_with_delay(1, "three");
  EXPECT_EQ(service.scheduled().at(0).content["badge"], 1);
}

TEST(LocalNotifications, ACallersRecordIsPassedOnAndKeepsItsOwnBadge) {
  harness::Harness h;
  auto& service = h.rt().service<engine::LocalNotifications>();
  notif::init();
  engine::json id = notif::show_notification_with_delay(30, {{"alert", "mine"}, {"badge", 9}, {"custom", 1}});
  EXPECT_FALSE(id.is_null());
  // Nothing is added to a caller's record: it gets no default sound, and its badge 9 is not
  // replaced.
  EXPECT_EQ(service.scheduled()[0].content, (engine::json{{"alert", "mine"}, {"badge", 9}, {"custom", 1}}));
  EXPECT_EQ(notif::badge_count(), 1);  // the count still rises
  const int64_t at = h.rt().clock().epoch_seconds() + 3600;
  notif::show_notification_on_fixed_time(at, "later");
  EXPECT_EQ(service.scheduled()[1].fire_epoch_seconds, at);
  // The count went from 0 to 1 with the first record despite its own badge of 9, so this one gets
  // 2, not 10.
  EXPECT_EQ(service.scheduled()[1].content["badge"], 2);
}

TEST(LocalNotifications, RemindersFireAtLocalMidnightTwoFourAndEightDaysOn) {
  harness::Harness h;  // the virtual clock starts at 12:00 UTC
  // Two hours ahead of UTC, the 7200 seconds used in the midnight sum below.
  h.rt().virtual_clock()->set_utc_offset_minutes(120);
  auto& service = h.rt().service<engine::LocalNotifications>();
  notif::init();
  notif::show_notification_with_delay(10, "stale");
  notif::on_application_resume_or_start();
  ASSERT_EQ(service.scheduled().size(), 3u);  // the earlier one was cancelled
  const int64_t now = h.rt().clock().epoch_seconds();
  // At 12:00 UTC the local time is 14:00, so the remainder is 14 * 3600 = 50400 seconds. Taking
  // that from now gives local midnight, which is 22:00 UTC of the day before.
  const int64_t local_midnight_today = now - ((now + 7200) % 86400);
  const int days[] = {2, 4, 8};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(days[i]);
    EXPECT_EQ(service.scheduled()[i].fire_epoch_seconds, local_midnight_today + days[i] * 86400);
    EXPECT_EQ(service.scheduled()[i].content["alert"],
              tiltmoss::mgr_lang::getString("txt_notif_leave_" + std::to_string(days[i])));
    // The badges run 1, 2, 3 because cancelling the stale notification also reset the count.
    // Without the reset they would start at 2.
    EXPECT_EQ(service.scheduled()[i].content["badge"], i + 1);
  }
  // Replaces the three reminders with quick ones instead of adding to them. With 5 the last one
  // waits 40 seconds, 5 for each of its 8 days.
  notif::backdoor_notification_time(5);
  ASSERT_EQ(service.scheduled().size(), 3u);
  EXPECT_EQ(service.scheduled()[2].delay_seconds, 40);
}

TEST(LocalNotifications, TheSimulatorNeitherSchedulesNorCancels) {
  harness::Options o;
  o.profile = "simulator";
  harness::Harness h(o);
  auto& service = h.rt().service<engine::LocalNotifications>();
  notif::init();
  notif::show_notification_with_delay(60, "one");
  EXPECT_FALSE(service.registered());
  EXPECT_TRUE(service.scheduled().empty());
  // The count must not rise for a notification that was never scheduled, or badge numbers would
  // drift from what the platform holds.
  EXPECT_EQ(notif::badge_count(), 0);
}

}  // namespace
