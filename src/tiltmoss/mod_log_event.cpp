/*
 * Appends one text line per event to a log in the documents folder while debugging is on. init has
 * to come first, because log_event writes nothing while the path is empty.
 */
#include "tiltmoss/mod_log_event.h"

#include <cmath>

#include "engine/files.h"
#include "tiltmoss/run.h"
#include "tiltmoss/syscfg.h"

namespace tiltmoss::mod_log_event {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_log_event";
  std::string log_path;
};

State& st() { return tk_require<State>(); }

// Whole numbers are written without a fraction, however they were computed.
std::string value_text(const engine::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The bound lies below 2^53, where doubles hold whole numbers exactly and the cast fits: 3.0
    // becomes "3", while 2.5 goes to dump.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return std::to_string(static_cast<int64_t>(d));
  }
  return v.dump();
}

}  // namespace

void init() {
  auto path = engine::Runtime::current().files().path_for("debug_log_event.log", engine::Folder::Documents);
  st().log_path = path.value_or("");
}

void log_event(const std::string& name, const engine::json& params) {
  if (!syscfg::debug_on()) return;
  State& s = st();
  if (s.log_path.empty()) return;
  // An event "BackDoorCmd" with cmd "did" becomes "BackDoorCmd cmd=did"; without an object of
  // parameters only the name and a space remain.
  std::string line = name + " ";
  bool first = true;
  if (params.is_object())
    for (auto& [k, v] : params.items()) {
      if (!first) line += ",";
      first = false;
      line += k + "=" + value_text(v);
    }
  engine::Files::append(s.log_path, line + "\r\n");
}

}  // namespace tiltmoss::mod_log_event
