/*
 * Scans the slot array in its storage order, column by column from row 1, the same cell order in
 * which board_rules::place_map reads a map text.
 */
#include "game/board_grid.h"

namespace game {

bool BoardGrid::empty() const {
  for (const Slot& s : slots_)
    if (!s.empty()) return false;
  return true;
}

int BoardGrid::count() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.empty() ? 0 : 1;
  return n;
}

std::string BoardGrid::to_map() const {
  std::string out;
  out.reserve(kCells);
  for (const Slot& s : slots_) out.push_back(s.empty() ? '@' : s.letter);
  return out;
}

}  // namespace game
