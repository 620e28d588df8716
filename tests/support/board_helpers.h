// Helpers for tests of the board: level records built from columns of letters, and traces on
// a board by cell through the harness's injected touches.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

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
inline engine::json node(const std::string& dat) { return {{"dat", dat}}; }
// ... or with its child list.
inline engine::json node(const std::string& dat, std::vector<engine::json> children) {
  return {{"dat", dat}, {"ans", tree(std::move(children))}};
}

}  // namespace harness::board
