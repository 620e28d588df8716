/*
 * Loads a level record into the game's own board model and walks its answer tree depth first,
 * playing each node's word as a finger trace. The map's characters, the load and the words are
 * checked before the walk begins. The first mismatch ends everything, and its message, led by the
 * path of words played so far, becomes the result.
 */
#include "replay.h"

#include "game/board_model.h"
#include "game/board_rules.h"
#include "game/info_game.h"

namespace levelgen {

std::vector<std::string> record_words(const engine::json& record) {
  const auto& w = engine::field(record, "words");
  if (!w.is_string()) return {};
  return game::board_rules::split_words(w.get<std::string>());
}

namespace {

struct Walker {
  std::string error;

  bool fail(const std::string& e) {
    error = e;
    return false;
  }

  // Plays one list of alternatives for the word at depth, which counts from 1; trail is the path
  // so far, such as "/cat/dog", and serves only the messages.
  bool walk(const game::BoardModel& board, const engine::json& list, int depth, const std::string& trail) {
    if (!list.is_array() || list.empty()) return fail(trail + ": an empty or missing list");
    const auto& words = board.answerWords();
    const int count = static_cast<int>(words.size());
    // What a hint (and the first-level tour) shows at this point must be a word of this list.
    engine::Random rnd(static_cast<uint64_t>(depth));
    auto hint = board.hint(rnd);
    bool hinted = false;
    // The hint may match any node of the list, not just the first.
    for (const auto& node : list) hinted |= game::board_hint::read_node(node, words).word == hint.word;
    if (hint.ret != game::info_game::GAME_WORD_ORDER_CORRECT || !hinted)
      return fail(trail + ": the hint shows \"" + hint.word + "\"");
    for (const auto& node : list) {
      auto n = game::board_hint::read_node(node, words);
      if (!n.ok) return fail(trail + ": a node the board cannot read");
      if (n.depth != depth)
        return fail(trail + ": depth " + std::to_string(n.depth) + " at " + std::to_string(depth));
      const std::string here = trail + "/" + n.word;
      // The finger goes down on the first letter and is released on the last.
      auto last = game::board_rules::letter_cell(n.x, n.y, n.dir, static_cast<int>(n.word.size()));
      if (n.word.empty() || !last) return fail(here + ": no place to trace");
      // Each node plays on its own copy, so its siblings still start from the board their parent
      // left.
      game::BoardModel next = board;
      auto traced = next.trace({n.x, n.y}, *last);
      if (traced.word != n.word) return fail(here + ": traced \"" + traced.word + "\"");
      if (!traced.cleared) return fail(here + ": not cleared");
      const auto& children = engine::field(node, "ans");
      // With three words, nodes at depths 1 and 2 need a list of children, while those at depth 3
      // must have none; this also bounds the recursion.
      if (depth == count) {
        if (!engine::is_absent(children)) return fail(here + ": the last word has children");
        if (!next.complete()) return fail(here + ": the board is not empty at the end");
        continue;
      }
      if (!walk(next, children, depth + 1, here)) return false;
    }
    return true;
  }
};

}  // namespace

std::string replay_record(const engine::json& record) {
  const auto& map = engine::field(record, "map");
  if (map.is_string())
    for (char c : map.get<std::string>())
      if (c != '@' && (c < 'a' || c > 'z')) return "a map character that is no letter";
  game::BoardModel board;
  std::string why;
  if (!board.load(record, &why)) return why.empty() ? "a record the board cannot load" : why;
  // Splitting keeps empty pieces, so "cat,,dog" is turned down here.
  for (const auto& w : board.answerWords())
    if (w.empty()) return "an empty word";
  Walker walker;
  if (!walker.walk(board, engine::field(record, "ans"), 1, "")) return walker.error;
  return "";
}

}  // namespace levelgen
