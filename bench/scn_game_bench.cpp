// Frames of the game screen while a full board drops in: the shipped background and header
// art, the board's layer where the game layout puts it on a 640 x 1136 screen, and 88 keys
// falling. The update alone, and the update with the software renderer's frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/render.h"
#include "engine/stage.h"
#include "engine/transition.h"
#include "game/gameengine.h"
#include "support/harness.h"
#include "tiltmoss/mgr_res.h"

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
      return h.rt().files().path_for(tiltmoss::mgr_res::getFileName(name), engine::Folder::Resource).value_or("");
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

}  // namespace
