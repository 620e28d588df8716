/*
 * Plays a level record on a bare grid: load fills and settles it, trace clears a run that spells a
 * level word and logs its text, and hint follows that log through the answer tree.
 */
#include "game/board_model.h"

namespace game {

bool BoardModel::load(const engine::json& record, std::string* why) {
  auto parsed = board_rules::parse_record(record, why);
  if (!parsed) return false;
  // Nothing is replaced until parsing has succeeded, so a failed load keeps the previous board.
  record_ = std::move(*parsed);
  grid_ = BoardGrid{};
  clearedWords_.clear();
  board_rules::place_map(grid_, record_.map);
  board_rules::rebuild(grid_);
  return true;
}

BoardModel::Trace BoardModel::trace(Cell head, Cell target) {
  Trace t;
  if (!grid_.occupied(head.x, head.y)) return t;
  t.cells = board_rules::select_run(grid_, head, target.x, target.y).cells;
  t.word = board_rules::run_text(grid_, t.cells);
  if (!board_rules::check_answer(record_.answerWords, t.word)) return t;
  clearedWords_.push_back(t.word);
  for (const Cell& c : t.cells) grid_.clear(c.x, c.y);
  for (size_t i = 0; i < t.cells.size(); ++i) board_rules::rebuild(grid_);
  t.cleared = true;
  return t;
}

board_hint::Result BoardModel::hint(engine::Random& rnd) const {
  return board_hint::find(record_.ans, record_.answerWords, clearedWords_, grid_, rnd);
}

}  // namespace game
