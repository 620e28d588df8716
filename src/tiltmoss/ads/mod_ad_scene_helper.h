// The advert scene hooks: every scene change passes through them, so that each scene can show
// and hide the promotions it declared as it enters and exits.
//
// The promotion forms come with the advertising layer; until then the hook passes every change
// on, then keeps the scene names and tells analytics of the new scene. Popup shows join the hooks when the
// popup manager comes.
#pragma once

#include <string>

namespace tiltmoss::mod_ad_scene_helper {

// Wraps the scene manager's scene change once; a second call only writes an error line.
void init();
// Previous name = current name; current name = name. Run by the hook at every scene change.
void set_scene_name(const std::string& name);
// The scene changed to last ("" before the first change) and the one before it ("" until the
// second). Analytics reads them for the event origin and "screen_enter".
const std::string& getCurrentSceneName();
const std::string& getPreviousSceneName();

}  // namespace tiltmoss::mod_ad_scene_helper
