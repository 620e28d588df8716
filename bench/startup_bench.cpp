// Framework start-up (init) on an empty documents folder and on one that holds every saved file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "support/harness.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/tiltmoss.h"

namespace {

namespace fs = std::filesystem;

void BM_InitEmptyDocuments(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      harness::Harness h;
      state.ResumeTiming();
      tiltmoss::load_root().init(nullptr);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitEmptyDocuments)->Unit(benchmark::kMillisecond);

void BM_InitFullDocuments(benchmark::State& state) {
  // One install that has played a while: every section written, a session answer stored.
  harness::TempDir keep;
  std::string data;
  {
    harness::Harness h;
    h.keep_data();
    data = h.data_dir();
    tiltmoss::load_root().init(nullptr);
    h.system_event("applicationStart");
    engine::json levels = engine::json::array();
    for (int i = 1; i <= 1000; ++i) levels.push_back({{"id", i}, {"star", 1}, {"unlocked", 1}, {"clear", 1}});
    tiltmoss::mod_data::set("levels", "level_config", {{"_level", 1000}, {"levels", levels}});
    for (int i = 0; i < 50; ++i) tiltmoss::mod_data::set("app", "key" + std::to_string(i), i);
    h.advance_ms(30000);
    h.system_event("applicationSuspend");
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::string copy = keep.path() + "/run";
      fs::remove_all(copy);
      fs::copy(data, copy, fs::copy_options::recursive);
      harness::Options o;
      o.reuse_data_dir = copy;
      harness::Harness h(o);
      state.ResumeTiming();
      tiltmoss::load_root().init(nullptr);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  fs::remove_all(data);
}
BENCHMARK(BM_InitFullDocuments)->Unit(benchmark::kMillisecond);

}  // namespace
