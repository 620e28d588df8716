// Analytics: the events of play and their parameters.
//
// For now this keeps the analytics parameters and the events of the run in memory only; the
// uploader, the event descriptions, the saved parameter file and the outside service come with
// analytics itself.
// The framework root makes the module; its init is called by the game's start-up.
#pragma once

#include "engine/json.h"

namespace tiltmoss::mgr_gta {

// Starts analytics with the game's initial parameters (absent: none).
void init(const engine::json& init_params = nullptr);
// Raises the parameters' max_level to level_id when it is absent or lower; memory only.
void trackevent_set_max_level(const engine::json& level_id);
// Analytics events of a level and of a used item. The level id is the current level, negated
// when the tour value is given. Kept in memory as events() shows them.
void trackevent_level_begin(const engine::json& difficulty = nullptr, const engine::json& answer = nullptr,
                            const engine::json& third = nullptr, const engine::json& tour = nullptr);
void trackevent_level_end(const engine::json& result = nullptr, const engine::json& difficulty = nullptr,
                          const engine::json& try_num = nullptr, const engine::json& score = nullptr,
                          const engine::json& tour = nullptr);
void trackevent_item_use(const engine::json& item, const engine::json& count = nullptr);
// max_level when set, else absent.
engine::json trackevent_get_max_level();

// The events of this run, oldest first (at most the last 256): {"event", "level", "v1" ...}.
const engine::json& events();

}  // namespace tiltmoss::mgr_gta
