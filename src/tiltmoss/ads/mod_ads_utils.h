// Advert helpers that read the stored advert lists without their show filters.
#pragma once

#include <string>

#include "engine/json.h"

namespace tiltmoss::mod_ads_utils {

// The records of advert list kind whose "ad_method" equals ad_method, in stored order;
// absent when the list is absent.
engine::json get_nofilter_data(const std::string& kind, const engine::json& ad_method);

// The link endpoint's address for a promotion record: the service's "/l/" with the device (d,
// m, dv, t), this app (fa) and the record's adid (ad), aid (ta) and ad_method (am).
std::string ad_url(const engine::json& record);
// Opens ad_url(record) in the system browser; nothing is awaited.
void open_ad_url(const engine::json& record);

}  // namespace tiltmoss::mod_ads_utils
