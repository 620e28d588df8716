// The advert scene hooks: scene changes and popup shows pass through them, so that each scene
// shows and hides the promotions it declared.
//
// The scene manager and the popup manager are not there yet; init only installs the mark.
#pragma once

namespace tiltmoss::mod_ad_scene_helper {

// Installs the hooks once; a second call only writes an error line.
void init();
bool installed();

}  // namespace tiltmoss::mod_ad_scene_helper
