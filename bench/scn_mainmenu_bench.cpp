// The main menu: building it from its layout, one frame with the logo letters falling (update and
// the software renderer's draw at 640 x 1136), and start-up to the menu's first frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render.h"
#include "engine/runtime.h"
#include "engine/transition.h"
#include "screens/scn_mainmenu.h"
#include "support/harness.h"
#include "support/screen_helpers.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

harness::Options game() {
  harness::Options o;
  o.app = "stonebloom";
  o.start_game = true;
  return o;
}

void BM_MainMenuLayoutBuild(benchmark::State& state) {
  harness::Harness h(game());
  h.advance_ms(1500);
  for (auto _ : state) {
    auto root = tiltmoss::mgr_tui::loadtui("ccb/scn_mainmenu.tui");
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    if (root) tiltmoss::mgr_tui::tui_removeSelf(root);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainMenuLayoutBuild)->Unit(benchmark::kMillisecond);

void BM_MainMenuFrameWithLogoFalling(benchmark::State& state) {
  harness::Harness h(game());
  h.advance_ms(1500);
  auto menu = harness::current_scene<game::screens::ScnMainmenu>(h);
  engine::render::Offscreen out(640, 1136);
  if (!menu || !out.ok()) {
    state.SkipWithError("no main menu or no software renderer");
    return;
  }
  auto& tweens = h.rt().service<engine::Transitions>();
  for (auto _ : state) {
    state.PauseTiming();
    if (tweens.count() == 0) menu->load_logo();  // keep the letters falling
    state.ResumeTiming();
    h.rt().step_frame();
    out.draw(h.rt());
  }
}
BENCHMARK(BM_MainMenuFrameWithLogoFalling)->Unit(benchmark::kMillisecond);

void BM_StartUpToMainMenuFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto h = std::make_unique<harness::Harness>(game());
    h->frames(1);
    state.PauseTiming();
    if (harness::current_scene_name(*h) != "scn_mainmenu")
      state.SkipWithError("start-up did not open the menu");
    h.reset();  // the teardown is not start-up
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToMainMenuFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
