// obj_map: the level generator and its solver, an offline tool the running game never loads.
//
// The generator places a list of words one after another into the 8 x 11 grid, each new word
// inserted at a place where it splits the word placed just before it (the interlock rule), and
// backtracks when a word finds no such place. The solver then replays the clearing of the
// packed grid and writes the answer tree; it rejects a grid that can get stuck, that offers two
// ways to go on, on which an unwanted word can be read, or on which a cleared word reads again.
//
// Both are deterministic for a given seed (engine::Random, our own range arithmetic) and both
// run under a step and a time budget, so that a hard word list is reported, never a hang.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/random.h"
#include "game/info_game.h"

namespace game::obj_map {

// The board's constants, from the game's configuration.
inline constexpr int kMapWidth = info_game::GAME_MAP_WIDTH;
inline constexpr int kMapHeight = info_game::GAME_MAP_HEIGHT;
inline constexpr char kMapDataNull = info_game::GAME_MAPDATA_NULL[0];
using info_game::WORD_DIR_DOWN;
using info_game::WORD_DIR_LEFT;
using info_game::WORD_DIR_RIGHT;
using info_game::WORD_DIR_UP;
using info_game::WORD_DIRS;

// The generator's states, typed; they stand for info_game's WORD_DIR_HORIZONTAL and
// WORD_DIR_VERTICAL (axis of a placement), GAME_MAP_PLACE_* (checkPlace) and WORD_MOVEDIR_*
// (how room is made for a letter).
enum class Axis { HORIZONTAL, VERTICAL };
enum class PlaceCheck { VALID, INVALID, INMIDAIR };
enum class MoveDir { TOP, LEFT, RIGHT };

struct WordItem {
  std::string word;
  std::vector<char> items;  // its letters, in order
};

// Word items for texts, or nullopt (with the reason in *why) when the list is empty or holds an
// empty word, the same word twice, or a word with "," or "@" (which the record's texts use).
std::optional<std::vector<WordItem>> make_word_items(const std::vector<std::string>& words,
                                                     std::string* why = nullptr);

struct Cell {
  int word = -1;  // index of the word it belongs to in the input list; -1: empty
  char letter = 0;
  int idx = 0;  // its place in that word, from 1
  Axis dir = Axis::HORIZONTAL;
  bool empty() const { return word < 0; }
};

// map[x - 1][y - 1] is cell (x, y).
using Grid = std::array<std::array<Cell, kMapHeight>, kMapWidth>;

struct Placement {
  Axis dir = Axis::HORIZONTAL;
  int x = 0, y = 0;  // a horizontal word's first letter; a vertical word's top letter
  int word = -1;
};

struct Budget {
  int64_t max_steps = 2'000'000;  // places tried (generator) or nodes explored (solver)
  double max_ms = 10'000;         // wall time; a run that hits it reports, never hangs
};

enum class Outcome {
  OK,
  NO_PLACE,     // the words cannot all be placed
  REJECTED,     // the solver found a dead end, two ways on, or an unwanted or repeated word
  STEP_BUDGET,  // ran out of steps: try another seed
  TIME_BUDGET,  // ran out of time (a slow machine): the result then depends on the machine
  BAD_INPUT,
  LOST_LETTER,  // lifting a column to make room would push a letter past the top row
};
const char* outcome_name(Outcome o);

struct AnsNode {
  int depth = 0;
  int x = 0, y = 0;
  int dir = 0;                              // WORD_DIR_UP .. WORD_DIR_DOWN
  int word = 0;                             // index in the input list, from 0
  std::optional<std::vector<AnsNode>> ans;  // absent at the last word
};

// Where the generator takes a fresh seed once all its words are placed, so that its later draws
// do not repeat the search's. By default the clock (whole seconds); the content tool fixes it,
// so that a run of the tool gives the same files again.
using SeedSource = std::function<uint64_t()>;
uint64_t clock_seed();

class ObjMap {
 public:
  // `new`: places every word, then reseeds from `reseed`. Null when they cannot all be placed
  // or the budget runs out; *outcome says which (a failed search reseeds nothing).
  static std::unique_ptr<ObjMap> create(std::vector<WordItem> words, uint64_t seed, Budget budget = {},
                                        Outcome* outcome = nullptr, const SeedSource& reseed = clock_seed);

  // Packs the grid in place, then solves it. other_words: unwanted words joined by ",".
  std::optional<std::vector<AnsNode>> getAns(const std::string& other_words, Budget budget = {},
                                             Outcome* outcome = nullptr);

  const Grid& map() const { return map_; }
  const std::vector<WordItem>& words() const { return words_; }
  int64_t steps() const { return steps_; }  // places tried by the search

  // The rules, public so that they can be tested one by one on a grid set up by hand.
  explicit ObjMap(std::vector<WordItem> words) : words_(std::move(words)) {}
  void set_map(const Grid& g) {
    map_ = g;
    lost_letters_ = 0;
  }
  void set_last_word(std::optional<Placement> p) { lastWord_ = p; }
  void seed(uint64_t s) { random_.set_seed(s); }
  PlaceCheck checkPlace(int word, int x, int y, Axis dir) const;
  std::vector<Placement> getAvaliablePlaces(int word, Axis dir) const;
  bool checkOverlay(const Placement& p);
  bool checkOverlay2(const Placement& p) const;
  MoveDir canMoveHorizontal(int word, int i, int cx, int cy, Axis dir) const;
  void placeWord(int word, int x, int y, Axis dir);

  // Falls, then closes empty columns.
  static void rebuildMap(Grid& g);

  // ---- helpers around the grid ----
  // Row y as texts: a cell's letter, or three spaces for an empty cell.
  static std::vector<std::string> gmRow(const Grid& g, int y);
  // Alternates placement directions: HORIZONTAL first; then the odds (500) grow by 400 a call,
  // a draw from 1 to 1000 above them keeps the direction, else it switches and the odds go
  // back to 500.
  Axis getNextDirection();
  static Axis getOtherDirection(Axis dir);
  // {width, height} of the word owning cell (x, y): length x 1 or 1 x length; nullopt when empty.
  std::optional<std::pair<int, int>> getMapCellSize(int x, int y) const;
  int getMapRowSize(int y) const;       // occupied cells of row y
  int getWordTopPosition(int x) const;  // highest occupied row of column x, 1 when empty
  static WordItem invertWord(const WordItem& item);
  // Whether word was cleared by the last getAns (its one cleared-word list).
  bool checkClearedWord(const std::string& word) const;
  // Letters lost since the grid was set (a lift past the top row); the search never keeps such a grid.
  int lost_letters() const { return lost_letters_; }

 private:
  Outcome initMap(uint64_t seed, const Budget& budget, const SeedSource& reseed);
  void moveCellTo(int word, int cx, int cy, MoveDir how);

  std::vector<WordItem> words_;
  Grid map_{};
  std::optional<Placement> lastWord_;
  engine::Random random_;
  int64_t steps_ = 0;
  int lost_letters_ = 0;
  std::optional<Axis> next_dir_;
  int next_dir_odds_ = 500;
  std::vector<std::string> cleared_;  // of the last getAns
};

// The level data record: map (packed grid, column by column from the bottom, "@" empty),
// words (the input words in reverse order, joined by ","), ans (the answer tree).
engine::json make_record(const ObjMap& m, const std::vector<AnsNode>& ans);

// True when word reads from (x, y) in reading direction dir on g.
bool reads(const Grid& g, const std::string& word, int x, int y, int dir);

}  // namespace game::obj_map
