// The store's game network: the login at the app's start, an achievement per level, one
// leaderboard and its view, over the platform's game-network service (engine::GameNetwork).
//
// Only Apple-store devices log in: on Android and in the simulator nothing is ever sent and
// every report returns false; the simulator shows a test alert for each achievement and score
// instead. The leaderboard is the app parameter "gamecenter_leadboard_id"; without it nobody
// logs in.
#pragma once

#include <functional>
#include <string>

#include "engine/json.h"

namespace tiltmoss::mgr_gamenetworks {

// Keeps the records of section "achievement" and picks their id column by store target; on a
// device of the Apple store, listens for the app's start event, which logs in.
void init();
// Logs into the game network "gamecenter" when the leaderboard id is set.
void login();
bool loggedIntoGC();

// Unlocks the achievement of level_id (compared as text with each record's level). False when
// nothing was sent: no achievement for the level, or not logged in.
bool onLevelComplete(const engine::json& level_id);
// Posts value as the player's high score on the leaderboard; false when not logged in.
bool setScore(const engine::json& value);
// Opens the game network's leaderboards view; false, with nothing shown, when not logged in.
bool showBoard();
// Keeps both callbacks as the ones waiting for a login result, and calls on_success now when
// logged in, else on_failure.
void checkGameCenterLogin(std::function<void()> on_success, std::function<void()> on_failure);

// "achievement_apple", "achievement_google" or "achievement_amazon".
const std::string& achievement_field();
// The achievement identifier of level_id, or "" when no record has that level.
std::string achievement_for_level(const engine::json& level_id);

}  // namespace tiltmoss::mgr_gamenetworks
