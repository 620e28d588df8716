// The level-clear popup over the game scene on a 640 x 1136 screen (the android profile), drawn
// by the software renderer. Aims: opening it (the popup built from its layout, and its first
// frame drawn) under 10 ms; its busiest frame (title, stars and stage picture growing in while
// the game scene slides away) under 4 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render.h"
#include "engine/stage.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace hl = harness::level_end;
namespace pm = tiltmoss::mgr_popup;

struct Cleared {
  std::unique_ptr<harness::Harness> h;
  std::unique_ptr<hl::Recorder> rec;
  bool ok = false;

  explicit Cleared(const char* app) {
    harness::Options o;
    o.app = app;
    o.start_game = true;
    h = std::make_unique<harness::Harness>(o);
    tiltmoss::set_app_value("_tour_finish", 1);
    rec = std::make_unique<hl::Recorder>(*h);
    auto& stage = h->rt().service<engine::Stage>();
    ok = hl::open_level(*h, 5) && stage.contentWidth() == 640 && stage.contentHeight() == 1136;
  }

  // The popup shown as the level-flow hub shows it, without the hub's 50 ms.
  void show() {
    tiltmoss::mgr_level::set_current_levelid(5);
    pm::show("pop_game_level_clear",
             game::info_game::get_scene_change_options("pop_game_level_clear",
                                                       game::roundwork::LevelClearParams{1, 5, 4}.to_json()));
  }
  void hide_now() {
    pm::hideAll();
    h->advance_ms(600);
  }
};

void BM_LevelClearOpen(benchmark::State& state) {
  Cleared c("shellcove");
  engine::render::Offscreen out(640, 1136);
  if (!c.ok || !out.ok()) {
    state.SkipWithError("no game scene at 640 x 1136 or no software renderer");
    return;
  }
  for (auto _ : state) {
    c.show();
    c.h->rt().step_frame();
    out.draw(c.h->rt());
    state.PauseTiming();
    c.hide_now();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LevelClearOpen)->Unit(benchmark::kMillisecond);

// Frames from the show to the end of the titles' growth: the busiest stretch of its showing.
void BM_LevelClearAnimatingFrame(benchmark::State& state) {
  Cleared c("shellcove");
  engine::render::Offscreen out(640, 1136);
  if (!c.ok || !out.ok()) {
    state.SkipWithError("no game scene at 640 x 1136 or no software renderer");
    return;
  }
  int frame = 0;
  c.show();
  for (auto _ : state) {
    if (++frame > 30) {
      state.PauseTiming();
      c.hide_now();
      c.show();
      frame = 1;
      state.ResumeTiming();
    }
    c.h->rt().step_frame();
    out.draw(c.h->rt());
  }
}
BENCHMARK(BM_LevelClearAnimatingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
