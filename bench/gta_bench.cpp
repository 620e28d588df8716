// The analytics queue on a device (scrambled saves): queueing one record with its write while
// 1000 are queued, and loading a queue of 5000 records at start.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/files.h"
#include "engine/runtime.h"
#include "support/harness.h"
#include "tiltmoss/online/gta_uploader.h"
#include "tiltmoss/online/mgr_gta.h"
#include "tiltmoss/tiltmoss.h"

namespace {

using engine::json;
namespace gta = tiltmoss::mgr_gta;
namespace up = tiltmoss::gta_uploader;

// A device run with the framework and analytics started, its collector out of reach.
struct DeviceRun {
  explicit DeviceRun(const std::string& dir = "", const json& appparams = json()) : h(options(dir)) {
    h.keep_data();
    if (!appparams.is_null()) h.write_document("appparams_google.jsn", appparams.dump());
    tiltmoss::load_root().init(nullptr);
    gta::init();
  }
  static harness::Options options(const std::string& dir) {
    harness::Options o;
    o.reuse_data_dir = dir;
    return o;
  }
  harness::Harness h;
};

// The queue's bound keeps it at 1000: each round adds one record and drops the oldest. A round
// is what a tap pays in the program: the record inside a write group, and the group's close.
void BM_QueueOneRecordWith1000Queued(benchmark::State& state) {
  DeviceRun run("", {{"gta_max_queue", 1000}});
  for (int i = 0; i < 1000; ++i) gta::trackevent_start_click(i);
  int n = 0;
  for (auto _ : state) {
    engine::WriteGroup tap;
    gta::trackevent_start_click(++n);
  }
}
BENCHMARK(BM_QueueOneRecordWith1000Queued)->Unit(benchmark::kMicrosecond);

void BM_LoadQueueOf5000AtStart(benchmark::State& state) {
  std::string dir;
  {
    DeviceRun fill;
    for (int i = 0; i < 5000; ++i) gta::trackevent_start_click(i);
    dir = fill.h.data_dir();
    fill.h.stop();
  }
  // Only the load is timed: the run's start before it and its end after it (the modules torn
  // down, the runtime's sync) are not.
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<DeviceRun>(dir);
    state.ResumeTiming();
    up::init();
    benchmark::DoNotOptimize(up::log_list().size());
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadQueueOf5000AtStart)->Unit(benchmark::kMillisecond);

}  // namespace
