/*
 * Keeps functions and weakly held popups by key, and stores one such set per scene name between a
 * scene change and its collection. gotoScene stores the set before it calls the engine, so the
 * entered scene can find it; take_scene_handover moves it out, so a second take returns an empty
 * one.
 */
#include "tiltmoss/ui/handover.h"

#include "engine/scene.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/ui/dlg_scene.h"

namespace tiltmoss {

namespace {
struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.handover";
  std::map<std::string, Handover> scenes;
};
State& st() {
  return tk_require<State>();
}
}  // namespace

Handover& Handover::set_call(const std::string& key, Call fn) {
  // An empty function erases the key, so has_call is true only for an entry that can be called.
  if (fn)
    calls_[key] = std::move(fn);
  else
    calls_.erase(key);
  return *this;
}

Handover& Handover::set_popup(const std::string& key, const std::shared_ptr<DlgScene>& popup) {
  if (popup)
    popups_[key] = popup;
  else
    popups_.erase(key);
  return *this;
}

bool Handover::has_call(const std::string& key) const {
  return calls_.count(key) != 0;
}

Handover::Call Handover::call(const std::string& key) const {
  auto it = calls_.find(key);
  return it == calls_.end() ? Call() : it->second;
}

bool Handover::run(const std::string& key, const engine::json& arg) const {
  Call fn = call(key);
  if (!fn) return false;
  return mod_utils::scall(fn, arg).ok;
}

std::shared_ptr<DlgScene> Handover::popup(const std::string& key) const {
  auto it = popups_.find(key);
  return it == popups_.end() ? nullptr : it->second.lock();
}

Handover::Call guarded(std::weak_ptr<const void> owner, Handover::Call fn) {
  if (!fn) return fn;
  return [owner = std::move(owner), fn = std::move(fn)](const engine::json& arg) {
    // The owner is tested at each call, not when the wrapper is made.
    if (owner.expired()) return;
    fn(arg);
  };
}

void gotoScene(const std::string& name, const engine::json& options, Handover handover) {
  // An empty hand-over also clears one left untaken by an earlier change to this name.
  if (handover.empty())
    st().scenes.erase(name);
  else
    st().scenes[name] = std::move(handover);
  engine::scene::gotoScene(name, options);
}

Handover take_scene_handover(const std::string& name) {
  State& s = st();
  auto it = s.scenes.find(name);
  if (it == s.scenes.end()) return {};
  Handover h = std::move(it->second);
  s.scenes.erase(it);
  return h;
}

}  // namespace tiltmoss
