// A small model of the board's rules of play, used to prove a level record playable without the
// game: the map loads and rebuilds; a traced run is the straight line of blocks from the head
// toward the finger, stopping at a gap; a run that spells a level word clears, and each cleared
// block rebuilds the board once (blocks fall, then empty columns close by shifting every column
// right of them, the pass going on over the grid as it then stands).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/json.h"

namespace levelgen {

class ReplayBoard {
 public:
  static constexpr int kWidth = 8, kHeight = 11;

  // False when the map text is not 88 characters.
  bool load(const std::string& map);

  char at(int x, int y) const;  // 0 off the grid or on an empty cell
  bool empty() const;

  // The run the board selects for a trace from head (hx, hy) to the finger at (tx, ty).
  std::vector<std::pair<int, int>> run(int hx, int hy, int tx, int ty) const;
  std::string text(const std::vector<std::pair<int, int>>& run) const;

  // Clears the run's blocks and rebuilds once per block.
  void clear(const std::vector<std::pair<int, int>>& run);
  void rebuild();

 private:
  void put(int x, int y, char c) { cells_[x - 1][y - 1] = c; }
  bool column_empty(int x) const;
  std::array<std::array<char, kHeight>, kWidth> cells_{};
};

// Follows every path of the record's answer tree on a fresh board: each node's word must be
// traced from its first letter to its last and accepted by the word check, and each path must
// leave the board empty. Empty when the record is playable, else what went wrong.
std::string replay_record(const engine::json& record);

// The record's words, split at ",".
std::vector<std::string> record_words(const engine::json& record);

}  // namespace levelgen
