/*
 * Steps the runtime through virtual time and checks when its callbacks run. A test builds a
 * harness, registers callbacks on h.rt() and moves time with frames() or advance_ms(); timers and
 * frame listeners run during those steps, while key events and named events are delivered inside
 * the dispatching call. Callbacks report through locals captured by reference, so these must still
 * be alive at the last step. One test reads the real processor clock instead.
 */
#include "engine/runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/display_group.h"
#include "engine/events.h"
#include "support/harness.h"

namespace {

// A frame lasts a thirtieth of a second, so three make 100 ms without rounding drift. Another 2000
// ms is 60 frames, 63 in all.
TEST(RuntimeClock, ThreeFramesAreExactlyOneHundredMilliseconds) {
  harness::Harness h;
  h.frames(3);
  EXPECT_DOUBLE_EQ(h.now_ms(), 100.0);
  h.advance_ms(2000);
  EXPECT_DOUBLE_EQ(h.now_ms(), 2100.0);
  EXPECT_EQ(h.rt().frame_count(), 63u);
}

TEST(RuntimeTimers, OneShotFiresInTheFirstFrameAtOrAfterItsDueTime) {
  harness::Harness h;
  std::vector<double> fired;
  // Frames fall at about 33.3, 66.7 and 100 ms, so the timer belongs to the third. A clock that
  // landed just under 100 would push it to the fourth.
  h.rt().perform_with_delay(100, [&](const engine::TimerEvent& e) { fired.push_back(e.time_ms); });
  h.frames(2);
  EXPECT_TRUE(fired.empty());
  h.frames(1);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_DOUBLE_EQ(fired[0], 100.0);
  h.advance_ms(500);
  EXPECT_EQ(fired.size(), 1u);
}

TEST(RuntimeTimers, RepeatingTimerCountsAndCancelStopsIt) {
  harness::Harness h;
  int count = 0;
  // Declared before the lambda that captures it by reference. The callback first reads it in a
  // later frame, after the assignment.
  engine::TimerId id = 0;
  // The final 0 sets no limit on repeats: ten seconds leave room for ten firings, and only the
  // cancel inside the third keeps count at 3.
  id = h.rt().perform_with_delay(
      1000,
      [&](const engine::TimerEvent& e) {
        count = e.count;
        if (e.count == 3) h.rt().cancel_timer(id);
      },
      0);
  h.advance_ms(10000);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(h.rt().timer_active(id));
}

TEST(RuntimeTimers, ZeroDelayNeverRunsInsideTheSchedulingCall) {
  harness::Harness h;
  bool ran = false;
  h.rt().perform_with_delay(0, [&](const engine::TimerEvent&) { ran = true; });
  EXPECT_FALSE(ran);
  h.frames(1);
  EXPECT_TRUE(ran);
}

TEST(RuntimeTimers, PauseKeepsTheRemainingTime) {
  harness::Harness h;
  bool ran = false;
  auto id = h.rt().perform_with_delay(1000, [&](const engine::TimerEvent&) { ran = true; });
  h.advance_ms(400);
  h.rt().pause_timer(id);
  h.advance_ms(5000);
  EXPECT_FALSE(ran);
  h.rt().resume_timer(id);
  // 400 of the 1000 ms had passed before the pause, so 600 remain: 500 is too little, and 200 more
  // passes the mark.
  h.advance_ms(500);
  EXPECT_FALSE(ran);
  h.advance_ms(200);
  EXPECT_TRUE(ran);
}

TEST(RuntimeEvents, KeyListenersNewestFirstUntilClaimed) {
  harness::Harness h;
  std::vector<int> order;
  h.rt().add_key_listener([&](const engine::KeyEvent&) {
    order.push_back(1);
    return true;
  });
  auto second = h.rt().add_key_listener([&](const engine::KeyEvent&) {
    order.push_back(2);
    return false;
  });
  // One press sends two events, hence the doubled sequence: 2 runs first and declines, then 1
  // claims.
  EXPECT_TRUE(h.back_key());
  EXPECT_EQ(order, (std::vector<int>{2, 1, 2, 1}));
  h.rt().remove_key_listener(second);
  order.clear();
  h.back_key();
  EXPECT_EQ(order, (std::vector<int>{1, 1}));
}

// In the first frame the outer listener sets late to -1; a newcomer called in the same dispatch
// would have raised it to 0. In the second the outer one runs first, sees -1 and adds nothing,
// then the newcomer lifts it to 0.
TEST(RuntimeEvents, ListenerAddedDuringDispatchWaitsForTheNextOne) {
  harness::Harness h;
  int late = 0;
  h.rt().add_frame_listener([&](const engine::FrameEvent&) {
    if (late == 0) h.rt().add_frame_listener([&](const engine::FrameEvent&) { ++late; });
    if (late == 0) late = -1;
  });
  h.frames(1);
  EXPECT_EQ(late, -1);
  h.frames(1);
  EXPECT_EQ(late, 0);
}

}  // namespace

namespace {
// Removal acts at once, unlike addition: the newer listener runs first and takes the older one out
// before its turn.
TEST(RuntimeEvents, KeyListenerRemovedDuringDispatchIsSkipped) {
  harness::Harness h;
  int older_calls = 0;
  engine::ListenerId older = h.rt().add_key_listener([&](const engine::KeyEvent&) {
    ++older_calls;
    return false;
  });
  h.rt().add_key_listener([&](const engine::KeyEvent&) {
    h.rt().remove_key_listener(older);
    return false;
  });
  EXPECT_FALSE(h.rt().dispatch_key_event({"back", "down"}));
  EXPECT_EQ(older_calls, 0);
}
}  // namespace

namespace {
// The exception's text goes to report_error, and the other timer due in the same frame still runs.
TEST(RuntimeErrors, AThrowingCallbackIsReportedAndDeliveryGoesOn) {
  harness::Harness h;
  std::vector<std::string> reported;
  h.rt().report_error = [&](const std::string& w) { reported.push_back(w); };
  bool second = false;
  h.rt().perform_with_delay(0, [](const engine::TimerEvent&) { throw std::runtime_error("boom"); });
  h.rt().perform_with_delay(0, [&](const engine::TimerEvent&) { second = true; });
  h.frames(1);
  EXPECT_TRUE(second);
  EXPECT_EQ(reported, std::vector<std::string>{"boom"});
}
}  // namespace

TEST(RuntimeClock, VirtualProcessorTimeMovesOnlyWhenTheTestMovesIt) {
  harness::Harness h;
  h.frames(30);
  EXPECT_EQ(h.rt().process_ms(), 0);
  h.advance_process_ms(250.5);
  EXPECT_DOUBLE_EQ(h.rt().process_ms(), 250.5);
  EXPECT_DOUBLE_EQ(h.now_ms(), 1000.0);
}

TEST(RuntimeClock, RealProcessorTimeGrowsWithWorkAndNotWithSleep) {
  engine::RealClock clock;
  const double t0 = clock.process_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double slept = clock.process_ms() - t0;
  // volatile obliges the compiler to carry out each addition, so the loop does real work until 5
  // ms of processor time have gone.
  volatile double sink = 0;
  const double busy_from = clock.process_ms();
  while (clock.process_ms() - busy_from < 5) sink = sink + 1;
  EXPECT_GE(clock.process_ms(), t0);
  EXPECT_GE(clock.process_ms() - busy_from, 5);
  // Sleeping costs (almost) no processor time, though the wall clock moved by 100 ms.
  EXPECT_LT(slept, 50);
}

namespace {

// Deliveries nest like calls: the object of a gives way to inner while b runs and returns
// afterwards. c is sent without an object and sees none, rather than inheriting outer.
TEST(NamedEvents, AnObjectTravelsBesideTheRecordForItsDeliveryOnly) {
  harness::Harness h;
  auto& events = h.rt().service<engine::Events>();
  auto outer = engine::Group::create(), inner = engine::Group::create();
  std::vector<std::string> seen;
  auto who = [&] {
    auto o = events.object();
    return std::string(o == outer ? "outer" : o == inner ? "inner" : o ? "other" : "none");
  };
  events.add_listener("a", [&](const engine::json&) {
    seen.push_back("a:" + who());
    events.dispatch("b", engine::json::object(), inner);
    seen.push_back("a:" + who());  // the inner delivery is over
    events.dispatch("c", engine::json::object());
  });
  events.add_listener("b", [&](const engine::json&) { seen.push_back("b:" + who()); });
  events.add_listener("c", [&](const engine::json&) { seen.push_back("c:" + who()); });
  events.dispatch("a", engine::json::object(), outer);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:outer", "b:inner", "a:outer", "c:none"}));
  EXPECT_EQ(events.object(), nullptr);
  // A listener that throws does not leave its object behind.
  events.add_listener("d", [](const engine::json&) { throw std::runtime_error("listener failed"); });
  // Unlike a timer's exception, a listener's exception reaches the caller of dispatch.
  EXPECT_THROW(events.dispatch("d", engine::json::object(), outer), std::runtime_error);
  EXPECT_EQ(events.object(), nullptr);
}

}  // namespace
