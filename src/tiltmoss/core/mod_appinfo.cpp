/*
 * Forwards each lookup to mod_data under a fixed section name and keeps no state of its own.
 */
#include "tiltmoss/core/mod_appinfo.h"

#include "tiltmoss/core/mod_data.h"

namespace tiltmoss::mod_appinfo {

void init() {}

engine::json get_appinfo(const std::string& key) {
  return mod_data::get("appcfg", key);
}

engine::json get_appparams(const std::string& key) {
  return mod_data::get("appparams", key);
}

}  // namespace tiltmoss::mod_appinfo
