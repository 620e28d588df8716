#include "tiltmoss/online/gta_uploader.h"

#include "tiltmoss/core/run.h"

namespace tiltmoss::gta_uploader {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.gta_uploader";
  engine::json log_list = engine::json::array();
  engine::json base_params;
};

State& st() {
  return tk_require<State>();
}

}  // namespace

bool upload_event(const engine::json& base_params, const engine::json& record) {
  State& s = st();
  s.base_params = base_params;
  s.log_list.push_back(record);
  return true;
}

const engine::json& log_list() {
  return st().log_list;
}

const engine::json& base_params() {
  return st().base_params;
}

}  // namespace tiltmoss::gta_uploader
