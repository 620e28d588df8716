// The game's start-up, from a fresh run to the first frame of its first scene (aim: under
// 100 ms): the framework, the game modules and the first scene of a new install.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/harness.h"

namespace {

void BM_GameStartToFirstFrame(benchmark::State& state, const std::string& app) {
  for (auto _ : state) {
    std::unique_ptr<harness::Harness> h;
    harness::Options o;
    o.app = app;
    o.profile = "simulator";
    o.start_game = true;
    h = std::make_unique<harness::Harness>(o);
    h->frames(1);
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_GameStartToFirstFrame, rainglass, std::string("rainglass"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameStartToFirstFrame, stonebloom, std::string("stonebloom"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
