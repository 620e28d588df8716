/*
 * Holds the rules as functions that keep no state: what they need comes in as arguments, and
 * changes go straight into the caller's grid. A record is parsed, its map placed, and rebuild then
 * settles the blocks. select_run and run_text turn a gesture into text for check_answer, and after
 * a clear the caller runs rebuild again. Callers that keep their own objects for the blocks follow
 * the grid through the make and moved callbacks.
 */
#include "game/board_rules.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "game/info_game.h"

namespace game::board_rules {

namespace ig = game::info_game;

// The piece after the last comma is kept even when empty, so "a,b," gives "a", "b" and "", and an
// empty text gives one empty piece.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

std::optional<Record> parse_record(const engine::json& record, std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<Record> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (!record.is_object()) return fail("the level record is missing or not an object");
  auto map = record.find("map");
  if (map == record.end() || !map->is_string()) return fail("the level record has no map text");
  if (map->get_ref<const std::string&>().size() != static_cast<size_t>(BoardGrid::kCells))
    return fail("the level map is not 88 characters long");
  auto words = record.find("words");
  if (words == record.end() || !words->is_string() || words->get_ref<const std::string&>().empty())
    return fail("the level record has no words");
  Record r;
  auto ans = record.find("ans");
  // A missing or null "ans" is accepted and leaves the record's default, an empty list.
  if (ans != record.end() && !ans->is_null()) {
    if (!ans->is_array()) return fail("the level record's answer tree is not a list");
    if (engine::json_depth(*ans, kMaxAnswerDepth) > kMaxAnswerDepth)
      return fail("the level record's answer tree nests deeper than a board can");
    r.ans = *ans;
  }
  r.map = map->get<std::string>();
  r.answerWords = split_words(words->get<std::string>());
  return r;
}

void place_map(BoardGrid& grid, const std::string& map,
               const std::function<void(int id, Cell cell, char letter)>& make) {
  int id = 0;
  for (int x = 1; x <= BoardGrid::kWidth; ++x) {
    for (int y = 1; y <= BoardGrid::kHeight; ++y) {
      // Same layout as BoardGrid::to_map: column 2, row 1 is read from position 11.
      size_t at = static_cast<size_t>((x - 1) * BoardGrid::kHeight + (y - 1));
      if (at >= map.size()) return;
      char c = map[at];
      if (c == ig::GAME_MAPDATA_NULL[0]) {
        grid.clear(x, y);
        continue;
      }
      // Empty cells use up no id, so the ids run without gaps and a caller can use them to index a
      // list filled from make.
      ++id;
      grid.set(x, y, {id, c});
      if (make) make(id, {x, y}, c);
    }
  }
}

// Reading left from (3, 5), letter 3 is two steps on, at (1, 5). The cell may lie off the board;
// callers find that out from the grid, which reads as empty there.
std::optional<Cell> letter_cell(int x, int y, int dir, int i) {
  // Coordinates come from level files: the sums are taken in 64 bits, and a cell that does not
  // fit an int is no cell at all.
  const int64_t step = static_cast<int64_t>(i) - 1;
  int64_t cx = x, cy = y;
  switch (dir) {
    case ig::WORD_DIR_UP:
      cy += step;
      break;
    case ig::WORD_DIR_LEFT:
      cx -= step;
      break;
    case ig::WORD_DIR_RIGHT:
      cx += step;
      break;
    case ig::WORD_DIR_DOWN:
      cy -= step;
      break;
    default:
      return std::nullopt;
  }
  auto fits = [](int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  };
  if (!fits(cx) || !fits(cy)) return std::nullopt;
  return Cell{static_cast<int>(cx), static_cast<int>(cy)};
}

Run select_run(const BoardGrid& grid, Cell head, int x, int y) {
  Run run;
  int dx = x - head.x, dy = y - head.y;
  if (dx == 0)
    run.horizontal = false;
  else if (dy == 0)
    run.horizontal = true;
  else
    run.horizontal = !(std::abs(dy) > std::abs(dx));
  // The head is taken without a test, so the caller must pass an occupied cell. The loops below
  // include the target cell itself, and a target off the grid ends at the edge because cells there
  // are never occupied.
  run.cells.push_back(head);
  if (run.horizontal) {
    int dir = dx >= 0 ? 1 : -1;
    for (int cx = head.x + dir; dx != 0 && cx != x + dir; cx += dir) {
      if (!grid.occupied(cx, head.y)) break;
      run.cells.push_back({cx, head.y});
    }
    run.step = x >= head.x ? 1 : -1;
  } else {
    int dir = dy >= 0 ? 1 : -1;
    for (int cy = head.y + dir; dy != 0 && cy != y + dir; cy += dir) {
      if (!grid.occupied(head.x, cy)) break;
      run.cells.push_back({head.x, cy});
    }
    // Rows count up the board while the screen's y grows downward.
    run.step = y >= head.y ? -1 : 1;
  }
  return run;
}

std::string run_text(const BoardGrid& grid, const std::vector<Cell>& cells) {
  std::string out;
  out.reserve(cells.size());
  for (const Cell& c : cells) {
    BoardGrid::Slot s = grid.at(c.x, c.y);
    // Empty cells are skipped, so the text can be shorter than the list of cells.
    if (!s.empty()) out.push_back(s.letter);
  }
  return out;
}

bool check_answer(const std::vector<std::string>& words, const std::string& text) {
  for (const std::string& w : words)
    if (w == text) return true;
  return false;
}

bool check_block_down(const BoardGrid& grid, Cell c) {
  // The row test is needed because row 0 is off the grid and reads as empty: without it a block on
  // row 1 would count as hanging.
  return grid.occupied(c.x, c.y) && c.y > 1 && !grid.occupied(c.x, c.y - 1);
}

Cell get_block_down(const BoardGrid& grid, Cell c) {
  for (int y = c.y - 1; y >= 1; --y)
    if (grid.occupied(c.x, y)) return {c.x, y + 1};
  return {c.x, 1};
}

bool check_col(const BoardGrid& grid, int x) {
  // Refusing columns off the grid is what ends the loop in get_block_left. Column 0 would
  // otherwise look empty, and so would the columns beyond it.
  if (x < 1 || x > BoardGrid::kWidth) return false;
  for (int y = 1; y <= BoardGrid::kHeight; ++y)
    if (grid.occupied(x, y)) return false;
  return true;
}

bool check_block_left(const BoardGrid& grid, Cell c) {
  return grid.occupied(c.x, c.y) && check_col(grid, c.x - 1);
}

int get_block_left(const BoardGrid& grid, int x) {
  int n = 0;
  for (int cx = x - 1; check_col(grid, cx); --cx) ++n;
  return n;
}

// The n columns directly left of x must be empty, since a move overwrites its target and a block
// sent off the grid is lost. Going rightward frees each target in time: with x = 4 and n = 2,
// column 4 goes to 2 and 5 to 3 before 6 needs column 4.
void move_blocks_left(BoardGrid& grid, int x, int n, const MoveFn& moved) {
  if (n <= 0) return;
  for (int cx = x; cx <= BoardGrid::kWidth; ++cx) {
    for (int y = 1; y <= BoardGrid::kHeight; ++y) {
      BoardGrid::Slot s = grid.at(cx, y);
      if (s.empty()) continue;
      Cell from{cx, y}, to{cx - n, y};
      grid.move(from, to);
      if (moved) moved(s.id, from, to);
    }
  }
}

void rebuild(BoardGrid& grid, const MoveFn& moved) {
  for (int x = 1; x <= BoardGrid::kWidth; ++x) {
    // Going up the column lets a stack fall in order: with rows 1 and 2 empty, the block on row 3
    // drops to 1 and the one on row 4 then finds row 2.
    for (int y = 1; y <= BoardGrid::kHeight; ++y) {
      Cell c{x, y};
      if (!check_block_down(grid, c)) continue;
      Cell to = get_block_down(grid, c);
      // The id is read before the move, which empties this cell.
      int id = grid.id_at(x, y);
      grid.move(c, to);
      if (moved) moved(id, c, to);
    }
  }
  // The closing pass runs after the falls and shifts whole columns: if columns 1 and 2 are empty
  // and 3 is not, the first block met in column 3 moves everything from there on by two.
  for (int x = 1; x <= BoardGrid::kWidth; ++x) {
    for (int y = 1; y <= BoardGrid::kHeight; ++y) {
      Cell c{x, y};
      if (check_block_left(grid, c)) move_blocks_left(grid, x, get_block_left(grid, x), moved);
    }
  }
}

std::string invert_word(const std::string& text) {
  return std::string(text.rbegin(), text.rend());
}

bool check_cell_via_word_dir(const BoardGrid& grid, int x, int y, const std::string& word, int dir) {
  // An empty word cannot be traced, so it never counts as readable.
  if (word.empty()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    auto c = letter_cell(x, y, dir, static_cast<int>(i) + 1);
    if (!c) return false;
    // A word that runs over the edge fails here without a bounds test, because at() gives an empty
    // slot off the grid.
    BoardGrid::Slot s = grid.at(c->x, c->y);
    if (s.empty() || s.letter != word[i]) return false;
  }
  return true;
}

bool check_cell_via_word(const BoardGrid& grid, int x, int y, const std::string& word) {
  // Trying the reversed text as well means that the cell may be either end of the word.
  std::string inverted = invert_word(word);
  for (int dir : ig::WORD_DIRS)
    if (check_cell_via_word_dir(grid, x, y, word, dir) || check_cell_via_word_dir(grid, x, y, inverted, dir))
      return true;
  return false;
}

bool check_cell(const BoardGrid& grid, int x, int y, const std::vector<std::string>& words) {
  if (!grid.occupied(x, y)) return false;
  for (const std::string& w : words)
    if (check_cell_via_word(grid, x, y, w)) return true;
  return false;
}

// Stops at the first cell from which a word can be read. An empty grid gives true, as it has no
// such cell.
bool chk_no_more_move(const BoardGrid& grid, const std::vector<std::string>& words) {
  for (int x = 1; x <= BoardGrid::kWidth; ++x)
    for (int y = 1; y <= BoardGrid::kHeight; ++y)
      if (check_cell(grid, x, y, words)) return false;
  return true;
}

}  // namespace game::board_rules
