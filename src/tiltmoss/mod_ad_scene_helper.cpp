/*
 * Keeps one flag in the module state: the first init sets it, a later one logs an error and
 * returns without changing anything, and installed reports it.
 */
#include "tiltmoss/mod_ad_scene_helper.h"

#include "tiltmoss/log.h"
#include "tiltmoss/run.h"

namespace tiltmoss::mod_ad_scene_helper {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_ad_scene_helper";
  bool installed = false;
};

State& st() { return tk_require<State>(); }

}  // namespace

void init() {
  State& s = st();
  if (s.installed) {
    log::error("mod_ad_scene_helper: init called twice");
    return;
  }
  s.installed = true;
}

bool installed() { return st().installed; }

}  // namespace tiltmoss::mod_ad_scene_helper
