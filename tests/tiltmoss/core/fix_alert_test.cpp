// The alert queue: native alerts of the whole program open one at a time, in order.
#include "tiltmoss/core/fix_alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

// Installs the queue on a fresh harness for each test. The tests move the virtual clock and press
// buttons by hand, so they can look at the moments between one alert and the next.
class AlertQueue : public ::testing::Test {
 protected:
  void SetUp() override { tiltmoss::fix_alert::init(); }
  engine::Alerts& alerts() { return h.rt().service<engine::Alerts>(); }
  // Gives an empty string when no alert is open, so the tests can compare titles without a null
  // check.
  std::string top_title() { return alerts().top() ? alerts().top()->title : ""; }
  harness::Harness h;
};

TEST_F(AlertQueue, AlertsAskedTogetherOpenOneAfterAnotherInOrder) {
  std::vector<std::string> answered;
  for (std::string t : {"one", "two", "three"})
    engine::native::showAlert(t, "", {"OK"}, [&, t](const engine::AlertEvent& e) {
      EXPECT_EQ(e.index, 1);
      answered.push_back(t);
    });
  // Even the first alert is not opened from inside the call that asks for it.
  EXPECT_TRUE(alerts().open().empty());
  h.advance_ms(100);
  ASSERT_EQ(alerts().open().size(), 1u);
  EXPECT_EQ(top_title(), "one");

  // The next one waits for the answer, then 100 ms more.
  h.advance_ms(1000);
  EXPECT_EQ(alerts().open().size(), 1u);
  // Buttons are numbered from 1, and the listener has already run when press returns.
  ASSERT_TRUE(alerts().press(1));
  EXPECT_EQ(answered, std::vector<std::string>{"one"});
  EXPECT_TRUE(alerts().open().empty());
  h.advance_ms(100);
  EXPECT_EQ(top_title(), "two");
  alerts().press(1);
  h.advance_ms(100);
  EXPECT_EQ(top_title(), "three");
  alerts().press(1);
  h.advance_ms(500);
  EXPECT_TRUE(alerts().open().empty());
  EXPECT_EQ(answered, (std::vector<std::string>{"one", "two", "three"}));
}

// The listener of "first" runs while "second" is already queued, so its own alert joins at the end
// and opens third.
TEST_F(AlertQueue, AnAlertAskedForByAListenerWaitsBehindTheQueuedOnes) {
  std::vector<std::string> opened;
  engine::native::showAlert("first", "", {"OK"}, [&](const engine::AlertEvent&) {
    engine::native::showAlert("from listener", "", {"OK"}, {});
  });
  engine::native::showAlert("second", "", {"OK"}, {});
  for (int i = 0; i < 3; ++i) {
    h.advance_ms(100);
    opened.push_back(top_title());
    alerts().press(1);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"first", "second", "from listener"}));
}

// If a second init put another queue on top of the first, the request could be handled twice or be
// delayed further; one alert after the usual 100 ms shows neither happened.
TEST_F(AlertQueue, ASecondInitInstallsNothingMore) {
  tiltmoss::fix_alert::init();
  engine::native::showAlert("only", "", {"OK"}, {});
  h.advance_ms(100);
  EXPECT_EQ(alerts().open().size(), 1u);
}

TEST(AlertQueueLog, EachExtraAttemptThatFindsAnAlertOpenWritesOneErrorLine) {
  harness::Options ios;
  ios.profile = "ios";  // the error log lies in the documents folder
  harness::Harness h(ios);
  tiltmoss::fix_alert::init();
  for (std::string t : {"one", "two", "three"}) engine::native::showAlert(t, "", {"OK"}, {});
  h.advance_ms(100);
  std::string log = h.read_document("error.log").value_or("");
  size_t lines = 0;
  for (size_t at = log.find("an alert is still open"); at != std::string::npos;
       at = log.find("an alert is still open", at + 1))
    ++lines;
  // Of the three alerts the first opens and the other two find it open, which makes two lines.
  EXPECT_EQ(lines, 2u);
  EXPECT_EQ(h.rt().service<engine::Alerts>().open().size(), 1u);
}

}  // namespace
