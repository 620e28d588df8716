// Named counters: per-user numbers by name, stored in section "sys" under "bag_v_" + name,
// starting from the app parameter "bag_vd_" + name.
#pragma once

#include <optional>
#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_bag {

void init();
// The stored value, else the starting value, as a number; nullopt when neither is a number.
std::optional<double> bag_get_var(const std::string& name);
// Stores value (absent removes it) and rewrites "sys.jsn".
void bag_set_var(const std::string& name, const engine::json& value = nullptr);
// Adds by (1 when absent) to the counter, starting from the starting value; returns the sum.
double bag_inc_var(const std::string& name, const engine::json& by = nullptr);
// True for an absent or empty name, or when anything is stored for the counter.
bool bag_has_var(const std::optional<std::string>& name);

}  // namespace tiltmoss::mod_bag
