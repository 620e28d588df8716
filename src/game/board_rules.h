// The rules of play on a BoardGrid, free of display and time: reading a level data record,
// the straight run a trace selects, the word check, gravity and column closing, and the
// dead-board test. The board on screen (gameengine) and offline tools (the level validator,
// board_model.h) both play by these functions, so they cannot drift apart.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "game/board_grid.h"

namespace game::board_rules {

// ---- level data record ----
struct Record {
  std::string map;                       // 88 characters
  std::vector<std::string> answerWords;  // "words" split at every ",", empty pieces kept
  engine::json ans = engine::json::array();
};
// Each word of the answer tree adds two levels (its node and its list of next words), and a
// board holds at most one word per cell: a deeper tree is damaged.
inline constexpr int kMaxAnswerDepth = 2 * BoardGrid::kCells + 1;
// The record's parts, or nullopt with the reason in *why when it is not an object, its "map" is
// not a text of exactly 88 characters, its "words" is not a non-empty text, or its "ans" is
// present and not a list or nests deeper than kMaxAnswerDepth.
std::optional<Record> parse_record(const engine::json& record, std::string* why = nullptr);
// split of the framework: plain separator, empty pieces kept ("a,,b" gives three pieces).
std::vector<std::string> split_words(const std::string& text);

// Fills an empty grid from a map text, giving the blocks ids 1, 2, ... in map order (column by
// column, each from row 1). make(id, cell, letter) is called for each block as it is placed.
// The text must be 88 characters long.
void place_map(BoardGrid& grid, const std::string& map,
               const std::function<void(int id, Cell cell, char letter)>& make = {});

// ---- reading directions ----
// The cell of the i-th letter (from 1) of a word starting at (x, y) read in direction dir
// (WORD_DIR_UP .. WORD_DIR_DOWN); nullopt for any other direction, or when the cell lies outside
// the range of int.
std::optional<Cell> letter_cell(int x, int y, int dir, int i);

// ---- selection ----
struct Run {
  std::vector<Cell> cells;  // head first, then outward
  bool horizontal = false;  // axis: WORD_DIR_HORIZONTAL or WORD_DIR_VERTICAL
  int step = -1;            // +1: right or down the screen; -1: left or up
};
// The straight run from the head toward cell (x, y): the axis by the larger distance (a tie is
// horizontal), the blocks met from the head on, stopping before the first empty cell or the
// grid's edge. The target's other coordinate plays no part; x, y may lie off the grid.
Run select_run(const BoardGrid& grid, Cell head, int x, int y);
// The letters of the cells, in order.
std::string run_text(const BoardGrid& grid, const std::vector<Cell>& cells);
// True when text equals one of the words exactly, case included.
bool check_answer(const std::vector<std::string>& words, const std::string& text);

// ---- gravity and closing ----
// A block not on row 1 whose cell below is empty.
bool check_block_down(const BoardGrid& grid, Cell c);
// The cell a block falls to: just above the first occupied cell below it, or row 1.
Cell get_block_down(const BoardGrid& grid, Cell c);
// Column x lies on the grid and every cell of it is empty.
bool check_col(const BoardGrid& grid, int x);
// The column left of the block is an empty column of the grid.
bool check_block_left(const BoardGrid& grid, Cell c);
// How many empty columns lie directly left of column x.
int get_block_left(const BoardGrid& grid, int x);

// Called right after each move has been made on the grid, in the order of the moves.
using MoveFn = std::function<void(int id, Cell from, Cell to)>;
// Every block in column x and in the columns right of it moves n columns left, column by column
// from x rightward, each from row 1 up.
void move_blocks_left(BoardGrid& grid, int x, int n, const MoveFn& moved = {});
// The two passes: blocks above empty cells fall (lower blocks first), then empty columns close
// to the left, the scan going on over the grid as it then stands. One pass of closing can leave
// an empty column behind (a moved-in column whose only block is on a row already passed); the
// next rebuild closes it.
void rebuild(BoardGrid& grid, const MoveFn& moved = {});

// ---- dead-board test ----
std::string invert_word(const std::string& text);
bool check_cell_via_word_dir(const BoardGrid& grid, int x, int y, const std::string& word, int dir);
bool check_cell_via_word(const BoardGrid& grid, int x, int y, const std::string& word);
bool check_cell(const BoardGrid& grid, int x, int y, const std::vector<std::string>& words);
// True when no answer word can be read anywhere on the grid.
bool chk_no_more_move(const BoardGrid& grid, const std::vector<std::string>& words);

}  // namespace game::board_rules
