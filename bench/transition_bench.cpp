// A frame with 1000 running transitions (target: under 0.5 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/display.h"
#include "engine/transition.h"
#include "support/harness.h"

namespace {

// Measures transitions in bulk: the cost of a frame while 1000 run, then the cost of ending 3000
// by removing their objects or by one cancelAll. Each transition gets a time of 1e9, so it is
// still under way when measured, and an untimed frame comes first so that timing starts from
// transitions already in progress.
void BM_FrameWith1000Transitions(benchmark::State& state) {
  harness::Harness h;
  auto group = engine::display::newGroup();
  std::vector<engine::RectPtr> rects;
  // Rows of 40 at a pitch of 16, which leaves gaps of 2: i = 41 falls in column 1 of row 1, so x =
  // 16 and y = 16.
  for (int i = 0; i < 1000; ++i)
    rects.push_back(engine::display::newRect(group, i % 40 * 16, i / 40 * 16, 14, 14));
  auto start_all = [&] {
    for (auto& r : rects) {
      engine::transition::to(r, engine::TweenParams{.time = 1e9, .transition = "inOutQuad"}
                                    .set("x", 600)
                                    .set("alpha", 0.2)
                                    .set("xScale", 1.5));
    }
  };
  start_all();
  h.frames(1);  // every transition has read its start values
  for (auto _ : state) h.frames(1);
  state.counters["transitions"] = h.rt().service<engine::Transitions>().count();
}
BENCHMARK(BM_FrameWith1000Transitions)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Ending many transitions at once: 3000 animated objects removed one by one, and cancelAll
// of 3000 (each must stay linear in the number ended).
std::vector<engine::RectPtr> animated(const engine::GroupPtr& group, int n) {
  std::vector<engine::RectPtr> rects;
  for (int i = 0; i < n; ++i) {
    auto r = engine::display::newRect(group, i % 40 * 16, i / 40 * 16, 14, 14);
    engine::transition::to(r, engine::TweenParams{.time = 1e9}.set("x", 600));
    rects.push_back(r);
  }
  return rects;
}

void BM_Remove3000AnimatedObjects(benchmark::State& state) {
  harness::Harness h;
  for (auto _ : state) {
    state.PauseTiming();
    auto group = engine::display::newGroup();
    auto rects = animated(group, 3000);
    h.frames(1);
    state.ResumeTiming();
    // The vector holds its own pointers, so taking objects out of the group does not disturb this
    // loop.
    for (auto& r : rects) r->removeSelf();
    state.PauseTiming();
    group->removeSelf();
    h.frames(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Remove3000AnimatedObjects)->Unit(benchmark::kMillisecond);

void BM_CancelAll3000(benchmark::State& state) {
  harness::Harness h;
  for (auto _ : state) {
    state.PauseTiming();
    auto group = engine::display::newGroup();
    auto rects = animated(group, 3000);
    h.frames(1);
    state.ResumeTiming();
    // One call without arguments ends the whole batch; taking the rectangles off the display stays
    // outside the timing.
    engine::transition::cancelAll();
    state.PauseTiming();
    group->removeSelf();
    h.frames(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CancelAll3000)->Unit(benchmark::kMillisecond);

}  // namespace
