// The advert scene hooks: every scene change passes through them, so that each scene can show
// and hide the promotions it declared as it enters and exits.
//
// The promotion forms come with the advertising layer; until then the hook passes every change
// on unchanged. Popup shows join the hooks when the popup manager comes.
#pragma once

namespace tiltmoss::mod_ad_scene_helper {

// Wraps the scene manager's scene change once; a second call only writes an error line.
void init();

}  // namespace tiltmoss::mod_ad_scene_helper
