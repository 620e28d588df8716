// The thin wrapper of the platform's analytics plugin for the outside analytics service.
//
// A device starts the plugin with the app parameter "flurry_id"; in debug mode and in the
// simulator the plugin is never started and nothing is sent.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_log_event_flurry {

// Starts the plugin once, outside debug mode and the simulator. A missing key still starts it.
void init();
// Logs the event through the started plugin (absent values: an empty table).
void log_event(const std::string& name, const engine::json& params = nullptr);

}  // namespace tiltmoss::mod_log_event_flurry
