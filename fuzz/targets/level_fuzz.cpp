// A level record through the board model and the game engine: load, hints, traces driven by the
// input's bytes, then the engine's board on screen with frames, touches and its own hint.
// The input is the record's JSON; when it is no record, the first line is taken as the map and
// the second as the words (so that plain text also reaches the board).
#include "engine/display.h"
#include "engine/random.h"
#include "fuzz_target.h"
#include "game/board_model.h"
#include "game/gameengine.h"
#include "support/board_helpers.h"

namespace {

using game::BoardGrid;
using game::Cell;

int letters_of(const std::string& map) {
  int n = 0;
  for (char c : map) n += c == '@' ? 0 : 1;
  return n;
}

// The grid and the map agree: as many blocks as letters, each where its column says.
void check_grid(const BoardGrid& grid) {
  std::string map = grid.to_map();
  FUZZ_CHECK(map.size() == static_cast<size_t>(BoardGrid::kCells));
  FUZZ_CHECK(grid.count() == letters_of(map));
  FUZZ_CHECK(grid.empty() == (grid.count() == 0));
}

engine::json record_of(const std::string& text) {
  auto v = engine::parse_json(text);
  if (v && v->is_object()) return *v;
  size_t nl = text.find('\n');
  std::string map = text.substr(0, nl);
  std::string words = nl == std::string::npos ? "" : text.substr(nl + 1);
  return {{"map", map}, {"words", words}};
}

}  // namespace

FUZZ_TARGET(level) {
  fuzz::Input in(data, size);
  const uint8_t seed = in.take_byte();
  const std::string text = in.rest();
  engine::json record = record_of(text);

  game::BoardModel model;
  if (model.load(record)) {
    check_grid(model.grid());
    engine::Random rnd(seed);
    for (int i = 0; i < 3; ++i) {
      auto hint = model.hint(rnd);
      for (const Cell& c : hint.cells) FUZZ_CHECK(BoardGrid::on_grid(c.x, c.y));
    }
    // Traces from the bytes of the input: head and target cells.
    for (size_t i = 0; i + 3 < text.size() && i < 64; i += 4) {
      Cell head{1 + static_cast<unsigned char>(text[i]) % BoardGrid::kWidth,
                1 + static_cast<unsigned char>(text[i + 1]) % BoardGrid::kHeight};
      Cell target{1 + static_cast<unsigned char>(text[i + 2]) % BoardGrid::kWidth,
                  1 + static_cast<unsigned char>(text[i + 3]) % BoardGrid::kHeight};
      int before = model.grid().count();
      auto t = model.trace(head, target);
      check_grid(model.grid());
      FUZZ_CHECK(t.cleared ? model.grid().count() < before || t.cells.empty()
                           : model.grid().count() == before);
    }
  }

  harness::Harness h;
  auto board = game::gameengine::create(record);
  if (!board) return 0;
  auto layer = engine::Group::create();
  engine::display::getCurrentStage().root()->insert(layer);
  layer->insert(board);
  board->init(layer->x(), layer->y());
  // The engine's blocks are the grid: a block stands in each occupied cell, none elsewhere.
  auto check_blocks = [&] {
    for (int x = 1; x <= BoardGrid::kWidth; ++x)
      for (int y = 1; y <= BoardGrid::kHeight; ++y)
        FUZZ_CHECK((board->getBlock(x, y) != nullptr) == board->grid().occupied(x, y));
  };
  if (harness::board::settle(h, *board)) check_blocks();
  for (size_t i = 0; i + 3 < text.size() && i < 32; i += 4) {
    std::vector<Cell> path{{1 + static_cast<unsigned char>(text[i]) % BoardGrid::kWidth,
                            1 + static_cast<unsigned char>(text[i + 1]) % BoardGrid::kHeight},
                           {1 + static_cast<unsigned char>(text[i + 2]) % BoardGrid::kWidth,
                            1 + static_cast<unsigned char>(text[i + 3]) % BoardGrid::kHeight}};
    harness::board::trace(*board, path);
    h.frames(20);
  }
  if (harness::board::settle(h, *board)) check_blocks();
  board->uninit();
  layer->removeSelf();
  h.frames(2);
  return 0;
}
