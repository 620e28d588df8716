#include "tiltmoss/ads/mod_ads_utils.h"

#include "tiltmoss/core/mod_data.h"

namespace tiltmoss::mod_ads_utils {

engine::json get_nofilter_data(const std::string& kind, const engine::json& ad_method) {
  engine::json list = mod_data::get("ads", kind);
  if (!list.is_array()) return nullptr;
  engine::json out = engine::json::array();
  for (const auto& r : list)
    if (engine::field(r, "ad_method") == ad_method) out.push_back(r);
  return out;
}

}  // namespace tiltmoss::mod_ads_utils
