/*
 * Sends a named event along several routes: the debug log, the analytics wrapper and, for one
 * completion event, the social app event. In debug mode the event is also flattened to one text
 * line and appended to a local file. log_event() takes the file's path from the module state,
 * where init() puts it, so the file copy exists only after init() has found a path.
 */
#include "tiltmoss/online/mod_log_event.h"

#include <cmath>

#include "engine/files.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/mod_tkext.h"
#include "tiltmoss/core/mod_utils.h"
#include "tiltmoss/core/run.h"
#include "tiltmoss/core/syscfg.h"
#include "tiltmoss/online/mod_log_event_flurry.h"

namespace tiltmoss::mod_log_event {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_log_event";
  std::string log_path;
};

State& st() {
  return tk_require<State>();
}

// Whole numbers are written without a fraction, however they were computed.
std::string value_text(const engine::json& v) {
  // Returned raw, because dump() would put quotes round the text.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The bound keeps the cast well inside int64_t: 12.0 becomes "12", while 2.5 falls through to
    // dump().
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
      return std::to_string(static_cast<int64_t>(d));
  }
  return v.dump();
}

}  // namespace

void init() {
  mod_log_event_flurry::init();
  auto path = engine::Runtime::current().files().path_for("debug_log_event.log", engine::Folder::Documents);
  st().log_path = path.value_or("");
}

void log_event(const std::string& name, const engine::json& params) {
  log::debug("log_event", name, params);
  mod_log_event_flurry::log_event(name, params);
  // The social app event of a first completion goes out in every mode; without the native
  // extension nothing is sent.
  if (name == "LevelCompleteFT") mod_tkext::fb_event_level_completeFT(engine::field(params, "level_id"));
  if (!syscfg::debug_on()) return;
  std::string line = name + " ";
  // Puts commas between fields only: event "X" with {"a": 1, "b": 2.0} gives "X a=1,b=2".
  bool first = true;
  if (params.is_object())
    for (auto& [k, v] : params.items()) {
      if (!first) line += ",";
      first = false;
      line += k + "=" + value_text(v);
    }
  log::debug(line);
  State& s = st();
  if (!s.log_path.empty()) engine::Files::append(s.log_path, line + "\r\n");
}

void log_use_tools(const engine::json& item) {
  log_event("Use", {{"itemname", item},
                    {"playsecond", mod_utils::get_play_seconds()},
                    {"max_level", mod_utils::get_max_level()}});
}

}  // namespace tiltmoss::mod_log_event
