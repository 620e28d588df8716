// Local notifications through the platform's service: badge numbers follow what is scheduled
// and cancelled; the simulator schedules nothing.
#include <gtest/gtest.h>

#include "engine/local_notifications.h"
#include "support/harness.h"
#include "tiltmoss/online/mod_notification.h"

namespace {

namespace notif = tiltmoss::mod_notification;

TEST(LocalNotifications, CarryTheNextBadgeNumbersAndCancelAllResetsThem) {
  harness::Harness h;
  auto& service = h.rt().service<engine::LocalNotifications>();
  service.set_applicationIconBadgeNumber(3);
  notif::init();
  EXPECT_TRUE(service.registered());
  notif::show_notification_with_delay(60, "one");
  notif::show_notification_with_delay(120, "two");
  ASSERT_EQ(service.scheduled().size(), 2u);
  EXPECT_EQ(service.scheduled()[0].content, (engine::json{{"alert", "one"}, {"sound", "alarm.caf"}, {"badge", 4}}));
  EXPECT_EQ(service.scheduled()[1].content["badge"], 5);
  EXPECT_EQ(service.scheduled()[1].fire_epoch_seconds, h.rt().clock().epoch_seconds() + 120);

  notif::cancel_notification(service.scheduled()[0].id);
  ASSERT_EQ(service.scheduled().size(), 1u);
  EXPECT_EQ(notif::badge_count(), 4);
  notif::cancel_notification();
  EXPECT_TRUE(service.scheduled().empty());
  notif::show_notification_with_delay(1, "three");
  EXPECT_EQ(service.scheduled().at(0).content["badge"], 1);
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
  EXPECT_EQ(notif::badge_count(), 0);
}

}  // namespace
