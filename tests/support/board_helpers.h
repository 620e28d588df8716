// Helpers for tests of the board: level records built from columns of letters, and traces on
// a board by cell through the harness's injected touches.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/touch.h"
#include "engine/transition.h"
#include "game/gameengine.h"
#include "game/info_game.h"
#include "support/harness.h"

namespace harness::board {

// A map text from columns, each listed from row 1 (the bottom) up; "@" inside a column is an
// empty cell; missing columns and rows are empty.
inline std::string map_from_columns(const std::vector<std::string>& columns) {
  std::string map(88, '@');
  for (size_t x = 0; x < columns.size() && x < 8; ++x)
    for (size_t y = 0; y < columns[x].size() && y < 11; ++y) map[x * 11 + y] = columns[x][y];
  return map;
}

// A list of answer-tree nodes (a vector, so that a list of one node stays a list).
inline engine::json tree(std::vector<engine::json> nodes) {
  engine::json list = engine::json::array();
  for (auto& n : nodes) list.push_back(std::move(n));
  return list;
}

// A level data record.
inline engine::json record(const std::vector<std::string>& columns, const std::string& words,
                           std::vector<engine::json> ans = {}) {
  return {{"map", map_from_columns(columns)}, {"words", words}, {"ans", tree(std::move(ans))}};
}

// An answer-tree node "depth,x,y,dir,index" of a last word (no child list) ...
inline engine::json node(const std::string& dat) {
  return {{"dat", dat}};
}
// ... or with its child list.
inline engine::json node(const std::string& dat, std::vector<engine::json> children) {
  return {{"dat", dat}, {"ans", tree(std::move(children))}};
}

// ---- on a board in a running harness ----

// The content point of a cell of the board, as a finger would touch it.
inline engine::Point cell_point(const game::gameengine& board, game::Cell c) {
  return board.screenPosition(c.x, c.y);
}

inline bool touch_at(const char* phase, engine::Point p, uint64_t id = 1) {
  return engine::touch::inject(phase, p.x, p.y, id);
}

// One gesture through the engine's touch input: down on the first cell, moved over the
// others, released over the last (or left held when release is false).
inline void trace(const game::gameengine& board, const std::vector<game::Cell>& path, bool release = true,
                  uint64_t id = 1) {
  if (path.empty()) return;
  touch_at("began", cell_point(board, path.front()), id);
  for (size_t i = 1; i < path.size(); ++i) touch_at("moved", cell_point(board, path[i]), id);
  if (release) touch_at("ended", cell_point(board, path.back()), id);
}

// Frames until the board is READY, every tween has ended (drop-ins, fades) and no block moved in
// the last frame; false when that takes longer than max_frames. Not for boards with a hint
// wobble, which never ends.
inline bool settle(Harness& h, const game::gameengine& board, int max_frames = 300) {
  auto& tweens = h.rt().service<engine::Transitions>();
  for (int i = 0; i < max_frames; ++i) {
    h.frames(1);
    if (board.gamestate == game::info_game::GAMESTATE_READY && tweens.count() == 0 && !board.isBlocksMoving) {
      // One more frame shows whether the last rebuild set blocks moving again.
      h.frames(1);
      if (!board.isBlocksMoving) return true;
    }
  }
  return false;
}

}  // namespace harness::board
