// The queue of message-box actions that the service and the promotion forms ask for.
//
// Until the message boxes arrive, actions are only queued: nothing takes them up yet.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

namespace tiltmoss::mod_action {

// Empties the queue and marks it idle.
void init();
// Appends each record unless its type and name are already queued; unless hold, starts the next.
void run_actions(const engine::json& list, bool hold = false);
// Appends one record under the same duplicate rule; unless hold, starts the next.
void run_action(const engine::json& record, bool hold = false);
// True when a queued record has the same "type" and "name"; false when record lacks either.
bool action_exists(const engine::json& record);
// Queues the box that grants reward_count of the named counter reward_var.
void run_reward_action(const engine::json& reward_count, const engine::json& reward_name,
                       const engine::json& reward_var, bool hold = false,
                       const engine::json& action_type_name = nullptr);
// Takes up the next queued action when none is running.
void run_next_action();
// Takes up the next queued action 1000 ms later.
void delay_run_next_action();

// The queued action records, oldest first.
const std::vector<engine::json>& get_actions();

}  // namespace tiltmoss::mod_action
