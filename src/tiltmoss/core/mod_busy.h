// The busy overlay: a dimmed cover over the whole screen that swallows every touch, with the
// platform's activity indicator, while the program builds or waits for something.
#pragma once

namespace tiltmoss::mod_busy {

// Shows (on) or removes (off) the overlay; true only when the state changed, so callers may
// pair their calls loosely.
bool set_busy(bool on);
bool is_busy();

}  // namespace tiltmoss::mod_busy
