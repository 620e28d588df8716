// Lives that refill over time: a count up to a maximum (app parameter "lives_max"), one life
// back after each refill period ("lives_refilltime", seconds), a countdown label per scene, a
// local notification for the moment the lives are full again, and the framework event phase
// "lives" ({type "change", is_full}) on every change. The count and the start of the running
// period are kept in the app values "lives" and "lives_time".
//
// Start-up calls init; nothing else in this game spends lives or shows them, so beyond init
// the module stays dormant.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/display_object.h"

namespace tiltmoss::mgr_lives {

// Reads the maximum and the refill period, brings the saved count up to date and starts the
// per-second refresh of the scenes that show lives. Without a numeric maximum nothing refills.
void init();
int64_t get_curr_seconds_from_1970();
// Shows the count in lives_label and the wait for the next life ("mm:ss", or "Full") in
// wait_label for the scene, refreshed every second. Labels are held weakly: a label removed
// with its scene is skipped. Passing neither label takes the scene off the refresh.
void set_lives_count_and_time_label(const std::optional<std::string>& scn_name,
                                    const engine::DisplayObjectPtr& lives_label,
                                    const engine::DisplayObjectPtr& wait_label);
double get_lives();
bool is_lives_full();
// Spends one life; false when there is none.
bool consume_lives();
// Fills up to the maximum (n absent) or adds n, never above the maximum; false when full.
bool add_lives(std::optional<double> n = std::nullopt);
// Replaces the refill period for the rest of the run (0 or less: no refill).
void backdoor_set_lives_refilltime(double seconds);

}  // namespace tiltmoss::mgr_lives
