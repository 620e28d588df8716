// The advert scene hooks: every scene change and every popup show passes through them, so that
// each scene or popup shows and hides the promotions it declared (mod_ads: "tk_banner",
// "tk_morecorner", "tk_xbar") as it enters, exits, and is covered and uncovered by popups,
// without code of its own.
//
// A scene is hooked as its change starts (the scene manager starts a change in a later frame
// than the call that asked for it, so the hook waits for the manager's start notice); a popup
// right after the popup manager's show returns. Hooking wraps the object's own lifecycle
// handlers once: "on_create", "on_enter", "on_exit", "on_did_exit", "on_destroy",
// "on_overlay_began" and "on_overlay_ended". Only handlers the object has are wrapped (an
// event it never listened to is not delivered to it); the promotion step runs before the
// object's own handler:
//   on_enter:  banner, corner button and promotion bar shown as declared;
//   on_exit:   banner and promotion bar hidden (the corner button goes with the layout);
//   on_overlay_began: banner hidden;  on_overlay_ended: banner shown again once no popup
//   covers the scenes any more (layer_show_num() <= 0).
// The object keeps "_tk_scene_name" (the name it was opened under) and "hooked" in its fields.
#pragma once

#include <string>

#include "engine/json.h"
#include "engine/scene.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss::mod_ad_scene_helper {

// Wraps the scene manager's scene change and the popup manager's show, once; a second call only
// writes an error line. layer_show_num() is 0 after it.
void init();
// The wrappers that take the place of the two calls (same arguments). scene_change passes the
// request on; the names, "screen_enter" and the hook follow when the change starts.
void scene_change(const std::string& name, const engine::json& options);
void mgr_popup_show(const std::string& name, const engine::json& options);
// Previous name = current name; current name = name. Run by the hook at every scene change.
void set_scene_name(const std::string& name);
// The scene changed to last ("" before the first change) and the one before it ("" until the
// second). Analytics reads them for the event origin and "screen_enter".
const std::string& getCurrentSceneName();
const std::string& getPreviousSceneName();
// Wraps the object's lifecycle handlers; nothing when it is hooked already.
void hook_scene(const engine::ScenePtr& scene);
void hook_scene(const DlgScenePtr& popup);
// How many open popups cover the scenes: each overlay that began over a hooked scene counts
// until it ends, wherever it ends. A popup that goes without its overlay ending (unloaded
// directly) stops counting once it is gone, and an overlay that names no open popup (a
// tutorial's) hides the banner without counting, since nothing ends it.
int layer_show_num();

}  // namespace tiltmoss::mod_ad_scene_helper
