// What a popup show or a scene change hands to the popup or screen it opens, beside the JSON
// params: functions ("callback", "callopen", "callback_func") and popup objects ("closeScene").
//
// JSON cannot hold either, so they travel in a Handover under the same keys the params would
// use. A popup gets its hand-over as DlgScene::handover before its on_create; a screen takes
// the one of its entry with take_scene_handover(name) (the screens do it in on_will_enter).
//
// Popups are held weakly: a popup that has gone is simply absent. A function may be made
// with guarded(owner, fn): it then does nothing once the owner's token has been dropped (the
// screens drop theirs in on_destroy), so a refresh handed on by a screen that has since been
// destroyed is harmless.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/json.h"

namespace tiltmoss {

class DlgScene;

class Handover {
 public:
  using Call = std::function<void(const engine::json& arg)>;

  Handover& set_call(const std::string& key, Call fn);
  Handover& set_popup(const std::string& key, const std::shared_ptr<DlgScene>& popup);

  bool has_call(const std::string& key) const;
  // The function under key, or an empty Call.
  Call call(const std::string& key) const;
  // Runs the function under key through the protected call; false when there is none or it failed.
  bool run(const std::string& key, const engine::json& arg = nullptr) const;
  // The popup under key while it still exists, else null.
  std::shared_ptr<DlgScene> popup(const std::string& key) const;
  bool empty() const { return calls_.empty() && popups_.empty(); }

 private:
  std::map<std::string, Call> calls_;
  std::map<std::string, std::weak_ptr<DlgScene>> popups_;
};

// fn, made to do nothing once owner has expired.
Handover::Call guarded(std::weak_ptr<const void> owner, Handover::Call fn);

// A scene change that hands handover to the scene it enters: kept under the scene's name until
// that scene takes it (a later change to the same name replaces it), then the scene manager's
// (possibly wrapped) gotoScene runs with options.
void gotoScene(const std::string& name, const engine::json& options, Handover handover);
// The hand-over given to the latest change to name, removed from the keeping; empty when none.
Handover take_scene_handover(const std::string& name);

}  // namespace tiltmoss
