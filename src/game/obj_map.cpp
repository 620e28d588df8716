/*
 * Fills a letter grid with words by a backtracking search, then works out how the words can be
 * cleared again. create checks the words and runs initMap, which places them in list order and
 * keeps a saved grid per word to step back to. getAns packs the finished grid and explores
 * clearing orders on copies, giving up at the first dead end. make_record turns the grid and the
 * answer tree into JSON. Cells count from 1, with row 1 at the bottom where letters fall, and both
 * searches spend steps from a Budget.
 */
#include "game/obj_map.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "tiltmoss/core/log.h"

namespace game::obj_map {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Columns come first in storage. Nothing is checked here, so callers must keep x and y on the
// grid.
Cell& at(Grid& g, int x, int y) {
  return g[x - 1][y - 1];
}
const Cell& at(const Grid& g, int x, int y) {
  return g[x - 1][y - 1];
}
bool on_grid(int x, int y) {
  return x >= 1 && x <= kMapWidth && y >= 1 && y <= kMapHeight;
}

int column_count(const Grid& g, int x) {
  int n = 0;
  for (int y = 1; y <= kMapHeight; ++y)
    if (!at(g, x, y).empty()) ++n;
  return n;
}

// Cell of letter i (from 1) of a placement.
void letter_cell(Axis dir, int x, int y, int i, int& cx, int& cy) {
  // A vertical placement starts at its top: three letters at y 5 take rows 5, 4 and 3.
  if (dir == Axis::HORIZONTAL) {
    cx = x + i - 1;
    cy = y;
  } else {
    cx = x;
    cy = y - i + 1;
  }
}

// Cell of letter i (from 1) of a word read in direction dir from (x, y).
void reading_cell(int dir, int x, int y, int i, int& cx, int& cy) {
  cx = x;
  cy = y;
  switch (dir) {
    case WORD_DIR_UP:
      cy = y + i - 1;
      break;
    case WORD_DIR_LEFT:
      cx = x - i + 1;
      break;
    case WORD_DIR_RIGHT:
      cx = x + i - 1;
      break;
    case WORD_DIR_DOWN:
      cy = y - i + 1;
      break;
    default:
      // Column 0 is off the grid, so reads fails for an unknown direction.
      cx = 0;
      break;
  }
}

// Time counts from construction, so it is built right before the search it limits.
class BudgetClock {
 public:
  explicit BudgetClock(const Budget& b) : budget_(b), start_(SteadyClock::now()) {}
  // Counts one step; the outcome that stops the run, or OK.
  Outcome step(int64_t& steps) {
    // The counter belongs to the caller. With max_steps 1000, step 1001 is the one that stops the
    // run.
    ++steps;
    if (steps > budget_.max_steps) return Outcome::STEP_BUDGET;
    // Reading the clock costs more than a step, so look at it now and then.
    if ((steps & 255) == 0) {
      // The time is looked at on steps 256, 512 and so on, so a run can pass its limit by up to
      // 255 steps.
      double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start_).count();
      if (ms > budget_.max_ms) return Outcome::TIME_BUDGET;
    }
    return Outcome::OK;
  }

 private:
  Budget budget_;
  SteadyClock::time_point start_;
};

}  // namespace

const char* outcome_name(Outcome o) {
  switch (o) {
    case Outcome::OK:
      return "ok";
    case Outcome::NO_PLACE:
      return "no place";
    case Outcome::REJECTED:
      return "rejected";
    case Outcome::STEP_BUDGET:
      return "step budget";
    case Outcome::TIME_BUDGET:
      return "time budget";
    case Outcome::BAD_INPUT:
      return "bad input";
    case Outcome::LOST_LETTER:
      return "lost letter";
  }
  return "?";
}

std::optional<std::vector<WordItem>> make_word_items(const std::vector<std::string>& words,
                                                     std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<std::vector<WordItem>> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (words.empty()) return fail("no words");
  std::set<std::string> seen;
  std::vector<WordItem> items;
  for (const auto& w : words) {
    if (w.empty()) return fail("an empty word");
    // A comma separates words in the record and in the list given to getAns.
    if (w.find_first_of(",@") != std::string::npos) return fail("a word with ',' or '@': " + w);
    // Clearing one copy of a word twice listed would take both out of the words still to clear.
    if (!seen.insert(w).second) return fail("the word twice: " + w);
    // Letters are single bytes, so a multi-byte character would be split.
    items.push_back({w, std::vector<char>(w.begin(), w.end())});
  }
  return items;
}

bool reads(const Grid& g, const std::string& word, int x, int y, int dir) {
  // Without this an empty word would read from every cell.
  if (word.empty()) return false;
  for (int i = 1; i <= static_cast<int>(word.size()); ++i) {
    int cx, cy;
    reading_cell(dir, x, y, i, cx, cy);
    if (!on_grid(cx, cy)) return false;
    const Cell& c = at(g, cx, cy);
    if (c.empty() || c.letter != word[i - 1]) return false;
  }
  return true;
}

// ---- placement rules ----

PlaceCheck ObjMap::checkPlace(int word, int x, int y, Axis dir) const {
  const int n = static_cast<int>(words_[word].items.size());
  if (dir == Axis::HORIZONTAL) {
    // x + n - 1 is the last letter's column: four letters from column 3 end in column 6.
    if (x < 1 || y < 1 || y > kMapHeight || x + n - 1 > kMapWidth) return PlaceCheck::INVALID;
    for (int i = 1; i <= n; ++i) {
      int c = x + i - 1;
      // Above row 1 each letter needs a filled cell under it.
      if (y > 1 && at(map_, c, y - 1).empty()) return PlaceCheck::INMIDAIR;
      // The letters already there are pushed, not replaced, so the column must have room for one
      // more.
      if (column_count(map_, c) + 1 > kMapHeight) return PlaceCheck::INVALID;
    }
    return PlaceCheck::VALID;
  }
  // y is the top letter's row, so y < n would put the lowest letter below row 1.
  if (x < 1 || x > kMapWidth || y > kMapHeight || y < n) return PlaceCheck::INVALID;
  // y - n is the cell under the word: three letters at y 5 end in row 3 and rest on row 2.
  if (y - n >= 1 && at(map_, x, y - n).empty()) return PlaceCheck::INMIDAIR;
  if (column_count(map_, x) + n > kMapHeight) return PlaceCheck::INVALID;
  return PlaceCheck::VALID;
}

std::vector<Placement> ObjMap::getAvaliablePlaces(int word, Axis dir) const {
  std::vector<Placement> out;
  // The scan order is part of what a seed yields, because the shuffle in initMap starts from this
  // list.
  for (int y = 1; y <= kMapHeight; ++y)
    for (int x = 1; x <= kMapWidth; ++x)
      if (checkPlace(word, x, y, dir) == PlaceCheck::VALID) out.push_back({dir, x, y, word});
  return out;
}

bool ObjMap::checkOverlay(const Placement& p) {
  // Draws 1 to 9 of 10000 use the looser rule. The draw is made on each call, even with no last
  // word, so the number of calls also shapes what a seed yields.
  if (random_.range(1, 10000) < 10) return checkOverlay2(p);
  // The first word has nothing to cut; initMap accepts it by direction instead.
  if (!lastWord_) return false;
  const int n = static_cast<int>(words_[p.word].items.size());
  const int m = static_cast<int>(words_[lastWord_->word].items.size());
  for (int i = 1; i <= n; ++i) {
    int cx, cy;
    letter_cell(p.dir, p.x, p.y, i, cx, cy);
    if (!on_grid(cx, cy)) return false;
  }
  // True when the new word would split the last one. l is the last word's letter that was hit,
  // with index j there, and i is the new word's letter that hits it.
  auto decide_on = [&](const Cell& l, int i) {
    const int j = l.idx;
    // Both words lie flat. A shorter new word cannot lift all of the last one, so it splits it.
    // Otherwise equal starts lift it whole, and a start inside it lifts only its tail. Starting to
    // its left with n 5 and m 3, i 2 covers letters 2 to 4 and lifts it whole, while i 4 would
    // need letter 6, so part stays behind.
    if (l.dir == Axis::HORIZONTAL && p.dir == Axis::HORIZONTAL) {
      if (n < m) return true;
      if (i == j) return false;
      if (i < j) return true;
      if (i + m - 1 <= n) return false;
      return true;
    }
    // A vertical crossing, or any cut through a vertical word, must split it between two
    // letters: an end letter would only lift or push the whole word.
    return !(j == 1 || j == m);
  };
  for (int i = 1; i <= n; ++i) {
    int cx, cy;
    letter_cell(p.dir, p.x, p.y, i, cx, cy);
    const Cell& c = at(map_, cx, cy);
    // An empty cell takes the letter without pushing anything, so the column above it is not
    // examined.
    if (c.empty()) continue;
    // The first letter that meets the last word decides; later letters are not looked at.
    if (c.word == lastWord_->word) return decide_on(c, i);
    // Another word's letter in row 1 ends the check. In higher rows the column above is searched
    // too, since a push there lifts whatever stands on the cell.
    if (cy == 1) return false;
    for (int y = cy + 1; y <= kMapHeight; ++y) {
      const Cell& up = at(map_, cx, y);
      if (!up.empty() && up.word == lastWord_->word) return decide_on(up, i);
    }
  }
  return false;
}

bool ObjMap::checkOverlay2(const Placement& p) const {
  // Only a crossing direction counts here, but the word crossed may be any with two or more
  // letters, not just the last one.
  if (!lastWord_ || p.dir == lastWord_->dir) return false;
  const int n = static_cast<int>(words_[p.word].items.size());
  for (int i = 1; i <= n; ++i) {
    int cx, cy;
    letter_cell(p.dir, p.x, p.y, i, cx, cy);
    if (!on_grid(cx, cy)) return false;
    const Cell& c = at(map_, cx, cy);
    if (!c.empty() && words_[c.word].items.size() >= 2) return true;
  }
  return false;
}

// ---- inserting a word ----

MoveDir ObjMap::canMoveHorizontal(int word, int i, int cx, int cy, Axis dir) const {
  // Sideways pushes are for row 1; anything higher is lifted.
  if (cy > 1) return MoveDir::TOP;
  if (dir == Axis::VERTICAL || i == 1) {
    // An empty column on the left wins even when one on the right is nearer.
    for (int c = cx; c >= 1; --c)
      if (at(map_, c, 1).empty()) return MoveDir::LEFT;
  }
  for (int c = cx; c <= kMapWidth; ++c) {
    const Cell& cell = at(map_, c, 1);
    if (cell.empty()) return MoveDir::RIGHT;
    // Letters of the word being placed already stand here, and a push to the right would carry
    // them along.
    if (cell.word == word) break;
  }
  return MoveDir::TOP;
}

void ObjMap::moveCellTo(int word, int cx, int cy, MoveDir how) {
  if (how == MoveDir::TOP) {
    // Collects the other words' letters from cy upward, then sets them down from cy + 1 in the
    // same order. Letters in rows 2 and 3 with cy 2 end in rows 3 and 4, leaving row 2 free. The
    // placed word's own letters stay put.
    std::vector<Cell> lifted;
    for (int y = cy; y <= kMapHeight; ++y) {
      Cell& c = at(map_, cx, y);
      if (!c.empty() && c.word != word) {
        lifted.push_back(c);
        c = Cell{};
      }
    }
    int y = cy + 1;
    for (const Cell& c : lifted) {
      while (y <= kMapHeight && !at(map_, cx, y).empty()) ++y;
      // The place checks count a column's letters, not the holes that pushes leave below cy,
      // so a lift can run out of rows: the letter is lost and counted, and the search drops
      // the place.
      if (y > kMapHeight) {
        ++lost_letters_;
        continue;
      }
      at(map_, cx, y++) = c;
    }
    return;
  }
  // Columns are pushed only as far as the nearest empty column, which takes the push. Pushing
  // every column up to the grid's edge would overwrite the edge column's letters whenever the
  // empty column lies nearer.
  if (how == MoveDir::LEFT) {
    // The nearest empty column takes the push; if there is none, nothing moves.
    int e = cx - 1;
    while (e >= 1 && !at(map_, e, 1).empty()) --e;
    if (e < 1) return;
    for (int y = cy; y <= kMapHeight; ++y) {
      // With cx 5 and e 3, column 3 takes column 4 and column 4 takes column 5. Going left to
      // right copies each column before it is overwritten.
      for (int c = e; c < cx; ++c) at(map_, c, y) = at(map_, c + 1, y);
      at(map_, cx, y) = Cell{};
    }
    return;
  }
  int e = cx + 1;
  while (e <= kMapWidth && !at(map_, e, 1).empty()) ++e;
  if (e > kMapWidth) return;
  for (int y = cy; y <= kMapHeight; ++y) {
    // The mirror case runs right to left for the same reason: with cx 2 and e 4, column 4 takes 3,
    // then 3 takes 2.
    for (int c = e; c > cx; --c) at(map_, c, y) = at(map_, c - 1, y);
    at(map_, cx, y) = Cell{};
  }
}

void ObjMap::placeWord(int word, int x, int y, Axis dir) {
  const auto& items = words_[word].items;
  const int n = static_cast<int>(items.size());
  // Last letter first, so a vertical word grows from its lowest letter upward and each lift acts
  // above the letters already set.
  for (int i = n; i >= 1; --i) {
    int cx, cy;
    letter_cell(dir, x, y, i, cx, cy);
    if (!at(map_, cx, cy).empty()) moveCellTo(word, cx, cy, canMoveHorizontal(word, i, cx, cy, dir));
    // The index and direction stored here are what checkOverlay later reads to tell an end letter
    // from an inner one.
    at(map_, cx, cy) = Cell{word, items[i - 1], i, dir};
  }
}

// ---- placement search ----

uint64_t clock_seed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Whole seconds, so calls within the same second return the same seed.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::unique_ptr<ObjMap> ObjMap::create(std::vector<WordItem> words, uint64_t seed, Budget budget,
                                       Outcome* outcome, const SeedSource& reseed) {
  auto report = [&](Outcome o) {
    if (outcome) *outcome = o;
  };
  std::vector<std::string> texts;
  for (const auto& w : words) {
    // Placing uses items while solving reads word, so the two must spell the same.
    if (w.items.size() != w.word.size() || std::string(w.items.begin(), w.items.end()) != w.word) {
      report(Outcome::BAD_INPUT);
      return nullptr;
    }
    texts.push_back(w.word);
  }
  // Run for its checks alone; the items it builds are dropped.
  if (!make_word_items(texts)) {
    report(Outcome::BAD_INPUT);
    return nullptr;
  }
  auto m = std::make_unique<ObjMap>(std::move(words));
  Outcome o = m->initMap(seed, budget, reseed);
  report(o);
  if (o != Outcome::OK) return nullptr;
  return m;
}

Outcome ObjMap::initMap(uint64_t seed, const Budget& budget, const SeedSource& reseed) {
  // The state before a word was placed, its shuffled places and the first one not yet tried. At
  // the top of the loop there are k frames when word k is new, and k + 1 when the search has come
  // back to it.
  struct Frame {
    Grid grid;
    std::optional<Placement> last;
    std::vector<Placement> places;
    size_t next = 0;
  };
  random_.set_seed(seed);
  map_ = Grid{};
  lastWord_.reset();
  steps_ = 0;
  BudgetClock clock(budget);
  const int count = static_cast<int>(words_.size());
  std::vector<Frame> frames;
  int k = 0;
  // Drops word k's frame and goes back to the word before; false (with the debug line) when
  // there is none.
  auto back = [&](const char* line) {
    frames.pop_back();
    if (k == 0) {
      if (line) tiltmoss::log::debug(line, 0);
      return false;
    }
    --k;
    lastWord_ = frames[k].last;
    return true;
  };
  while (k < count) {
    // A new word: its places depend on the grid as it stands now, so they are listed afresh.
    if (static_cast<int>(frames.size()) == k) {
      std::vector<Placement> places = getAvaliablePlaces(k, Axis::HORIZONTAL);
      std::vector<Placement> vertical = getAvaliablePlaces(k, Axis::VERTICAL);
      places.insert(places.end(), vertical.begin(), vertical.end());
      frames.push_back({map_, lastWord_, std::move(places), 0});
      Frame& f = frames.back();
      if (f.places.empty()) {
        if (!back(nullptr)) return Outcome::NO_PLACE;
        continue;
      }
      const int64_t last = static_cast<int64_t>(f.places.size()) - 1;
      // The draws made here are part of what a seed yields; another shuffle would give other
      // grids.
      for (size_t i = 0; i < f.places.size(); ++i) std::swap(f.places[i], f.places[random_.range(0, last)]);
    }
    Frame& f = frames[k];
    // Restored because the places tried since then have changed map_ and lastWord_.
    map_ = f.grid;
    lastWord_ = f.last;
    if (f.next >= f.places.size()) {
      if (!back("-------")) return Outcome::NO_PLACE;
      continue;
    }
    bool taken = false;
    for (size_t i = f.next; i < f.places.size(); ++i) {
      // One step is charged for each place looked at, accepted or not.
      if (Outcome o = clock.step(steps_); o != Outcome::OK) return o;
      const Placement& p = f.places[i];
      // For the first word a flat place is enough. checkOverlay stands first so that its random
      // draw happens in that case too.
      if (checkOverlay(p) || (k == 0 && p.dir == Axis::HORIZONTAL)) {
        lost_letters_ = 0;
        placeWord(p.word, p.x, p.y, p.dir);
        // A grid that lost a letter could never be cleared: the whole grid is rejected.
        if (lost_letters_ > 0) return Outcome::LOST_LETTER;
        lastWord_ = p;
        // Saved before moving on, so coming back to this word resumes with the next place.
        f.next = i + 1;
        ++k;
        taken = true;
        break;
      }
    }
    if (!taken && !back("------2-")) return Outcome::NO_PLACE;
  }
  // Reseeded on success, so draws made afterwards do not follow from the grid's seed.
  random_.set_seed(reseed ? reseed() : clock_seed());
  return Outcome::OK;
}

// ---- packing and solving ----

void ObjMap::rebuildMap(Grid& g) {
  for (int x = 1; x <= kMapWidth; ++x) {
    // The lowest free row: letters in rows 2 and 5 drop to rows 1 and 2.
    int free_y = 1;
    for (int y = 1; y <= kMapHeight; ++y) {
      if (at(g, x, y).empty()) continue;
      if (y != free_y) {
        at(g, x, free_y) = at(g, x, y);
        at(g, x, y) = Cell{};
      }
      ++free_y;
    }
  }
  auto column_empty = [&](int x) { return column_count(g, x) == 0; };
  // Goes left to right so that each moved column closes the gap for the next: with columns 2 and 3
  // empty, column 4 moves to 2, then column 5 to 3.
  for (int x = 2; x <= kMapWidth; ++x) {
    if (column_empty(x) || !column_empty(x - 1)) continue;
    int to = x - 1;
    while (to > 1 && column_empty(to - 1)) --to;
    for (int y = 1; y <= kMapHeight; ++y) {
      at(g, to, y) = at(g, x, y);
      at(g, x, y) = Cell{};
    }
  }
}

namespace {

// Walks the tree of clearing orders depth first. The first false passes up through all levels, and
// outcome keeps the reason.
struct Solver {
  const std::vector<WordItem>& words;
  std::vector<std::string> unwanted;
  std::vector<int> cleared;  // one list for the whole search: every word cleared in any branch
  BudgetClock clock;
  int64_t steps = 0;
  Outcome outcome = Outcome::OK;

  bool dead(Outcome o) {
    outcome = o;
    return false;
  }

  // False at a dead end anywhere below, or when the budget runs out.
  bool explore(const Grid& g, std::vector<AnsNode>& list, const std::vector<int>& remaining, int depth) {
    const int count = static_cast<int>(words.size());
    for (int x = 1; x <= kMapWidth; ++x) {
      for (int y = 1; y <= kMapHeight; ++y) {
        if (at(g, x, y).empty()) continue;
        // An unwanted word that can be read at any stage, not just on the first grid, rejects the
        // whole grid.
        for (const auto& u : unwanted)
          for (int d : WORD_DIRS)
            if (reads(g, u, x, y, d)) return dead(Outcome::REJECTED);
        // Because the list spans branches, a word cleared in an earlier branch counts here even
        // when it still stands on this branch's grid.
        for (int c : cleared)
          for (int d : WORD_DIRS)
            if (reads(g, words[c].word, x, y, d)) return dead(Outcome::REJECTED);
        for (int w : remaining) {
          for (int d : WORD_DIRS) {
            if (!reads(g, words[w].word, x, y, d)) continue;
            if (Outcome o = clock.step(steps); o != Outcome::OK) return dead(o);
            AnsNode node{depth, x, y, d, w, std::nullopt};
            // Nodes above the last level get a list, empty at first; a last-level node has none,
            // which is how the two are told apart below.
            if (depth < count) node.ans.emplace();
            // Letters are taken from a copy, since the loops go on reading g for other words.
            Grid next = g;
            cleared.push_back(w);
            for (int i = 1; i <= static_cast<int>(words[w].word.size()); ++i) {
              int cx, cy;
              reading_cell(d, x, y, i, cx, cy);
              at(next, cx, cy) = Cell{};
            }
            // Packed before going deeper, because the next word is read from the fallen letters.
            ObjMap::rebuildMap(next);
            if (node.ans) {
              std::vector<int> rest;
              for (int r : remaining)
                if (words[r].word != words[w].word) rest.push_back(r);
              if (!explore(next, *node.ans, rest, depth + 1)) return false;
              // Words remain but none of them can be read, so this order is stuck.
              if (node.ans->empty()) return dead(Outcome::REJECTED);
            } else {
              // The last word must leave the board empty, or the level could never complete.
              for (int cx = 1; cx <= kMapWidth; ++cx)
                if (column_count(next, cx) != 0) return dead(Outcome::REJECTED);
            }
            list.push_back(std::move(node));
          }
        }
      }
    }
    return true;
  }
};

}  // namespace

std::optional<std::vector<AnsNode>> ObjMap::getAns(const std::string& other_words, Budget budget,
                                                   Outcome* outcome) {
  Solver s{words_, {}, {}, BudgetClock(budget)};
  std::set<std::string> level_words;
  for (const auto& w : words_) level_words.insert(w.word);
  size_t start = 0;
  // The <= lets the piece after the last comma through. "cat,,dog" gives "cat", an empty piece and
  // "dog"; the final start lies past the end and stops the loop.
  while (start <= other_words.size()) {
    size_t comma = other_words.find(',', start);
    if (comma == std::string::npos) comma = other_words.size();
    std::string piece = other_words.substr(start, comma - start);
    // An empty piece would read from every cell and reject every grid.
    if (!piece.empty() && !level_words.count(piece)) s.unwanted.push_back(piece);
    start = comma + 1;
  }
  // Packs the member grid itself, so the coordinates in the answer match what map() returns
  // afterwards.
  rebuildMap(map_);
  std::vector<int> all;
  for (int i = 0; i < static_cast<int>(words_.size()); ++i) all.push_back(i);
  std::vector<AnsNode> root;
  bool ok = s.explore(map_, root, all, 1);
  // Filled on failure as well, with the words cleared up to that point; checkClearedWord searches
  // this list.
  cleared_.clear();
  for (int c : s.cleared) cleared_.push_back(words_[c].word);
  // A grid from which no word can be cleared first has no answer either.
  if (ok && root.empty()) {
    ok = false;
    s.outcome = Outcome::REJECTED;
  }
  if (outcome) *outcome = ok ? Outcome::OK : s.outcome;
  if (!ok) return std::nullopt;
  return root;
}

// ---- helpers around the grid ----

std::vector<std::string> ObjMap::gmRow(const Grid& g, int y) {
  std::vector<std::string> row;
  for (int x = 1; x <= kMapWidth; ++x) {
    const Cell& c = at(g, x, y);
    // An empty cell is three spaces wide, a letter one character.
    row.push_back(c.empty() ? std::string("   ") : std::string(1, c.letter));
  }
  return row;
}

Axis ObjMap::getNextDirection() {
  if (!next_dir_) {
    next_dir_ = Axis::HORIZONTAL;
    next_dir_odds_ = 500;
    return *next_dir_;
  }
  // After a change the next call switches with odds 900 in 1000. If it does not, the odds reach
  // 1300 and the following call must switch, so one direction comes at most twice in a row.
  next_dir_odds_ += 400;
  if (random_.range(1, 1000) <= next_dir_odds_) {
    next_dir_ = getOtherDirection(*next_dir_);
    next_dir_odds_ = 500;
  }
  return *next_dir_;
}

Axis ObjMap::getOtherDirection(Axis dir) {
  return dir == Axis::HORIZONTAL ? Axis::VERTICAL : Axis::HORIZONTAL;
}

std::optional<std::pair<int, int>> ObjMap::getMapCellSize(int x, int y) const {
  if (x < 1 || x > kMapWidth || y < 1 || y > kMapHeight) return std::nullopt;
  const Cell& c = at(map_, x, y);
  if (c.empty()) return std::nullopt;
  // The word's full length, even when later words have split it.
  const int n = static_cast<int>(words_[c.word].word.size());
  return c.dir == Axis::HORIZONTAL ? std::make_pair(n, 1) : std::make_pair(1, n);
}

int ObjMap::getMapRowSize(int y) const {
  int n = 0;
  for (int x = 1; x <= kMapWidth; ++x)
    if (!at(map_, x, y).empty()) ++n;
  return n;
}

int ObjMap::getWordTopPosition(int x) const {
  for (int y = kMapHeight; y >= 1; --y)
    if (!at(map_, x, y).empty()) return y;
  // An empty column gives 1, the same as a column with one letter.
  return 1;
}

WordItem ObjMap::invertWord(const WordItem& item) {
  // Both forms are reversed together, so they still spell the same.
  WordItem out{std::string(item.word.rbegin(), item.word.rend()),
               std::vector<char>(item.items.rbegin(), item.items.rend())};
  return out;
}

bool ObjMap::checkClearedWord(const std::string& word) const {
  return std::find(cleared_.begin(), cleared_.end(), word) != cleared_.end();
}

// ---- the record ----

namespace {
engine::json node_json(const AnsNode& n) {
  engine::json j = engine::json::object();
  // Word numbers are written from 1: index 0 becomes 1.
  j["dat"] = std::to_string(n.depth) + "," + std::to_string(n.x) + "," + std::to_string(n.y) + "," +
             std::to_string(n.dir) + "," + std::to_string(n.word + 1);
  // The key is absent for the last word of an order.
  if (n.ans) {
    engine::json list = engine::json::array();
    for (const auto& c : *n.ans) list.push_back(node_json(c));
    j["ans"] = std::move(list);
  }
  return j;
}
}  // namespace

engine::json make_record(const ObjMap& m, const std::vector<AnsNode>& ans) {
  std::string map;
  // Column by column from the bottom up, so cell (x, y) is character (x - 1) * kMapHeight + y - 1.
  // Empty cells are written too, which keeps the length fixed.
  for (int x = 1; x <= kMapWidth; ++x)
    for (int y = 1; y <= kMapHeight; ++y) {
      const Cell& c = at(m.map(), x, y);
      map += c.empty() ? kMapDataNull : c.letter;
    }
  std::string words;
  // Listed in reverse, while the nodes number words in list order, so word 1 is the last one in
  // this string.
  for (auto it = m.words().rbegin(); it != m.words().rend(); ++it) {
    if (!words.empty()) words += ",";
    words += it->word;
  }
  engine::json list = engine::json::array();
  for (const auto& n : ans) list.push_back(node_json(n));
  return engine::json{{"map", map}, {"words", words}, {"ans", list}};
}

}  // namespace game::obj_map
