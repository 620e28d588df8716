/*
 * Follows the cleared words down the answer tree and picks the next word from the list it reaches.
 * Each cleared word selects a node in the current list, and that node's own "ans" list becomes the
 * current one. The node picked at the end is checked against the grid before its cells are
 * returned. Tree and grid are read but not changed, while rnd advances with the picks.
 */
#include "game/board_hint.h"

#include <charconv>

#include "game/board_rules.h"
#include "game/info_game.h"

namespace game::board_hint {

namespace ig = game::info_game;

namespace {

// from_chars does not skip blanks, so spaces at both ends are trimmed first. The p == e test then
// refuses leftovers: " 12 " gives 12, while "12x" and an empty text fail.
bool parse_int(const std::string& text, int& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

const engine::json* child_list(const engine::json& node) {
  if (!node.is_object()) return nullptr;
  auto it = node.find("ans");
  if (it == node.end() || !it->is_array()) return nullptr;
  return &*it;
}

// Either reading direction counts: a node for "CAT" also matches a cleared "TAC".
bool same_word(const std::string& node_word, const std::string& cleared) {
  return node_word == cleared || board_rules::invert_word(node_word) == cleared;
}

// The word of a node picked at random, or "" for a list without nodes.
std::string pick_word(const engine::json& list, const std::vector<std::string>& words, engine::Random& rnd,
                      const engine::json** picked = nullptr) {
  if (!list.is_array() || list.empty()) {
    if (picked) *picked = nullptr;
    return "";
  }
  const engine::json& node = list[static_cast<size_t>(rnd.range(0, static_cast<int64_t>(list.size()) - 1))];
  if (picked) *picked = &node;
  return read_node(node, words).word;
}

}  // namespace

Node read_node(const engine::json& node, const std::vector<std::string>& answerWords) {
  Node n;
  if (!node.is_object()) return n;
  auto dat = node.find("dat");
  if (dat == node.end() || !dat->is_string()) return n;
  std::vector<std::string> parts = board_rules::split_words(dat->get<std::string>());
  if (parts.size() != 5) return n;
  int v[5];
  for (int i = 0; i < 5; ++i)
    if (!parse_int(parts[static_cast<size_t>(i)], v[i])) return n;
  n.depth = v[0], n.x = v[1], n.y = v[2], n.dir = v[3], n.index = v[4];
  int count = static_cast<int>(answerWords.size());
  if (n.index < 1 || n.index > count) return n;
  // With three words, index 1 names answerWords[2] and index 3 names answerWords[0]; the range
  // check above keeps the subscript valid.
  n.word = answerWords[static_cast<size_t>(count - n.index)];
  n.ok = true;
  return n;
}

Result find(const engine::json& ans, const std::vector<std::string>& answerWords,
            const std::vector<std::string>& clearedWords, const BoardGrid& grid, engine::Random& rnd) {
  Result r;
  const engine::json* list = &ans;
  // Picked before the walk so that a failure at the first cleared word already has a word from
  // this list to report.
  std::string word = pick_word(*list, answerWords, rnd);
  for (const std::string& cleared : clearedWords) {
    const engine::json* match = nullptr;
    if (list->is_array()) {
      for (const engine::json& node : *list) {
        Node n = read_node(node, answerWords);
        if (n.ok && same_word(n.word, cleared)) {
          match = &node;
          break;
        }
      }
    }
    const engine::json* next = match ? child_list(*match) : nullptr;
    // Reached both when no node matches and when the matching node has no "ans" list. A list that
    // is present but empty passes here and is dealt with after the loop.
    if (!next) {
      r.ret = ig::GAME_WORD_ORDER_INCORRECT;
      r.word = word;
      r.errorWord = cleared;
      return r;
    }
    list = next;
    word = pick_word(*list, answerWords, rnd);
  }

  const engine::json* picked = nullptr;
  pick_word(*list, answerWords, rnd, &picked);
  // The pointer tells an empty list from a node that cannot be read, since pick_word returns an
  // empty word for both.
  if (!picked) {
    r.ret = ig::GAME_WORD_ORDER_INCORRECT;
    r.word = word;
    if (!clearedWords.empty()) r.errorWord = clearedWords.back();
    return r;
  }
  Node n = read_node(*picked, answerWords);
  std::vector<Cell> cells;
  bool whole = n.ok;
  for (size_t i = 0; whole && i < n.word.size(); ++i) {
    auto c = board_rules::letter_cell(n.x, n.y, n.dir, static_cast<int>(i) + 1);
    if (!c || !grid.occupied(c->x, c->y))
      whole = false;
    else
      cells.push_back(*c);
  }
  if (!whole) {
    r.ret = ig::GAME_WORD_WRONG_CHOICE;
    if (!clearedWords.empty()) {
      r.word = clearedWords.back();
      r.errorWord = clearedWords.back();
    } else {
      r.errorWord = "";
    }
    return r;
  }
  r.ret = ig::GAME_WORD_ORDER_CORRECT;
  r.word = n.word;
  r.cells = std::move(cells);
  return r;
}

}  // namespace game::board_hint
