// A durable set on a settings section, and a disabled debug line with a table argument.
#include <benchmark/benchmark.h>

#include "support/harness.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/syscfg.h"

namespace {

using engine::json;
namespace mod_data = tiltmoss::mod_data;

// A device run (scrambled saves, debug mode off) with its framework core started.
struct DeviceRun {
  // Built before the constructor body runs, so the runtime is already up when the two init calls
  // use it.
  harness::Harness h;
  DeviceRun() {
    tiltmoss::mod_tkext::init();
    tiltmoss::syscfg::init();
  }
};

void BM_SetOnSectionOf50Keys(benchmark::State& state) {
  DeviceRun run;
  mod_data::add_setting("sys", "sys.jsn", engine::Folder::Documents, "", false);
  // Filled before timing starts, so the timed set replaces an existing key among 50 rather than
  // adding a 51st.
  for (int i = 0; i < 50; ++i)
    mod_data::set("sys", "key_" + std::to_string(i), "value " + std::to_string(i), true);
  // Counts up so that each timed set brings a new value: key_7 goes from "value 7" to 1, then 2,
  // and no pass repeats the value before it.
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(mod_data::set("sys", "key_7", ++n));
}
BENCHMARK(BM_SetOnSectionOf50Keys)->Unit(benchmark::kMillisecond);

void BM_SetOnLevelsOf1000Records(benchmark::State& state) {
  DeviceRun run;
  mod_data::add_setting("levels", "levels.jsn", engine::Folder::Documents, "", true);
  json config = {{"_level", 1}, {"stages", json::array()}, {"levels", json::array()}};
  for (int i = 1; i <= 50; ++i) config["stages"].push_back({{"stageid", i}, {"unlocked", 1}});
  for (int i = 1; i <= 1000; ++i)
    config["levels"].push_back({{"levelid", i}, {"unlocked", 1}, {"clear", 1}, {"star", 3}, {"begins", 4}});
  int n = 0;
  for (auto _ : state) {
    // One number changes per pass, yet the set is handed the whole config, all 50 stages and 1000
    // levels.
    config["_level"] = ++n;
    benchmark::DoNotOptimize(mod_data::set("levels", "level_config", config));
  }
}
BENCHMARK(BM_SetOnLevelsOf1000Records)->Unit(benchmark::kMillisecond);

void BM_DisabledDebugWithTable(benchmark::State& state) {
  DeviceRun run;
  json table = {{"level", 12}, {"words", {"moss", "stone", "rain"}}, {"clear", true}};
  // The table is built once above, so its construction stays out of the figure.
  for (auto _ : state) tiltmoss::log::debug("level record", table, 12);
}
// With no unit given, the time is reported in nanoseconds.
BENCHMARK(BM_DisabledDebugWithTable);

}  // namespace
