// The popup manager: dialogs shown by name above every scene, on one stack in one layer, with
// their lifecycle, a modal backdrop, the entrance and exit effects, and the unloading of a
// popup's module once it has closed (the next show builds it afresh).
//
// A popup module is a function that builds and returns a popup scene (newDlgScene plus its
// handlers); modules are registered by name. The loaded module is kept in the run's module
// cache under the popup's name until the popup is unloaded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/json.h"
#include "engine/scene.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss::mgr_popup {

using PopupModule = std::function<DlgScenePtr(const std::string& name)>;
void register_popup(const std::string& name, PopupModule module);
bool has_popup_module(const std::string& name);

DlgScenePtr newDlgScene();

// options: {params, time (400), delay (33), effect (""), isModal (false), bgalpha (0.5),
// isHidebg (false), transition ("outQuad"), is_noads}; a field of the wrong kind takes its default.
// show is looked up at every call: replace_show installs a wrapper and returns the replaced call.
using ShowFn = std::function<void(const std::string& name, const engine::json& options)>;
void show(const std::string& name, const engine::json& options = engine::json());
ShowFn replace_show(ShowFn wrapper);
// show with functions and popup objects handed to the popup (DlgScene::handover) beside the
// params; the popup of that name built during this call gets it. A wrapper that defers the
// show to later loses the hand-over.
void show(const std::string& name, const engine::json& options, Handover handover);
// The manager's own show, which show calls unless replaced.
void show_popup(const std::string& name, const engine::json& options);

// options: {time (400), effect (""), transition ("outQuad")}; other fields are ignored.
void hide(const DlgScenePtr& popup, const engine::json& options = engine::json());
void hide(const std::string& name, const engine::json& options = engine::json());
void hideTop(const engine::json& options = engine::json());
void hideAll();

DlgScenePtr getScene(const std::string& name);
DlgScenePtr getTopScene();
int popupCount();
// Names of the open popups, bottom to top.
std::vector<std::string> popupNames();
// The name given to the latest show; absent after any hide.
std::optional<std::string> getCurrentPopSceneName();
// Delivers event to every open popup listening for its name, bottom to top.
void dispatchEventtoAllPopup(const engine::json& event);

// The popup scene of a loaded module, or a newly built one (on_create delivered, pushed on the
// stack); null when the module cannot be built.
DlgScenePtr loadScene(const std::string& name, const engine::json& params);
void unloadScene(const std::string& name);

engine::GroupPtr popup_layer();

// ---- hooks: filled by the advert module when the program loads (docs/architecture.md) ----
struct Hooks {
  // A popup marked to suppress adverts has been shown: hold the timed full-screen promotion and
  // hide the banner.
  void (*hold_adverts)() = nullptr;
  // That popup is going: let the timed promotion run again and give the scene under the popups
  // (null when none) back the banner it declared.
  void (*release_adverts)(const engine::ScenePtr& under) = nullptr;
};
Hooks& hooks();

}  // namespace tiltmoss::mgr_popup
