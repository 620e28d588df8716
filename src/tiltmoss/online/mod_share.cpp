#include "tiltmoss/online/mod_share.h"

#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_share {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_share";
  bool debug = false;
  std::vector<std::string> requests;
};

State& st() {
  return tk_require<State>();
}

}  // namespace

void set_share_debug() {
  st().debug = true;
}
bool share_debug() {
  return st().debug;
}

void share_app(const engine::ScenePtr& scene, const std::string& service,
               std::function<void(const engine::json&)>) {
  st().requests.push_back(service);
  log::debug("share_app", service, "from", scene ? scene->name() : std::string("no scene"));
}

const std::vector<std::string>& share_requests() {
  return st().requests;
}

}  // namespace tiltmoss::mod_share
