// The board's grid as plain data: 8 columns by 11 rows of slots, each empty or holding one
// letter block, named by a small id that the owner of the grid gives it (the board keeps its
// display blocks by the same id). Column x = 1..8 from the left, row y = 1..11 from the bottom.
//
// Nothing here knows about display objects or time, so the rules of play that work on it
// (board_rules.h) can be driven by the board on screen and by offline tools alike.
#pragma once

#include <array>
#include <string>

namespace game {

struct Cell {
  int x = 0;
  int y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class BoardGrid {
 public:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 11;
  static constexpr int kCells = kWidth * kHeight;

  struct Slot {
    int id = 0;  // 0: empty
    char letter = 0;
    bool empty() const { return id == 0; }
  };

  static bool on_grid(int x, int y) { return x >= 1 && x <= kWidth && y >= 1 && y <= kHeight; }

  // An empty slot for a cell off the grid.
  Slot at(int x, int y) const { return on_grid(x, y) ? slots_[index(x, y)] : Slot{}; }
  int id_at(int x, int y) const { return at(x, y).id; }
  bool occupied(int x, int y) const { return !at(x, y).empty(); }
  // Writes outside the grid are ignored.
  void set(int x, int y, Slot s) {
    if (on_grid(x, y)) slots_[index(x, y)] = s;
  }
  void clear(int x, int y) { set(x, y, Slot{}); }
  // Moves the content of one cell to another at once: the old cell empties.
  void move(Cell from, Cell to) {
    Slot s = at(from.x, from.y);
    clear(from.x, from.y);
    set(to.x, to.y, s);
  }
  bool empty() const;
  int count() const;

  // The grid as a map text: 88 characters column by column, each from row 1, "@" for empty.
  std::string to_map() const;

 private:
  static int index(int x, int y) { return (x - 1) * kHeight + (y - 1); }
  std::array<Slot, kCells> slots_{};
};

}  // namespace game
