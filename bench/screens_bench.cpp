// The game's popups that had no frame benchmark: settings, how-to-play, stage clear and all
// clear, each over the game as the player meets it, on a 640 x 1136 screen drawn by the
// software renderer. Measured: the frames from the show through its entrance (the busiest
// stretch of a popup's showing), shown again every 30 frames. Goal (docs/performance.md):
// within 3 x the frame of SDL's sprite test run beside them.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "engine/render.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "screens/pop_game_settings.h"
#include "screens/pop_howtoplay.h"
#include "support/harness.h"
#include "support/level_end_helpers.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

namespace pm = tiltmoss::mgr_popup;
using engine::json;

// A popup's entrance frames: each iteration steps the runtime one frame and draws it; every
// `frames` frames the popup is taken down and shown again (not timed).
void entrance_frames(benchmark::State& state, harness::Harness& h, const std::function<void()>& show,
                     const char* name, int frames = 30) {
  engine::render::Offscreen out(640, 1136);
  auto& stage = h.rt().service<engine::Stage>();
  if (!out.ok() || stage.contentWidth() != 640 || stage.contentHeight() != 1136) {
    state.SkipWithError("no 640 x 1136 screen or no software renderer");
    return;
  }
  auto again = [&] {
    pm::hideAll();
    h.advance_ms(800);
    show();
  };
  show();
  h.frames(1);
  if (!pm::getScene(name)) {
    state.SkipWithError("the popup did not open");
    return;
  }
  again();
  int frame = 0;
  for (auto _ : state) {
    if (++frame > frames) {
      state.PauseTiming();
      again();
      frame = 1;
      state.ResumeTiming();
    }
    h.rt().step_frame();
    out.draw(h.rt());
  }
}

std::unique_ptr<harness::Harness> started(const char* app) {
  harness::Options o;
  o.app = app;
  o.profile = "simulator";
  o.start_game = true;
  auto h = std::make_unique<harness::Harness>(o);
  tiltmoss::set_app_value("_tour_finish", 1);
  h->frames(2);
  return h;
}

void show(const std::string& name, const json& params = nullptr) {
  pm::show(name, game::info_game::get_scene_change_options(name, params));
}

// Sliding in from the right over the main menu, as the menu's settings button opens it.
void BM_SettingsEntranceFrame(benchmark::State& state) {
  auto h = started("stonebloom");
  h->advance_ms(1000);
  entrance_frames(
      state, *h,
      [] {
        show(game::screens::PopGameSettings::kName, {{"time", 500}, {"effect", "fromRight"}});
      },
      game::screens::PopGameSettings::kName);
}
BENCHMARK(BM_SettingsEntranceFrame)->Unit(benchmark::kMillisecond);

// The how-to-play pages opened on their own, as the main menu opens them.
void BM_HowToPlayEntranceFrame(benchmark::State& state) {
  auto h = started("stonebloom");
  h->advance_ms(1000);
  entrance_frames(
      state, *h, [] { show(game::screens::PopHowToPlay::kName); }, game::screens::PopHowToPlay::kName);
}
BENCHMARK(BM_HowToPlayEntranceFrame)->Unit(benchmark::kMillisecond);

// The stage clear over the game scene of a stage's last level, as the level clear hands over.
void BM_StageClearEntranceFrame(benchmark::State& state) {
  auto h = started("shellcove");
  if (!harness::level_end::open_level(*h, 10)) {
    state.SkipWithError("the level did not open");
    return;
  }
  entrance_frames(
      state, *h,
      [] {
        tiltmoss::mgr_level::set_current_levelid(10);
        show("pop_game_stage_clear", {{"level", 10}, {"stage", 1}, {"cb_name", "next"}});
      },
      "pop_game_stage_clear");
}
BENCHMARK(BM_StageClearEntranceFrame)->Unit(benchmark::kMillisecond);

// The all clear over the game scene, as the stage clear of the last stage hands over.
void BM_AllClearEntranceFrame(benchmark::State& state) {
  auto h = started("shellcove");
  if (!harness::level_end::open_level(*h, 10)) {
    state.SkipWithError("the level did not open");
    return;
  }
  entrance_frames(
      state, *h, [] { show("pop_game_all_clear"); }, "pop_game_all_clear");
}
BENCHMARK(BM_AllClearEntranceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
