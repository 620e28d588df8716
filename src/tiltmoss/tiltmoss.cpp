/*
 * Sets up the framework root once per run and hands out its facade. The presence of State in the
 * current run is the sign that loading is done, so a later load_root returns the same facade and
 * marks nothing more. Marks set here are read back through tk_old_mod by the start-up steps, so
 * the root has to be loaded before init runs.
 */
#include "tiltmoss/tiltmoss.h"

#include "tiltmoss/core/run.h"
#include "tiltmoss/tiltmoss_public.h"

namespace tiltmoss {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.tiltmoss";
  // Lives inside the run's state, so a reference from load_root is valid only as long as that
  // state.
  Facade facade;
};

const std::vector<std::string> kHandles = {"ui_label",         "enc",
                                           "syscfg",           "log",
                                           "mgr_tui",          "mod_utils",
                                           "c_timeline",       "mod_random",
                                           "mod_tkext",        "mgr_res",
                                           "mgr_lang",         "mgr_level",
                                           "mgr_gta",          "mgr_levelhelper",
                                           "mgr_lives",        "mod_facebook",
                                           "mod_notification", "mod_busy",
                                           "mod_api",          "mgr_audio",
                                           "mgr_popup",        "mgr_tutorial",
                                           "mgr_gamenetworks", "tiltmoss_public"};

// Managers that a host may have made before loading the root. The audio and game network
// managers are then marked and init leaves them alone; the popup and tutorial managers are
// simply kept.
const char* const kMarkedWhenKept[] = {"tiltmoss.mgr_audio", "tiltmoss.mgr_gamenetworks"};

}  // namespace

void Facade::init(const tiltmoss_private::MigrationCallback& callback) const {
  // The qualifier is needed: a plain init here would name this member and call itself without end.
  tiltmoss::init(callback);
}

void tk_declare(const std::string&) {}

const std::vector<std::string>& root_handles() {
  return kHandles;
}

const Facade& load_root() {
  Run& run = Run::current();
  if (auto* loaded = run.get(State::kName)) return static_cast<State*>(loaded)->facade;
  for (const auto& h : kHandles) tk_declare("tiltmoss." + h);
  // Has to come before start-up makes these managers itself; one made later would look host-made
  // and its init would be skipped.
  for (const char* name : kMarkedWhenKept)
    if (ModuleState* host_made = run.get(name)) host_made->tk_old_mod = true;
  return tk_require<State>().facade;
}

bool tk_old_mod(const std::string& module_name) {
  ModuleState* m = Run::current().get(module_name);
  // A module not yet made in this run counts as unmarked.
  return m && m->tk_old_mod;
}

}  // namespace tiltmoss
