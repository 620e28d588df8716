// Proves a level record playable on the board's own rules (game::BoardModel, the rules the board
// on screen plays by), without the display.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

namespace levelgen {

// Follows every path of the record's answer tree on a fresh board: at each step the board's hint
// names a word of the tree's list; each node's word is traced from its first letter to its last
// and cleared by the board's word check; every path leaves the board empty. Empty when the
// record is playable, else what went wrong.
std::string replay_record(const engine::json& record);

// The record's words as the board splits them (at every ",", empty pieces kept).
std::vector<std::string> record_words(const engine::json& record);

}  // namespace levelgen
