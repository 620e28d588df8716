// The store's game network: achievements by level and one leaderboard.
//
// Only Apple-store devices would log in, and the platform's game network comes with the online
// services; until then nobody is logged in and every report returns false.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mgr_gamenetworks {

// Keeps the records of section "achievement" and picks their id column by store target.
void init();
// Unlocks the achievement of level_id; false when not logged in.
bool onLevelComplete(const engine::json& level_id);
// Posts value to the leaderboard; false when not logged in.
bool setScore(const engine::json& value);
// "achievement_apple", "achievement_google" or "achievement_amazon".
const std::string& achievement_field();
// The achievement identifier of level_id, or "" when no record has that level.
std::string achievement_for_level(const engine::json& level_id);

}  // namespace tiltmoss::mgr_gamenetworks
