// The pause popup over the game scene (aims: opening it to its first frame under 10 ms; a frame
// of its entrance effect under 4 ms with the software renderer at 640 x 1136), on the
// simulator's screen with the first level loaded.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/info_game.h"
#include "game/roundwork.h"
#include "game/scn_game_scene.h"
#include "screens/pop_game_pause.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_popup.h"

namespace {

using game::screens::PopGamePause;

struct PausedGame {
  std::unique_ptr<harness::Harness> h;
  std::shared_ptr<game::ScnGame> scene;

  PausedGame() {
    harness::Options o;
    o.app = "stonebloom";
    o.profile = "simulator";
    o.start_game = true;
    h = std::make_unique<harness::Harness>(o);
    h->frames(2);
    auto& sm = h->rt().service<engine::SceneManager>();
    sm.gotoScene(game::roundwork::game_path() + ".scn_game",
                 game::info_game::get_scene_change_options("scn_game"));
    h->advance_ms(2500);
    scene = std::dynamic_pointer_cast<game::ScnGame>(sm.currentScene());
  }
  bool ok() const {
    auto& stage = h->rt().service<engine::Stage>();
    return scene && scene->board() && stage.contentWidth() == 640 && stage.contentHeight() == 1136;
  }
  bool open() const { return tiltmoss::mgr_popup::getScene(PopGamePause::kName) != nullptr; }
  // Resumes and lets the popup go, so that the next pause opens a fresh one.
  void resume() {
    if (auto p = std::dynamic_pointer_cast<PopGamePause>(tiltmoss::mgr_popup::getScene(PopGamePause::kName)))
      game::roundwork::clicked_resume_button(p);
    h->advance_ms(700);
  }
};

void BM_PausePopupOpenToFirstFrame(benchmark::State& state) {
  PausedGame g;
  engine::render::Offscreen out(640, 1136);
  if (!g.ok() || !out.ok()) {
    state.SkipWithError("no game scene at 640 x 1136 or no software renderer");
    return;
  }
  for (auto _ : state) {
    game::roundwork::clicked_paused_button();
    g.h->rt().step_frame();
    out.draw(g.h->rt());
    state.PauseTiming();
    if (!g.open()) state.SkipWithError("the pause popup did not open");
    g.resume();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PausePopupOpenToFirstFrame)->Unit(benchmark::kMillisecond);

// The pause popup shows without motion in every game type (its option sets name no effect), so
// its entrance is the popup standing over the dimmed game: those frames are measured.
void BM_PausePopupEntranceFrame(benchmark::State& state) {
  PausedGame g;
  engine::render::Offscreen out(640, 1136);
  if (!g.ok() || !out.ok()) {
    state.SkipWithError("no game scene at 640 x 1136 or no software renderer");
    return;
  }
  game::roundwork::clicked_paused_button();
  g.h->frames(1);
  if (!g.open()) {
    state.SkipWithError("the pause popup did not open");
    return;
  }
  for (auto _ : state) {
    g.h->rt().step_frame();
    out.draw(g.h->rt());
  }
}
BENCHMARK(BM_PausePopupEntranceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
