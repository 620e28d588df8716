// The stage map: building it from its layout (aim: under 20 ms), and a frame with the software
// renderer at 640 x 1136 while the map scrolls and while the level panel slides (aim: under
// 4 ms each), on the real map scene entered through the start-up.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/info_game.h"
#include "map/scn_map.h"
#include "support/harness.h"
#include "tiltmoss/ui/mgr_tui.h"

namespace {

// Starts the game, moves it to the map scene and keeps both for the benchmarks below, which call
// ok() before they time anything. The harness is declared before the map, so on destruction the
// map pointer is released first, while the run it belongs to still exists.
struct MapScene {
  std::unique_ptr<harness::Harness> h;
  std::shared_ptr<game::map::ScnMap> map;

  MapScene() {
    harness::Options o;
    o.app = "stonebloom";
    o.profile = "simulator";
    o.start_game = true;
    h = std::make_unique<harness::Harness>(o);
    h->frames(2);
    auto& sm = h->rt().service<engine::SceneManager>();
    sm.gotoScene(game::map::kMapScene, game::info_game::get_scene_change_options("scn_map__2"));
    // The scene change needs run time before currentScene() can give the map. If another scene is
    // current by then, the cast leaves map null and ok() returns false.
    h->advance_ms(2000);
    map = std::dynamic_pointer_cast<game::map::ScnMap>(sm.currentScene());
  }

  bool ok() const {
    auto& stage = h->rt().service<engine::Stage>();
    return map && map->scroll_view() && stage.contentWidth() == 640 && stage.contentHeight() == 1136;
  }
};

void BM_MapBuildFromLayout(benchmark::State& state) {
  MapScene m;
  if (!m.ok()) {
    state.SkipWithError("no map scene at 640 x 1136");
    return;
  }
  for (auto _ : state) {
    auto root = tiltmoss::mgr_tui::loadtui(game::map::kMapLayout);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    // Each round's tree is removed with the clock stopped, so trees do not pile up over the rounds
    // and the figure holds loadtui alone.
    tiltmoss::mgr_tui::tui_removeSelf(root);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MapBuildFromLayout)->Unit(benchmark::kMillisecond);

void BM_MapScrollFrameDraw(benchmark::State& state) {
  MapScene m;
  engine::render::Offscreen out(640, 1136);
  if (!m.ok() || !out.ok()) {
    state.SkipWithError("no map scene at 640 x 1136 or no software renderer");
    return;
  }
  auto sv = m.map->scroll_view();
  bool up = true;
  // Set just before a scroll starts and cleared by that scroll's end callback, so a new scroll
  // begins only in a round after the last one has ended. The first goes to the top border, the
  // next to the bottom, and so on.
  bool moving = false;
  for (auto _ : state) {
    state.PauseTiming();
    if (!moving) {
      moving = true;
      sv->scrollToPosition(std::nullopt, up ? m.map->map_border_top : m.map->map_border_bottom, 800,
                           [&] { moving = false; });
      up = !up;
    }
    state.ResumeTiming();
    m.h->rt().step_frame();
    out.draw(m.h->rt());
  }
}
BENCHMARK(BM_MapScrollFrameDraw)->Unit(benchmark::kMillisecond);

void BM_MapPanelSlideFrameDraw(benchmark::State& state) {
  MapScene m;
  engine::render::Offscreen out(640, 1136);
  if (!m.ok() || !out.ok()) {
    state.SkipWithError("no map scene at 640 x 1136 or no software renderer");
    return;
  }
  m.map->stage = 1;
  bool open = false;
  bool moving = false;
  for (auto _ : state) {
    state.PauseTiming();
    if (!moving) {
      moving = true;
      // Flipped before use: the first slide opens the panel, the second closes it. The panel is
      // created only ahead of an opening slide, and with the clock stopped, so the timed part is
      // the frame's step and draw.
      open = !open;
      if (open) m.map->create_pop_level();
      m.map->set_pop_level_visible(open, [&] { moving = false; });
    }
    state.ResumeTiming();
    m.h->rt().step_frame();
    out.draw(m.h->rt());
  }
}
BENCHMARK(BM_MapPanelSlideFrameDraw)->Unit(benchmark::kMillisecond);

}  // namespace
