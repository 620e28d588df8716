// Frames of the game screen while a full board drops in (aims: under 1 ms for the update, under
// 2 ms with the software renderer's frame at 640 x 1136, anti-aliased shapes included: within
// 4 x of SDL's own sprite test drawing 300 sprites at that size), first on the board alone before the
// shipped background and header art, then in the real game scene through the start-up; and
// the program's resident memory once the game scene is playing (aim: under 80 MB).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/transition.h"
#include "game/gameengine.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "game/scn_game_scene.h"
#include "resident_memory.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_res.h"

namespace {

engine::json full_board_record() {
  std::string map, words;
  for (int x = 0; x < 8; ++x) {
    std::string col;
    for (int y = 0; y < 11; ++y) col.push_back(static_cast<char>('A' + (x * 5 + y) % 26));
    map += col;
    words += (words.empty() ? "" : ",") + col;
  }
  return {{"map", map}, {"words", words}, {"ans", engine::json::array({{{"dat", "1,1,1,1,1"}}})}};
}

struct DropIn {
  harness::Harness h;
  engine::GroupPtr layer;
  std::shared_ptr<game::gameengine> board;

  DropIn() {
    h.rt().service<engine::Stage>().set_content_size(640, 1136);
    auto image = [&](const char* name) {
      return h.rt()
          .files()
          .path_for(tiltmoss::mgr_res::getFileName(name), engine::Folder::Resource)
          .value_or("");
    };
    engine::display::newImage(nullptr, image("images/bg.png"), 320, 568);
    engine::display::newImage(nullptr, image("images/game_header.png"), 320, 60);
    layer = engine::display::newGroup();
    layer->set_x(287);
    layer->set_y(1136 - 100 + 25);
    reload();
  }

  void reload() {
    if (board) {
      board->uninit();
      board->removeSelf();
    }
    board = game::gameengine::create(full_board_record());
    layer->insert(board);
    board->init(layer->x(), layer->y());
    h.frames(1);
  }

  // Starts a fresh drop-in once the last one has landed, so every measured frame moves keys.
  void keep_dropping() {
    if (h.rt().service<engine::Transitions>().count() == 0) reload();
  }
};

void BM_GameScreenDropInUpdate(benchmark::State& state) {
  DropIn d;
  if (!d.board) {
    state.SkipWithError("the full board did not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    d.keep_dropping();
    state.ResumeTiming();
    d.h.rt().step_frame();
  }
}
BENCHMARK(BM_GameScreenDropInUpdate)->Unit(benchmark::kMicrosecond);

void BM_GameScreenDropInUpdateAndDraw(benchmark::State& state) {
  DropIn d;
  engine::render::Offscreen out(640, 1136);
  if (!d.board || !out.ok()) {
    state.SkipWithError("no board or no software renderer");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    d.keep_dropping();
    state.ResumeTiming();
    d.h.rt().step_frame();
    out.draw(d.h.rt());
  }
}
BENCHMARK(BM_GameScreenDropInUpdateAndDraw)->Unit(benchmark::kMillisecond);

// The real game on the simulator's 640 x 1136 screen, its first level replaced by a full board
// in a copy of the resources, on the game scene with that level loaded.
struct SceneDropIn {
  harness::TempDir res;
  std::unique_ptr<harness::Harness> h;
  std::shared_ptr<game::ScnGame> scene;

  SceneDropIn() {
    namespace fs = std::filesystem;
    fs::copy(harness::resource_dir(), res.path(), fs::copy_options::recursive);
    std::ofstream(res.path() + "/apps/stonebloom/res/level/level_1.jsn") << full_board_record().dump();
    harness::Options o;
    o.app = "stonebloom";
    o.profile = "simulator";
    o.resource_dir = res.path();
    o.start_game = true;
    h = std::make_unique<harness::Harness>(o);
    h->frames(2);
    auto& sm = h->rt().service<engine::SceneManager>();
    sm.gotoScene(game::roundwork::game_path() + ".scn_game",
                 game::info_game::get_scene_change_options("scn_game"));
    h->frames(1);
    scene = std::dynamic_pointer_cast<game::ScnGame>(sm.currentScene());
  }

  bool ok() const {
    auto& stage = h->rt().service<engine::Stage>();
    return scene && scene->board() && scene->board()->mapData.find('@') == std::string::npos &&
           stage.contentWidth() == 640 && stage.contentHeight() == 1136;
  }

  // The level is restarted (a fresh drop-in) once the last one has landed, so every measured
  // frame moves keys.
  void keep_dropping() {
    if (scene->board()->gamestate == game::info_game::GAMESTATE_READY)
      game::roundwork::clicked_restart_button();
  }
};

void BM_GameSceneDropInUpdate(benchmark::State& state) {
  SceneDropIn d;
  if (!d.ok()) {
    state.SkipWithError("the game scene did not load the full board at 640 x 1136");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    d.keep_dropping();
    state.ResumeTiming();
    d.h->rt().step_frame();
  }
}
BENCHMARK(BM_GameSceneDropInUpdate)->Unit(benchmark::kMicrosecond);

void BM_GameSceneDropInUpdateAndDraw(benchmark::State& state) {
  SceneDropIn d;
  engine::render::Offscreen out(640, 1136);
  if (!d.ok() || !out.ok()) {
    state.SkipWithError("no game scene at 640 x 1136 or no software renderer");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    d.keep_dropping();
    state.ResumeTiming();
    d.h->rt().step_frame();
    out.draw(d.h->rt());
  }
}
BENCHMARK(BM_GameSceneDropInUpdateAndDraw)->Unit(benchmark::kMillisecond);

using bench::resident_mb;

// The process as it stands in the game scene: the real start-up of rainglass, whose first
// scene is the game scene on level 1, the level loaded and a second of frames drawn by the
// software renderer at 640 x 1136.
// The figure is the whole process's: run it alone (--benchmark_filter=ResidentMemory), since
// memory the benchmarks before it used stays resident.
void BM_GameSceneResidentMemory(benchmark::State& state) {
  harness::Options o;
  o.app = "rainglass";
  o.profile = "simulator";
  o.start_game = true;
  harness::Harness h(o);
  engine::render::Offscreen out(640, 1136);
  auto& sm = h.rt().service<engine::SceneManager>();
  for (int i = 0; i < 30; ++i) {
    h.frames(1);
    if (out.ok()) out.draw(h.rt());
  }
  auto scene = std::dynamic_pointer_cast<game::ScnGame>(sm.currentScene());
  if (!scene || !scene->board() || !out.ok()) {
    state.SkipWithError("the game scene did not open with a level, or no software renderer");
    return;
  }
  double mb = 0;
  for (auto _ : state) {
    h.frames(1);
    out.draw(h.rt());
    mb = resident_mb();
  }
  state.counters["rss_MB"] = mb;
}
BENCHMARK(BM_GameSceneResidentMemory)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
