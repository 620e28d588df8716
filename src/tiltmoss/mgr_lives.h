// Lives that refill over time. Start-up calls init; nothing else in this game uses lives, so
// beyond init the module stays dormant.
#pragma once

namespace tiltmoss::mgr_lives {

// Reads the maximum and the refill period from the app parameters and brings the saved count
// up to date.
void init();
int get_lives();
bool is_lives_full();

}  // namespace tiltmoss::mgr_lives
