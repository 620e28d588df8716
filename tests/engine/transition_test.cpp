#include "engine/transition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/easing.h"
#include "support/harness.h"

namespace {

using namespace engine;

TEST(Easing, EveryCurveRunsFromZeroToOne) {
  auto names = easing::names();
  EXPECT_EQ(names.size(), 41u);  // linear and four forms of ten families
  for (const auto& n : names) {
    easing::Fn f = easing::find(n);
    ASSERT_NE(f, nullptr) << n;
    EXPECT_NEAR(f(0), 0, 1e-12) << n;
    EXPECT_NEAR(f(1), 1, 1e-12) << n;
  }
  EXPECT_EQ(easing::find("OutQuad"), nullptr);  // names are case-sensitive
  EXPECT_EQ(easing::by_name("nonsense"), easing::by_name("linear"));
  EXPECT_EQ(easing::by_name(""), easing::by_name("linear"));
}

TEST(Easing, KnownValues) {
  struct Case {
    const char* name;
    double t, want;
  };
  const Case cases[] = {
      {"linear", 0.3, 0.3},
      {"inQuad", 0.5, 0.25},
      {"outQuad", 0.5, 0.75},
      {"inOutQuad", 0.25, 0.125},
      {"inOutQuad", 0.75, 0.875},
      {"outInQuad", 0.25, 0.375},
      {"inCubic", 0.5, 0.125},
      {"outCubic", 0.5, 0.875},
      {"inQuart", 0.5, 0.0625},
      {"inQuint", 0.5, 0.03125},
      {"inSine", 0.5, 1 - std::cos(M_PI / 4)},
      {"outSine", 0.5, std::sin(M_PI / 4)},
      {"inOutSine", 0.5, 0.5},
      {"inExpo", 0.5, std::pow(2, -5)},
      {"inCirc", 0.5, 1 - std::sqrt(0.75)},
      {"outBounce", 0.5, 0.765625},
      {"inBounce", 0.5, 1 - 0.765625},
      {"inOutBounce", 0.5, 0.5},
      {"inOutElastic", 0.5, 0.5},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(easing::by_name(c.name)(c.t), c.want, 1e-12) << c.name << " at " << c.t;
  // Back overshoots below 0 on the way in and above 1 on the way out.
  EXPECT_LT(easing::by_name("inBack")(0.2), 0);
  EXPECT_GT(easing::by_name("outBack")(0.8), 1);
  EXPECT_GT(easing::by_name("outElastic")(0.1), 1);
}

TEST(Transitions, OutQuadHasCoveredThreeQuartersAtHalfTime) {
  harness::Harness h;
  auto r = display::newRect(nullptr, 0, 0, 10, 10);
  transition::to(r, TweenParams{.time = 1000, .transition = "outQuad"}.set("x", 100).set("alpha", 0));
  h.frames(15);  // 500 ms
  EXPECT_DOUBLE_EQ(h.now_ms(), 500);
  EXPECT_DOUBLE_EQ(r->x(), 75);
  EXPECT_DOUBLE_EQ(r->alpha(), 0.25);
  h.frames(15);
  EXPECT_DOUBLE_EQ(r->x(), 100);  // the end value exactly
  EXPECT_DOUBLE_EQ(r->alpha(), 0);
}

TEST(Transitions, DelayDeltaAndCallbacksInOrder) {
  harness::Harness h;
  auto r = display::newRect(nullptr, 10, 0, 10, 10);
  std::vector<std::string> log;
  auto handle = transition::to(
      r,
      TweenParams{
          .time = 300,
          .delay = 200,
          .delta = true,
          .onStart = [&](const DisplayObjectPtr& o) { log.push_back("start@" + std::to_string(o->x())); },
          .onComplete = [&](const DisplayObjectPtr& o) { log.push_back("done@" + std::to_string(o->x())); }}
          .set("x", 30));
  EXPECT_TRUE(log.empty());  // nothing runs inside the call
  h.frames(3);               // 100 ms: still waiting
  EXPECT_EQ(r->x(), 10);
  r->set_x(20);  // start values are read when the delay is over
  h.frames(9);   // 400 ms: 200 ms into the tween
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "start@20.000000");
  EXPECT_NEAR(r->x(), 20 + 30 * (200.0 / 300.0), 1e-9);
  h.frames(3);
  EXPECT_EQ(r->x(), 50);
  EXPECT_EQ(log.back(), "done@50.000000");
  EXPECT_FALSE(h.rt().service<Transitions>().active(handle));
  EXPECT_FALSE(transition::cancel(handle));  // completed: nothing to cancel
}

TEST(Transitions, FromShowsTheGivenValuesAndComesBack) {
  harness::Harness h;
  auto r = display::newRect(nullptr, 100, 0, 10, 10);
  transition::from(r, TweenParams{.time = 100}.set("x", 0).set("nonexistent", 5));
  EXPECT_EQ(r->x(), 0);
  h.frames(3);
  EXPECT_EQ(r->x(), 100);
}

TEST(Transitions, CancelPauseAndResumeByHandleAndObject) {
  harness::Harness h;
  auto a = display::newRect(nullptr, 0, 0, 10, 10);
  auto b = display::newRect(nullptr, 0, 0, 10, 10);
  int cancels = 0, completes = 0;
  TweenParams p{.time = 300,
                .onComplete = [&](const DisplayObjectPtr&) { ++completes; },
                .onCancel = [&](const DisplayObjectPtr&) { ++cancels; }};
  p.set("x", 300);
  auto ha = transition::to(a, p);
  auto hb = transition::to(b, p);
  h.frames(3);  // 100 ms
  EXPECT_TRUE(transition::pause(ha));
  EXPECT_FALSE(transition::pause(ha));
  h.frames(6);  // 200 ms paused
  EXPECT_DOUBLE_EQ(a->x(), 100);
  EXPECT_DOUBLE_EQ(b->x(), 300);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(transition::resume(ha));
  h.frames(3);
  EXPECT_DOUBLE_EQ(a->x(), 200);  // picks up where it stopped
  EXPECT_EQ(transition::cancel(a), 1);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(transition::cancel(a), 0);
  h.frames(10);
  EXPECT_DOUBLE_EQ(a->x(), 200);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(transition::cancel(hb));
  EXPECT_FALSE(transition::cancel(TransitionHandle{}));

  transition::to(a, p);
  transition::to(b, p);
  transition::pauseAll();
  h.frames(30);
  EXPECT_DOUBLE_EQ(a->x(), 200);
  transition::resumeAll();
  transition::cancelAll();
  EXPECT_EQ(cancels, 3);
  EXPECT_EQ(h.rt().service<Transitions>().count(), 0);
}

TEST(Transitions, HoldTheirObjectWeaklyAndZeroTimeCompletesNextFrame) {
  harness::Harness h;
  bool completed = false;
  {
    auto r = Rect::create(10, 10);  // in no group: only this scope holds it
    transition::to(
        r, TweenParams{.time = 100, .onComplete = [&](const DisplayObjectPtr&) { completed = true; }}.set("x",
                                                                                                          1));
  }
  h.frames(10);
  EXPECT_FALSE(completed);
  EXPECT_EQ(h.rt().service<Transitions>().count(), 0);

  auto r = display::newRect(nullptr, 0, 0, 10, 10);
  transition::to(
      r,
      TweenParams{.time = 0, .onComplete = [&](const DisplayObjectPtr&) { completed = true; }}.set("x", 7));
  EXPECT_FALSE(completed);
  EXPECT_EQ(r->x(), 0);
  h.frames(1);
  EXPECT_TRUE(completed);
  EXPECT_EQ(r->x(), 7);
}

TEST(Transitions, CallbacksMayStartAndCancelTransitions) {
  harness::Harness h;
  auto r = display::newRect(nullptr, 0, 0, 10, 10);
  auto other = display::newRect(nullptr, 0, 0, 10, 10);
  TransitionHandle victim = transition::to(other, TweenParams{.time = 1000}.set("x", 1000));
  int chained = 0;
  std::function<void(const DisplayObjectPtr&)> again = [&](const DisplayObjectPtr& o) {
    transition::cancel(victim);
    if (++chained < 3) transition::to(o, TweenParams{.time = 100, .onComplete = again}.set("x", o->x() + 10));
  };
  transition::to(r, TweenParams{.time = 100, .onComplete = again}.set("x", 10));
  h.advance_ms(1000);
  EXPECT_EQ(chained, 3);
  EXPECT_EQ(r->x(), 30);
  EXPECT_LT(other->x(), 1000);
}

}  // namespace
