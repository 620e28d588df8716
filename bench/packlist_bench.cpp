// The pack list and the stage level pages (aims: building the menu's list of ten stages under
// 15 ms; a frame of the list scrolling, and of the pages sliding, under 4 ms with the software
// renderer at 640 x 1136), through the real start-up of rainglass on the simulator's screen.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "game/info_game.h"
#include "main/scn_stage_levels.h"
#include "screens/pack_list.h"
#include "support/harness.h"
#include "tiltmoss/progress/mgr_level.h"
#include "tiltmoss/tiltmoss_public.h"

namespace {

// Starts rainglass with the tour marked as finished and stages 1 to 4 unlocked, the common ground
// of the three benchmarks below. Each makes its own, so the scene and scroll position one leaves
// behind do not reach the next.
struct Rainglass {
  std::unique_ptr<harness::Harness> h;
  Rainglass() {
    harness::Options o;
    o.app = "rainglass";
    o.profile = "simulator";
    o.start_game = true;
    h = std::make_unique<harness::Harness>(o);
    h->frames(2);
    tiltmoss::set_app_value("_tour_finish", 1);
    for (int s = 1; s <= 4; ++s) tiltmoss::mgr_level::set_stage_unlock(s);
  }
  // Goes to the main menu and lets 1300 ms of run time pass before asking the current scene for
  // its list. The result can be null, so callers test it before use.
  game::pack_list::PackListPtr menu() {
    engine::scene::gotoScene("scn_mainmenu");
    h->advance_ms(1300);
    return game::pack_list::attached(engine::scene::manager().currentScene());
  }
};

void BM_PackListBuildTenStages(benchmark::State& state) {
  Rainglass r;
  // The call to menu() also makes the main menu the current scene, which is then passed to every
  // list built in the loop.
  if (!r.menu() || tiltmoss::mgr_level::get_total_stage_count() != 10) {
    state.SkipWithError("no pack list of ten stages");
    return;
  }
  auto scene = engine::scene::manager().currentScene();
  for (auto _ : state) {
    auto list = game::pack_list::PackList::create(scene, nullptr, {});
    list->load_puzzle_list();
    benchmark::DoNotOptimize(list->find_cell(10));
    state.PauseTiming();
    // The list is released while the clock is stopped, so a round covers creating it, loading its
    // rows and finding cell 10, but not taking it down.
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PackListBuildTenStages)->Unit(benchmark::kMillisecond);

void BM_PackListScrollingFrameDrawn(benchmark::State& state) {
  Rainglass r;
  auto list = r.menu();
  engine::render::Offscreen out(640, 1136);
  if (!list || !list->scroll_view() || !out.ok()) {
    state.SkipWithError("no pack list or no software renderer");
    return;
  }
  auto view = list->scroll_view();
  bool down = true;
  for (auto _ : state) {
    state.PauseTiming();
    // A scroll starts only when the view has no vertical velocity and the frame count is a
    // multiple of 20, for instance at frame 140 but not at 141. The target alternates: -600 first,
    // then back to 0.
    if (!view->velocity().y && r.h->rt().frame_count() % 20 == 0) {
      view->scrollToPosition(std::nullopt, down ? -600 : 0, 600);
      down = !down;
    }
    state.ResumeTiming();
    r.h->rt().step_frame();
    out.draw(r.h->rt());
  }
}
BENCHMARK(BM_PackListScrollingFrameDrawn)->Unit(benchmark::kMillisecond);

void BM_StagePagesSlidingFrameDrawn(benchmark::State& state) {
  Rainglass r;
  engine::scene::gotoScene(game::scn_stage_levels::kName, game::info_game::get_scene_change_options(
                                                              "scn_stage_levels__1", {{"gamestage", 1}}));
  r.h->advance_ms(1300);
  auto pages = std::dynamic_pointer_cast<game::scn_stage_levels::ScnStageLevels>(
      engine::scene::manager().currentScene());
  engine::render::Offscreen out(640, 1136);
  // The cast gives null if another scene is current. Two pages are the least that work here, since
  // each swipe needs another page to go to.
  if (!pages || pages->page_count() < 2 || !out.ok()) {
    state.SkipWithError("no stage pages of two pages or no software renderer");
    return;
  }
  auto& touch = r.h->rt().service<engine::Touch>();
  for (auto _ : state) {
    state.PauseTiming();
    // A swipe is injected only when the pages are at rest, so a slide under way is not disturbed.
    // From page 1 the finger goes from x 320 to 120, from another page to 520, which sends the
    // pages back and forth. All three touch events go in before the next frame is stepped, with
    // the clock stopped.
    if (!pages->sliding()) {
      // A quick swipe to the other page.
      const double dx = pages->curr_pageid() == 1 ? -200 : 200;
      touch.inject("began", 320, 700);
      touch.inject("moved", 320 + dx, 700);
      touch.inject("ended", 320 + dx, 700);
    }
    state.ResumeTiming();
    r.h->rt().step_frame();
    out.draw(r.h->rt());
  }
}
BENCHMARK(BM_StagePagesSlidingFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
