// Callback queues: items run one after another, each when the one before calls its "next",
// and a finished queue leaves the manager's list.
#include "tiltmoss/core/mgr_execute_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

namespace eq = tiltmoss::mgr_execute_queue;

TEST(ExecuteQueue, ItemsThatGoOnAtOnceAllRunInOrderAndTheQueueFinishes) {
  harness::Harness h;
  eq::init();
  std::vector<int> ran;
  auto q = eq::newQueue();
  for (int i = 1; i <= 3; ++i)
    q->add_item([&ran, i](const eq::Queue::Next& next) {
      ran.push_back(i);
      next();
    });
  ASSERT_EQ(eq::_queues().size(), 1u);
  q->run();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q->_index(), 4);
  EXPECT_TRUE(eq::_queues().empty());
}

TEST(ExecuteQueue, AnItemThatHoldsItsNextKeepsTheRestWaiting) {
  harness::Harness h;
  std::vector<std::string> ran;
  eq::Queue::Next held;
  auto q = eq::newQueue();
  q->add_item([&](const eq::Queue::Next& next) {
    ran.push_back("first");
    next();
  });
  q->add_item([&](const eq::Queue::Next& next) {
    ran.push_back("second");
    held = next;
  });
  q->add_item([&](const eq::Queue::Next& next) {
    ran.push_back("third");
    // Added while the queue runs: run in turn.
    q->add_item([&](const eq::Queue::Next& n) {
      ran.push_back("added");
      n();
    });
    next();
  });
  q->run();
  h.advance_ms(1000);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(eq::_queues().size(), 1u);

  // Later, from a timer, as after an animation; a second call of the same next does nothing.
  engine::timer::performWithDelay(100, [&](const engine::TimerEvent&) {
    held();
    held();
  });
  h.advance_ms(200);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "added"}));
  EXPECT_TRUE(eq::_queues().empty());
}

TEST(ExecuteQueue, ALongQueueOfImmediateItemsRunsWithoutDeepening) {
  harness::Harness h;
  auto q = eq::newQueue();
  int count = 0;
  for (int i = 0; i < 200000; ++i)
    q->add_item([&count](const eq::Queue::Next& next) {
      ++count;
      next();
    });
  q->run();
  EXPECT_EQ(count, 200000);
  EXPECT_TRUE(eq::_queues().empty());
}

}  // namespace
