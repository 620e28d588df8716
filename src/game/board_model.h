// A board without display or time: a level data record played by the same rules as the board
// on screen. A trace selects the run from a head cell toward a target cell; a run that spells a
// level word clears and the grid settles at once as it does on screen once the fades end (one
// rebuild per cleared block). For offline tools (the level validator replays every answer tree
// on it) and for tests and benchmarks of the rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/random.h"
#include "game/board_grid.h"
#include "game/board_hint.h"
#include "game/board_rules.h"

namespace game {

class BoardModel {
 public:
  struct Trace {
    std::string word;         // the run's text, head first
    std::vector<Cell> cells;  // the run
    bool cleared = false;     // the text was a level word and its blocks are gone
  };

  // False, with the reason in *why, for a record the board cannot play (board_rules::parse_record).
  bool load(const engine::json& record, std::string* why = nullptr);

  // A gesture that goes down on head and is released over target. A head without a block
  // selects nothing.
  Trace trace(Cell head, Cell target);
  // The hint the board would give now.
  board_hint::Result hint(engine::Random& rnd) const;

  const BoardGrid& grid() const { return grid_; }
  const std::vector<std::string>& answerWords() const { return record_.answerWords; }
  const std::vector<std::string>& clearedWords() const { return clearedWords_; }
  const engine::json& ansData() const { return record_.ans; }
  bool complete() const { return grid_.empty(); }

 private:
  BoardGrid grid_;
  board_rules::Record record_;
  std::vector<std::string> clearedWords_;
};

}  // namespace game
