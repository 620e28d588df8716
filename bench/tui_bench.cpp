// Layout files: decoding and building a 500-node layout on its first load and from the cache,
// and a search by id over the whole tree.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/display.h"
#include "engine/files.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

using engine::json;

// 25 groups of 19 nodes (rectangles, labels and a nested group each), plus the root.
std::string big_layout() {
  json root{
      {"ver", 3}, {"type", "group"}, {"id", "root"}, {"boxsize", {640, 960, 0}}, {"children", json::array()}};
  // Each group holds 12 rectangles, the inner group with its 4 labels, and one last rectangle: 18
  // nodes, 19 with the group itself. 25 groups and the root make 476. Apart from the numbered
  // group ids, the ids repeat from group to group.
  for (int g = 0; g < 25; ++g) {
    json group{{"type", "group"},
               {"id", "grp_" + std::to_string(g)},
               {"boxsize", {600, 30, 0}},
               {"pos", {20, 40 * g, 1}},
               {"children", json::array()}};
    for (int i = 0; i < 12; ++i)
      group["children"].push_back({{"type", "rect"},
                                   {"id", "rect_" + std::to_string(i)},
                                   {"color", {200, 100, 50}},
                                   {"boxsize", {20, 20, 0}},
                                   {"pos", {24 * i, 5, 1}},
                                   {"anchor", {0.5, 0.5}}});
    json inner{{"type", "group"}, {"id", "inner"}, {"boxsize", {100, 20, 0}}, {"children", json::array()}};
    for (int i = 0; i < 4; ++i)
      inner["children"].push_back({{"type", "label"},
                                   {"id", "lbl_" + std::to_string(i)},
                                   {"text", "Level"},
                                   {"halign", 1},
                                   {"valign", 1},
                                   {"boxsize", {40, 20, 0}},
                                   {"fontsize", 16}});
    // Added once its labels are in place, because push_back stores a copy and later changes to
    // inner would not reach the tree.
    group["children"].push_back(inner);
    group["children"].push_back(
        {{"type", "rect"}, {"id", "last"}, {"color", {1, 2, 3}}, {"boxsize", {2, 2, 0}}});
    root["children"].push_back(group);
  }
  return root.dump();
}

// Writes the layout under res/ccb, while the benchmarks ask for "ccb/big.tui" without the res
// part. The folder is made before the file is written into it.
struct LayoutDir {
  harness::TempDir dir;
  LayoutDir() {
    engine::Files::make_dirs(dir.path() + "/res/ccb");
    engine::Files::write_atomic(dir.path() + "/res/ccb/big.tui", big_layout());
  }
};

// Passes on the path alone, so the LayoutDir has to outlive the harness; the callers declare it
// first for that reason.
harness::Options options(const LayoutDir& d) {
  harness::Options o;
  o.resource_dir = d.dir.path();
  return o;
}

// Every round gets a new harness, made and torn down off the clock, so that no round is served
// from an earlier one's cache. The tree is released before the harness it was loaded under.
void BM_LayoutFirstLoad(benchmark::State& state) {
  LayoutDir d;
  for (auto _ : state) {
    state.PauseTiming();
    auto h = std::make_unique<harness::Harness>(options(d));
    state.ResumeTiming();
    auto root = tiltmoss::mgr_tui::loadtui("ccb/big.tui");
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    root.reset();
    h.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LayoutFirstLoad)->Unit(benchmark::kMillisecond);

void BM_LayoutCachedLoad(benchmark::State& state) {
  LayoutDir d;
  harness::Harness h(options(d));
  // This untimed load fills the cache, so the first timed round is already a cached one.
  tiltmoss::mgr_tui::loadtui("ccb/big.tui");
  for (auto _ : state) {
    auto root = tiltmoss::mgr_tui::loadtui("ccb/big.tui");
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_LayoutCachedLoad)->Unit(benchmark::kMillisecond);

// The tree is loaded once, ahead of the loop, which leaves just the search in the timing.
void BM_TuiAllOverTheWholeTree(benchmark::State& state) {
  LayoutDir d;
  harness::Harness h(options(d));
  auto root = tiltmoss::mgr_tui::loadtui("ccb/big.tui");
  for (auto _ : state) {
    auto found = tiltmoss::mgr_tui::tui_all(root, "no_such_node");  // visits every node
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_TuiAllOverTheWholeTree)->Unit(benchmark::kMicrosecond);

}  // namespace
