#include "tiltmoss/online/mod_facebook.h"

#include "tiltmoss/core/mod_appinfo.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::mod_facebook {

namespace {

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.mod_facebook";
  engine::json facebook_id;
  engine::json fb_object_id;
  bool connected = false;
  bool connect_used = false;
};

State& st() {
  return tk_require<State>();
}

}  // namespace

void init() {
  State& s = st();
  s.facebook_id = mod_appinfo::get_appinfo("facebook_id");
  s.fb_object_id = mod_appinfo::get_appinfo("fb_object_id");
  // A connection is only ever made by a login, which needs the outside service.
  s.connected = false;
}

void on_application_resume() {}

void connect(const std::function<void(bool)>& callback) {
  State& s = st();
  s.connect_used = true;
  if (callback) callback(s.connected);
}

void on_application_open(const std::string&) {}

bool is_connected() {
  return st().connected;
}

}  // namespace tiltmoss::mod_facebook
