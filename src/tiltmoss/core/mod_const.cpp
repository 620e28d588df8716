/*
 * Joins a base address from the app information with a fixed path, looking the setting up again on
 * each call.
 */
#include "tiltmoss/core/mod_const.h"

#include "tiltmoss/core/mod_appinfo.h"

namespace tiltmoss::mod_const {

namespace {

std::string setting(const char* key) {
  engine::json v = mod_appinfo::get_appinfo(key);
  // A setting that is not text counts as empty, which leaves a bare path such as "/a/".
  if (!v.is_string()) return "";
  // Trailing slashes go because the paths added later start with one.
  std::string s = v.get<std::string>();
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::string base_url() {
  return setting("service_url");
}
std::string active_url() {
  return base_url() + "/a/";
}
std::string link_url() {
  return base_url() + "/l/";
}
std::string share_url() {
  return base_url() + "/s/";
}
std::string fb_url() {
  return base_url() + "/fb/";
}
std::string fb2_url() {
  return base_url() + "/fb2/";
}
std::string fs_url() {
  return base_url() + "/fs/";
}
std::string support_url() {
  return base_url() + "/sp/";
}
std::string redeem_url() {
  return base_url() + "/r/";
}
std::string log_url() {
  return setting("log_service_url") + "/lg/";
}

}  // namespace tiltmoss::mod_const
