// App information (section "appcfg") and app parameters (section "appparams"): the shipped
// defaults under "tiltmoss_app/dat/" overlaid by the file of the same name in the documents
// folder. App parameters that stand for numbers may be texts; readers convert them.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_appinfo {

void init();
engine::json get_appinfo(const std::string& key);
engine::json get_appparams(const std::string& key);

}  // namespace tiltmoss::mod_appinfo
