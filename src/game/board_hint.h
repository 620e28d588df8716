// The hint search: follows the words cleared so far through a level's answer tree and names a
// word that can be cleared next, with the cells of its letters on the current grid.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/random.h"
#include "game/board_grid.h"

namespace game::board_hint {

struct Result {
  int ret = 0;  // GAME_WORD_ORDER_CORRECT, GAME_WORD_ORDER_INCORRECT or GAME_WORD_WRONG_CHOICE
  std::string word;
  std::optional<std::string> errorWord;  // absent for a found word
  std::vector<Cell> cells;               // a found word's cells, first letter first
};

// One answer-tree node read: its "dat" (depth, x, y, dir, index) and the word the index names,
// counted from the end of words. ok is false when "dat" is not five numbers or the index names
// no word; such a node matches no cleared word.
struct Node {
  bool ok = false;
  int depth = 0, x = 0, y = 0, dir = 0, index = 0;
  std::string word;
};
Node read_node(const engine::json& node, const std::vector<std::string>& answerWords);

// Every pick is uniform over the list it picks from, drawn from rnd. A list without nodes (which
// the generator never writes) leaves nothing to pick: the result is GAME_WORD_ORDER_INCORRECT
// with no cells, so the scene shows nothing, as it does when the walk leaves the tree.
Result find(const engine::json& ans, const std::vector<std::string>& answerWords,
            const std::vector<std::string>& clearedWords, const BoardGrid& grid, engine::Random& rnd);

}  // namespace game::board_hint
