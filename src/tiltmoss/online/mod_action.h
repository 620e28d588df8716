// The queue of message boxes that the service and the promotion forms ask for, shown one at a
// time through the alert queue, and the commands of their buttons: "noshow" (never show this
// box again), "updateapp" and "installapp" (store pages through the link endpoint), "rate",
// "reward,<n>" (grow the named counter reward_var by n and tell every scene and popup with the
// "tad" event of type "task_done") and "callback" (a function the program gave with the box).
//
// A box is first in the queue from the moment it is taken up until its button's command has
// run; the next box is taken up 1000 ms later. Only records of type "msgbox" are boxes: a record
// of another type is dropped with an error line. The queue lives in memory: boxes not yet shown
// are gone when the app ends.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/json.h"

namespace tiltmoss::mod_action {

// The functions a box's "callback" commands run, by button slot (1 to 3). Boxes from the
// service never carry any.
using ActionFuncs = std::map<int, std::function<void()>>;

// Empties the queue and marks it idle.
void init();
// Appends each record unless its type and name are already queued; unless hold, starts the next.
void run_actions(const engine::json& list, bool hold = false);
// Appends one record under the same duplicate rule; unless hold, starts the next.
void run_action(const engine::json& record, bool hold = false, ActionFuncs funcs = {});
// True when a queued record has the same "type" and "name"; false when record lacks either.
bool action_exists(const engine::json& record);
// Queues the box that grants reward_count of the named counter reward_var. A replay box (the
// reward saved in sys "rewardaction_data") removes that saved reward when it grants it, and
// is queued at most once.
void run_reward_action(const engine::json& reward_count, const engine::json& reward_name,
                       const engine::json& reward_var, bool hold = false,
                       const engine::json& action_type_name = nullptr, bool replay = false);
// True while the replay box of the saved reward waits in the queue.
bool replay_queued();
// The "rate" command's work (log event "Rate", the store page; on the Amazon store the reward
// box of the record's reward fields), without setting "rated".
void exe_cmd_rate(const engine::json& record);
// Takes up the next queued action when none is running.
void run_next_action();
// Takes up the next queued action 1000 ms later.
void delay_run_next_action();

// The queued action records, oldest first (the first is on screen while one is running).
std::vector<engine::json> get_actions();
bool running();

}  // namespace tiltmoss::mod_action
