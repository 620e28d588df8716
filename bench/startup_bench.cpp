// Framework start-up (init) on an empty documents folder and on one that holds every saved file,
// and the game's start to its first frame on such a folder, also when "sys.jsn" has grown to
// 20 MB.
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

// One install that has played a while: every section written, a session answer stored; with
// sys_bytes, "sys.jsn" also holds a value of about that many bytes of JSON text.
std::string played_install(size_t sys_bytes) {
  harness::Harness h;
  h.keep_data();
  tiltmoss::load_root().init(nullptr);
  h.system_event("applicationStart");
  engine::json levels = engine::json::array();
  for (int i = 1; i <= 1000; ++i) levels.push_back({{"id", i}, {"star", 1}, {"unlocked", 1}, {"clear", 1}});
  tiltmoss::mod_data::set("levels", "level_config", {{"_level", 1000}, {"levels", levels}});
  for (int i = 0; i < 50; ++i) tiltmoss::mod_data::set("app", "key" + std::to_string(i), i);
  if (sys_bytes > 0) {
    engine::json big = engine::json::array();
    const size_t record = 64;  // {"id":123456,"seen":"..."} and its comma
    for (size_t i = 0; i * record < sys_bytes; ++i)
      big.push_back(
          {{"id", static_cast<int64_t>(i)}, {"seen", std::string(40, static_cast<char>('a' + i % 26))}});
    tiltmoss::mod_data::set("sys", "big", big);
  }
  h.advance_ms(30000);
  h.system_event("applicationSuspend");
  return h.data_dir();
}

// Framework init on a fresh copy of the install; with game_start the game's whole start
// instead (framework, game modules, the start event, the first scene) to its first frame.
void start_on_copy(benchmark::State& state, size_t sys_bytes, bool game_start) {
  harness::TempDir keep;
  const std::string data = played_install(sys_bytes);
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::string copy = keep.path() + "/run";
      fs::remove_all(copy);
      fs::copy(data, copy, fs::copy_options::recursive);
      harness::Options o;
      o.reuse_data_dir = copy;
      if (game_start) {
        state.ResumeTiming();
        o.start_game = true;
        harness::Harness h(o);
        h.frames(1);
        state.PauseTiming();
      } else {
        harness::Harness h(o);
        state.ResumeTiming();
        tiltmoss::load_root().init(nullptr);
        state.PauseTiming();
      }
    }
    state.ResumeTiming();
  }
  fs::remove_all(data);
}

void BM_InitFullDocuments(benchmark::State& state) {
  start_on_copy(state, 0, false);
}
BENCHMARK(BM_InitFullDocuments)->Unit(benchmark::kMillisecond);

void BM_GameStartToFirstFrameFullDocuments(benchmark::State& state) {
  start_on_copy(state, 0, true);
}
BENCHMARK(BM_GameStartToFirstFrameFullDocuments)->Unit(benchmark::kMillisecond);

// The same start when "sys.jsn" has grown to 20 MB (aim: within 5x of the one above).
void BM_GameStartToFirstFrameWith20MBSys(benchmark::State& state) {
  start_on_copy(state, 20u << 20, true);
}
BENCHMARK(BM_GameStartToFirstFrameWith20MBSys)->Unit(benchmark::kMillisecond);

}  // namespace
