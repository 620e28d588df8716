// The rewarded questionnaire: five modal pages "tiltmoss.scene_rateA_page1" .. "page5" from the
// layouts "tiltmoss_rateA_page1.tui" .. "page5.tui", which the rating prompt opens before the
// five-star page until the last page has been reached once (sys "rateA_completed").
//
// Page 1 names the reward and starts; pages 2 to 4 ask for a colour (two choices), a brick (two)
// and a font (three): a choice shows its marks and 300 ms later the next page comes in. Page 5
// sets "rateA_completed", names the reward and queues it through the action queue: a box whose
// OK grows the counter named by app parameter "ar_rateA_reward_var" by "ar_rateA_reward_value"
// and sends the "tad" event of type "task_done" with action_type_name "rateA". Its rate button
// opens the store page and sets sys "rated". Each step reports qu_begin, qu_item and
// qu_complete; the back key only hides the page.
//
// The reward is "ar_rateA_reward_value" as a number; a value that is not a number grants
// nothing (a log line says why) and the pages then promise no reward.
#pragma once

#include <optional>
#include <string>

#include "engine/json.h"

namespace tiltmoss::scene_rate_a {

// The reward the pages promise: its count, and "ar_rateA_reward_name_pl" above 1, else
// "ar_rateA_reward_name". Absent when "ar_rateA_reward_value" is not a number.
struct Reward {
  double count = 0;
  engine::json count_value;  // the app parameter as given, for the texts and the box
  std::string name;
};
std::optional<Reward> reward();

void register_modules();

}  // namespace tiltmoss::scene_rate_a
