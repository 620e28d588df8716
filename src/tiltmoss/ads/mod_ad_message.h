// The message promotion (kind "ams"): a record of the "message" list whose message box ("msg")
// is handed to the action queue.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_ad_message {

void init();
// True when a message promotion is due at ad_tag: the list is not empty and the show rule
// agrees (one test of the rule). Keeps the list for the show step.
bool prepare_show_message(const std::string& ad_tag, const engine::json& params = nullptr);
// Queues the message of the record picked at ad_tag from the list of the last due test.
void show_message(const std::string& ad_tag);
// The due test, then the show step.
void show(const std::string& ad_tag, const engine::json& params = nullptr);

}  // namespace tiltmoss::mod_ad_message
