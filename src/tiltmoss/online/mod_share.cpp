#include "tiltmoss/online/mod_share.h"

#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_share {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_share";
  bool debug = false;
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

}  // namespace tiltmoss::mod_share
