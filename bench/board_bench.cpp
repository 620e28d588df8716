// The board's rules on a full 8 x 11 board: a rebuild after a clear, a word check of a traced
// run, and a hint search deep in the answer tree.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/stage.h"
#include "game/board_model.h"
#include "game/board_rules.h"
#include "game/gameengine.h"
#include "support/board_helpers.h"
#include "support/harness.h"

namespace {

using game::BoardGrid;
using game::Cell;
namespace rules = game::board_rules;

// Eight columns of eleven letters, each column one word reading up; the answer tree clears them
// from the left, each word reaching column 1 once the ones before it have gone.
engine::json full_record() {
  std::string map;
  std::vector<std::string> words;
  for (int x = 0; x < 8; ++x) {
    std::string col;
    for (int y = 0; y < 11; ++y) col.push_back(static_cast<char>('A' + (x * 3 + y) % 26));
    map += col;
    words.push_back(col);
  }
  // index i names the word counted from the end, so the column-x word is index 8 - x + 1.
  engine::json next = nullptr;
  for (int x = 8; x >= 1; --x) {
    engine::json n = {{"dat", std::to_string(x) + ",1,1,1," + std::to_string(8 - x + 1)}};
    if (!next.is_null()) n["ans"] = engine::json::array({next});
    next = n;
  }
  std::string joined;
  for (const auto& w : words) joined += (joined.empty() ? "" : ",") + w;
  return {{"map", map}, {"words", joined}, {"ans", engine::json::array({next})}};
}

void BM_BoardRebuildAfterRowClear(benchmark::State& state) {
  game::BoardModel m;
  m.load(full_record());
  BoardGrid holed = m.grid();
  for (int x = 1; x <= 8; ++x) holed.clear(x, 1);  // every block above falls one row
  for (auto _ : state) {
    BoardGrid g = holed;
    rules::rebuild(g);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_BoardRebuildAfterRowClear);

void BM_BoardRebuildAfterColumnClear(benchmark::State& state) {
  game::BoardModel m;
  m.load(full_record());
  BoardGrid holed = m.grid();
  for (int y = 1; y <= 11; ++y) holed.clear(1, y);  // seven columns close one to the left
  for (auto _ : state) {
    BoardGrid g = holed;
    rules::rebuild(g);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_BoardRebuildAfterColumnClear);

void BM_BoardWordCheck(benchmark::State& state) {
  game::BoardModel m;
  m.load(full_record());
  const auto& words = m.answerWords();
  int i = 0;
  for (auto _ : state) {
    // A full column traced up, then a full row traced left: one matches, one does not.
    Cell head = (i++ & 1) ? Cell{8, 1} : Cell{4, 1};
    Cell target = (i & 1) ? Cell{4, 11} : Cell{1, 1};
    rules::Run run = rules::select_run(m.grid(), head, target.x, target.y);
    benchmark::DoNotOptimize(rules::check_answer(words, rules::run_text(m.grid(), run.cells)));
  }
}
BENCHMARK(BM_BoardWordCheck);

void BM_BoardHintSearch(benchmark::State& state) {
  game::BoardModel m;
  m.load(full_record());
  for (int i = 0; i < 6; ++i) m.trace({1, 1}, {1, 11});  // six words down the tree
  if (m.clearedWords().size() != 6) {
    state.SkipWithError("the full board did not clear its first six words");
    return;
  }
  engine::Random rnd(7);
  for (auto _ : state) benchmark::DoNotOptimize(m.hint(rnd));
}
BENCHMARK(BM_BoardHintSearch);

// The same on the board on screen: a settled full board, its rebuild (a scan that moves nothing,
// as each cleared block's fade ends) and the word check of its current run.
struct ScreenBoard {
  harness::Harness h;
  std::shared_ptr<game::gameengine> board;
  ScreenBoard() {
    h.rt().service<engine::Stage>().set_content_size(640, 960);
    auto layer = engine::display::newGroup();
    layer->set_x(264);
    layer->set_y(860);
    board = game::gameengine::create(full_record());
    layer->insert(board);
    board->init(layer->x(), layer->y());
    harness::board::settle(h, *board);
  }
};

void BM_GameEngineRebuildFullBoard(benchmark::State& state) {
  ScreenBoard s;
  for (auto _ : state) s.board->rebuildBlocks();
}
BENCHMARK(BM_GameEngineRebuildFullBoard);

void BM_GameEngineWordCheckFullBoard(benchmark::State& state) {
  ScreenBoard s;
  harness::board::trace(*s.board, {{1, 1}, {1, 11}}, false);  // a whole column held
  if (s.board->selected.size() != 11) {
    state.SkipWithError("the traced column did not select eleven blocks");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(s.board->chkSelected());
}
BENCHMARK(BM_GameEngineWordCheckFullBoard);

void BM_GameEngineHintSearch(benchmark::State& state) {
  ScreenBoard s;
  for (auto _ : state) benchmark::DoNotOptimize(s.board->getHint());
}
BENCHMARK(BM_GameEngineHintSearch);

}  // namespace
