// Advert helpers that read the stored advert lists without their show filters.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_ads_utils {

// The records of advert list kind whose "ad_method" equals ad_method, in stored order;
// absent when the list is absent.
engine::json get_nofilter_data(const std::string& kind, const engine::json& ad_method);

}  // namespace tiltmoss::mod_ads_utils
