#include "tiltmoss/ads/mod_ad_scene_helper.h"

#include "engine/scene.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/online/mgr_gta.h"

namespace tiltmoss::mod_ad_scene_helper {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_scene_helper";
  bool installed = false;
  engine::SceneManager::ChangeFn wrapped;  // the scene change the hook calls
  std::string current_name, previous_name;

  ~State() override {
    // The hook belongs to this run; the scene manager may outlive it.
    auto* rt = engine::Runtime::current_or_null();
    if (!installed || !rt) return;
    if (auto* scenes = rt->find_service<engine::SceneManager>()) scenes->gotoScene = wrapped;
  }
};

State& st() {
  return tk_require<State>();
}

}  // namespace

void init() {
  State& s = st();
  if (s.installed) {
    log::error("mod_ad_scene_helper: init called twice; the hooks are installed already");
    return;
  }
  s.installed = true;
  auto& scenes = engine::Runtime::current().service<engine::SceneManager>();
  s.wrapped = scenes.gotoScene;
  scenes.gotoScene = [previous = s.wrapped](const std::string& name, const engine::json& options) {
    previous(name, options);
    set_scene_name(name);
    mgr_gta::trackevent_screen_enter();
  };
}

void set_scene_name(const std::string& name) {
  State& s = st();
  s.previous_name = std::move(s.current_name);
  s.current_name = name;
}

const std::string& getCurrentSceneName() {
  return st().current_name;
}

const std::string& getPreviousSceneName() {
  return st().previous_name;
}

}  // namespace tiltmoss::mod_ad_scene_helper
