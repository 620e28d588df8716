// Stepping 500 playing timelines of 10 tracks each for one frame (aim: under 1 ms).
#include <benchmark/benchmark.h>

#include "engine/display_group.h"
#include "support/harness.h"
#include "tiltmoss/ui/c_timeline.h"

namespace {

// Puts 500 groups under playing timelines and times the frame step alone, since all the building
// happens before the state loop. With ten tracks on each group, one step has 5000 tracks to deal
// with.
void BM_Timelines500x10OneFrame(benchmark::State& state) {
  harness::Harness h;
  const char* props[] = {"x",     "y",       "xScale",  "yScale", "rotation",
                         "alpha", "anchorX", "anchorY", "width",  "height"};
  // Both vectors keep a pointer to what the loop creates for the whole run, and being declared
  // after the harness they are destroyed before it.
  std::vector<engine::GroupPtr> objects;
  std::vector<tiltmoss::c_timeline_ptr> timelines;
  for (int i = 0; i < 500; ++i) {
    auto obj = engine::Group::create();
    std::vector<tiltmoss::c_timeline::Track> tracks;
    for (int k = 0; k < 10; ++k) {
      tiltmoss::c_timeline::Track t;
      t.property = props[k];
      t.keyframes = {{0, 0.0, ""}, {400, 1.0, "outSine"}, {900, 0.5, "inOutBack"}, {1500, 0.0, "linear"}};
      tracks.push_back(t);
    }
    auto tl = tiltmoss::c_timeline::create();
    tl->add_obj_ani(obj, tracks);
    tl->play(0);
    objects.push_back(obj);
    timelines.push_back(tl);
  }
  for (auto _ : state) h.rt().step_frame();
}
BENCHMARK(BM_Timelines500x10OneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
