#include "tiltmoss/online/mod_log_event_flurry.h"

#include "engine/analytics_plugin.h"
#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"

namespace tiltmoss::mod_log_event_flurry {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_log_event_flurry";
  engine::AnalyticsPlugin* plugin = nullptr;  // owned by the runtime, which outlives the run
};

State& st() {
  return tk_require<State>();
}

bool sending_mode() {
  return !syscfg::debug_on() && !syscfg::simulator();
}

}  // namespace

void init() {
  State& s = st();
  // Both the framework's start-up and the analytics start call this: the plugin starts once.
  if (s.plugin || !sending_mode()) return;
  engine::Runtime& rt = engine::Runtime::current();
  s.plugin = engine::AnalyticsPlugin::load(rt, "plugin.flurry");
  if (s.plugin) s.plugin->init(mod_appinfo::get_appparams("flurry_id"));
}

void log_event(const std::string& name, const engine::json& params) {
  State& s = st();
  if (!s.plugin || !sending_mode()) return;
  s.plugin->logEvent(name, params.is_object() ? params : engine::json::object());
}

}  // namespace tiltmoss::mod_log_event_flurry
