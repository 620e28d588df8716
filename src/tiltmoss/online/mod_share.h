// Sharing. Only the switch to the share pages' debug form lives here yet; the sharing itself
// comes with the online services.
#pragma once

namespace tiltmoss::mod_share {

// From now on, for the rest of the run, the share landing pages use their debug page name
// (prefix "da" in place of "a"); nothing is saved.
void set_share_debug();
bool share_debug();

}  // namespace tiltmoss::mod_share
