/*
 * Plays step chains on plain rectangles, advances the harness clock by hand and reads the
 * properties back at known times. A chain starts inside tsp::to, which applies leading instant
 * steps before it returns a handle; the handle's tween is set while a timed step runs, and cancel
 * takes that handle. Values are compared both at step boundaries and partway through, and a
 * counter shows whether the completion callback ran.
 */
#include "common/transitionSP.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/transition.h"
#include "support/harness.h"

namespace {

using game::transitionSP::Step;
using game::transitionSP::Steps;
namespace tsp = game::transitionSP;

Step instant(const char* key, double v) {
  return Step{.time = 0}.set(key, v);
}
// The value is where the property ends, not a change to it, because delta stays unset.
Step timed(double ms, const char* key, double v) {
  return Step{.time = ms}.set(key, v);
}

TEST(TransitionSP, InstantStepThenAFade) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 0, 0, 10, 10);
  r->set_alpha(0.3);
  auto handle = tsp::to(r, {instant("alpha", 1), timed(2000, "alpha", 0)});
  EXPECT_EQ(r->alpha(), 1);  // before to returns
  EXPECT_TRUE(handle->tween);
  h.advance_ms(1000);
  // Halfway through the 2000 ms fade, alpha is midway from 1 to 0. A fade from the original 0.3
  // would read 0.15 here, so the instant step's value is the starting point.
  EXPECT_DOUBLE_EQ(r->alpha(), 0.5);
  h.advance_ms(1000);
  EXPECT_EQ(r->alpha(), 0);
}

TEST(TransitionSP, AnInstantStepAfterATimedOneClearsTheHandlesTween) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 0, 0, 10, 10);
  int done = 0;
  auto handle = tsp::to(r, {timed(100, "x", 10), instant("y", 5)}, [&] { ++done; });
  EXPECT_TRUE(handle->tween);
  // The advance that completes the timed step also runs the instant one and the callback, so no
  // extra frame is needed.
  h.advance_ms(100);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(r->y(), 5);
  EXPECT_FALSE(handle->tween);  // nothing of the chain runs any more
}

TEST(TransitionSP, InstantStepsOnlyFinishInsideTo) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 0, 0, 10, 10);
  int done = 0;
  Step both{.time = 0, .delay = 500.0};  // a delay in an instant step is ignored
  both.set("x", 5).set("y", 6);
  auto handle = tsp::to(r, {instant("alpha", 0.5), both}, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(r->alpha(), 0.5);
  EXPECT_EQ(r->x(), 5);
  EXPECT_EQ(r->y(), 6);
  EXPECT_FALSE(handle->tween);
  tsp::cancel(handle);  // nothing to cancel
  tsp::cancel(nullptr);
  // Further frames would expose a late or repeated completion.
  h.frames(30);
  EXPECT_EQ(done, 1);
}

TEST(TransitionSP, EmptyListCallsOnCompleteAtOnce) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 0, 0, 10, 10);
  int done = 0;
  tsp::to(r, {}, [&] { ++done; });
  EXPECT_EQ(done, 1);
  // A loop with nothing timed would never give control back: it runs once, quietly.
  tsp::to(
      r, {instant("x", 3)}, [&] { ++done; }, true);
  tsp::to(
      r, {}, [&] { ++done; }, true);
  EXPECT_EQ(r->x(), 3);
  // Still 1 from the first call: the looped lists apply their steps but do not report completion.
  EXPECT_EQ(done, 1);
}

TEST(TransitionSP, LoopGoesOnUntilCancelled) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 0, 0, 10, 10);
  int done = 0;
  auto handle = tsp::to(
      r, {timed(100, "x", 10), timed(2000, "x", 20)}, [&] { ++done; }, true);
  h.advance_ms(100);
  EXPECT_EQ(r->x(), 10);  // reached A
  h.advance_ms(2000);
  EXPECT_EQ(r->x(), 20);  // then B
  h.advance_ms(100);
  EXPECT_EQ(r->x(), 10);  // then A again
  // This stops in the middle of the slow 10 to 20 step, where a chain that survived the cancel
  // would visibly move x.
  h.advance_ms(1000);
  double x = r->x();
  tsp::cancel(handle);
  h.advance_ms(5000);
  EXPECT_EQ(r->x(), x);
  EXPECT_EQ(done, 0);
}

TEST(TransitionSP, AStepWithItsOwnTargetLeavesTheChainsTargetAlone) {
  harness::Harness h;
  auto a = engine::display::newRect(nullptr, 0, 0, 10, 10);
  auto b = engine::display::newRect(nullptr, 0, 0, 10, 10);
  Step other = timed(100, "x", 50);
  other.target = b;
  int done = 0;
  tsp::to(a, {other, timed(100, "y", 7)}, [&] { ++done; });
  h.advance_ms(100);
  EXPECT_EQ(b->x(), 50);
  EXPECT_EQ(a->x(), 0);
  // The second step names no target, so it falls back to the one passed to tsp::to.
  h.advance_ms(100);
  EXPECT_EQ(a->y(), 7);
  EXPECT_EQ(b->y(), 0);
  EXPECT_EQ(done, 1);
}

TEST(TransitionSP, CancelEndsTheChainAndAfterTheEndDoesNothing) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 0, 0, 10, 10);
  int done = 0;
  auto handle = tsp::to(r, {timed(100, "x", 10), timed(100, "x", 20)}, [&] { ++done; });
  h.advance_ms(150);  // into the second step
  tsp::cancel(handle);
  h.advance_ms(500);
  // x rests near 15, since the cancel came 50 ms into the second step; the loose bound only proves
  // that 20 was not reached.
  EXPECT_LT(r->x(), 20);
  EXPECT_EQ(done, 0);

  auto finished = tsp::to(r, {timed(100, "alpha", 0.5)}, [&] { ++done; });
  h.advance_ms(200);
  EXPECT_EQ(done, 1);
  // Uses the same rectangle on purpose: a cancel that worked by target would stop this tween too.
  auto other = engine::transition::to(r, engine::TweenParams{.time = 300}.set("x", 99));
  tsp::cancel(finished);  // the chain ended: its completed tween is not some other one
  EXPECT_TRUE(h.rt().service<engine::Transitions>().active(other));
}

TEST(TransitionSP, StepParametersReachThePlatformTween) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 10, 0, 10, 10);
  int started = 0;
  Step s{.time = 1000,
         .transition = "outQuad",
         .delay = 100.0,
         .delta = true,
         .onStart = [&](const engine::DisplayObjectPtr&) { ++started; }};
  // With delta set, 100 is added to the starting x of 10, so the full move would end at 110.
  s.set("x", 100);
  tsp::to(r, {s});
  h.advance_ms(100);
  EXPECT_EQ(started, 1);
  h.advance_ms(500);
  // After the 100 ms delay the tween is half done, and outQuad gives 1 - 0.5 * 0.5 = 0.75 of the
  // 100.
  EXPECT_DOUBLE_EQ(r->x(), 10 + 75);
}

TEST(TransitionSP, ARemovedTargetStopsTheChainQuietly) {
  harness::Harness h;
  auto r = engine::display::newRect(nullptr, 0, 0, 10, 10);
  int done = 0;
  tsp::to(r, {timed(100, "x", 10), timed(100, "x", 20)}, [&] { ++done; });
  h.advance_ms(50);
  r->removeSelf();
  h.advance_ms(500);
  EXPECT_EQ(done, 0);
  // Removing the target also drops its running tween, and the second step is not started on it.
  EXPECT_EQ(h.rt().service<engine::Transitions>().count(), 0);
}

}  // namespace
