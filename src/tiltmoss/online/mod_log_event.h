// Named log events: the outside analytics service on a device, a local file in debug mode.
//
// Every event goes to the analytics plugin wrapper (which sends only on a device); debug mode
// keeps its one-line copy of every event in "debug_log_event.log" in the documents folder.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_log_event {

// Fixes the path of the local event file.
void init();
// Logs the named event with its fields (absent: none). Never fails towards the caller.
void log_event(const std::string& name, const engine::json& params = nullptr);
// Logs "Use" with the item, the play seconds and the highest level (0 when none is stored).
void log_use_tools(const engine::json& item);

}  // namespace tiltmoss::mod_log_event
